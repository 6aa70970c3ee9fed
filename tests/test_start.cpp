// Start-up as the program runs it: start::main in this process, against a
// local server that plays the scoreboard, with a scratch profile. The
// observer that start-up takes looks at the running program before its event
// loop and after each announced list, and ends each run from the tray menu's
// "Fechar", as a user quits.

#include "start.h"

#include "core/controller.h"
#include "local_server.h"
#include "temp_home.h"
#include "ui/desktop_notifications.h"
#include "ui/icons.h"
#include "ui/notification_banner.h"
#include "ui/popup.h"
#include "ui/styles.h"
#include "ui/tray.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using nlohmann::json;

namespace {

// A run that has not quit by then is ended and fails; a run takes well under
// a second.
constexpr int RUN_LIMIT_MS = 30000;

const QString WATCHED = QStringLiteral("Ana Costa");
// What every channel says when her match starts.
const QString STARTED_MESSAGE = QStringLiteral("Partida de Costa começou \u00B7 Open Test");
const QString BELL_TOOLTIP = QStringLiteral("Histórico de notificações");

// The scoreboard status of each kind of match the tables name.
const char *espn_status(const QString &kind)
{
    if (kind == QLatin1String("live"))
        return "STATUS_IN_PROGRESS";
    if (kind == QLatin1String("finished"))
        return "STATUS_FINAL";
    if (kind == QLatin1String("postponed"))
        return "STATUS_POSTPONED";
    if (kind == QLatin1String("suspended"))
        return "STATUS_SUSPENDED";
    if (kind == QLatin1String("retired"))
        return "STATUS_RETIRED";
    if (kind == QLatin1String("walkover"))
        return "STATUS_WALKOVER";
    return "STATUS_SCHEDULED";
}

json competitor(int id, const char *side, const QString &name)
{
    return {{"id", std::to_string(id)},
            {"homeAway", side},
            {"athlete", {{"displayName", name.toStdString()}, {"shortName", name.toStdString()}}}};
}

// Today's ATP scoreboard with one men's singles match of each kind given, in
// that order; the first match's home player is WATCHED.
std::string atp_answer(const QStringList &kinds)
{
    const std::string start = QDate::currentDate().toString(Qt::ISODate).toStdString() + "T15:00Z";
    json competitions = json::array();
    for (int i = 0; i < kinds.size(); ++i) {
        const int id = 170000 + i;
        const QString home = i == 0 ? WATCHED : QStringLiteral("Home Player%1").arg(i);
        competitions.push_back({{"id", std::to_string(id)},
                                {"date", start},
                                {"status", {{"type", {{"name", espn_status(kinds.at(i))}}}}},
                                {"competitors",
                                 {competitor(id * 10 + 1, "home", home),
                                  competitor(id * 10 + 2, "away", QStringLiteral("Away Player%1").arg(i))}}});
    }
    const json event = {{"id", "713-2026"},
                        {"name", "Open Test"},
                        {"groupings", {{{"grouping", {{"slug", "mens-singles"}}}, {"competitions", competitions}}}}};
    return json{{"events", {event}}}.dump();
}

QByteArray settings_file(const json &values)
{
    return QByteArray::fromStdString(values.dump(2));
}

// Entries left by an earlier run, an hour ago; `read` says which were seen.
QByteArray history_file(const QList<bool> &read)
{
    const QString stamp = QDateTime::currentDateTime().addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    json entries = json::array();
    for (int i = 0; i < read.size(); ++i) {
        entries.push_back({{"id", QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(i).toStdString()},
                           {"event_type", "game"},
                           {"player_name", "Bia Souza"},
                           {"detail", "home:2–1"},
                           {"timestamp", stamp.toStdString()},
                           {"read", read.at(i)}});
    }
    return QByteArray::fromStdString(entries.dump(2));
}

QImage picture(const QIcon &icon, int side)
{
    return icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The count that the header's bell shows: 0 for the plain bell, -1 for a
// picture that is neither. Needs the running application.
int bell_count(const PopupWindow &popup)
{
    QImage shown;
    for (const QPushButton *button : popup.findChildren<QPushButton *>())
        if (button->toolTip() == BELL_TOOLTIP)
            shown = picture(button->icon(), 15);
    if (shown == picture(icon(QStringLiteral("bell"), QStringLiteral("#8892A4")), 15))
        return 0;
    for (int count = 1; count < 10; ++count)
        if (shown == picture(icon_with_badge(QStringLiteral("bell_fill"), count, QStringLiteral("#E94560")), 15))
            return count;
    return -1;
}

// The live count that the tray icon's badge shows (0 without a badge), or
// -1 for another picture. Needs the running application.
int tray_badge(const TennisTrayIcon &tray)
{
    const QImage shown = picture(tray.icon(), 32);
    for (int count = 0; count < 10; ++count)
        if (shown == tray_image(count).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            return count;
    return -1;
}

QPushButton *button_with_tooltip(const QWidget &window, const QString &tooltip)
{
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->toolTip() == tooltip)
            return button;
    return nullptr;
}

// The entry of the tray menu with this text, triggered as a user picks it.
void pick(TennisTrayIcon &tray, const QString &entry)
{
    for (QAction *action : tray.menu()->actions())
        if (action->text() == entry)
            action->trigger();
}

// What the running program hands to the test.
struct Running {
    PopupWindow &popup;
    MatchController &controller;
    TennisTrayIcon &tray;
};

// One start of the program in this process, on the profile of the home that
// the environment names. `ready` runs when start-up is done, before the
// event loop; `listed` after each announced list has reached start-up's own
// listeners, with the number of lists so far. Either ends the run by
// returning true: the tray menu's "Fechar" then ends the event loop.
class Start final : public start::StartObserver
{
public:
    std::function<bool(Running &)> ready = [](Running &) { return false; };
    std::function<bool(Running &, int)> listed = [](Running &, int) { return true; };

    // start::main's return code.
    int run()
    {
        static char name[] = "test_start";
        char *argv[] = {name, nullptr};
        return start::main(1, argv, this);
    }

    bool timed_out() const { return m_timed_out; }
    // The test's script ran to its end and the tray menu's "Fechar" was
    // picked.
    bool ended_from_the_menu() const { return m_closed; }
    // The tray's balloons, "title|message" each. The desktop's notification
    // service is left out, so they are what the tray shows on every system.
    const QStringList &balloons() const { return m_balloons; }

private:
    void started(PopupWindow &popup, MatchController &controller, TennisTrayIcon &tray) override
    {
        m_running.emplace(Running{popup, controller, tray});
        tray.set_desktop_notifications(nullptr);
        tray.set_balloon([this](const QString &title, const QString &message) {
            m_balloons << title + QLatin1Char('|') + message;
        });
        QTimer::singleShot(RUN_LIMIT_MS, &tray, [this] {
            m_timed_out = true;
            QCoreApplication::quit();
        });
        // Connected after start-up's listeners: it runs after them.
        QObject::connect(&controller, &MatchController::data_updated, &tray, [this] {
            if (!m_closing && listed(*m_running, ++m_lists))
                close();
        });
        if (ready(*m_running))
            close();
    }

    void close()
    {
        m_closing = true;
        QTimer::singleShot(0, &m_running->tray, [this] {
            m_closed = true;
            pick(m_running->tray, QStringLiteral("Fechar"));
        });
    }

    std::optional<Running> m_running;
    int m_lists = 0;
    bool m_closing = false;
    bool m_closed = false;
    bool m_timed_out = false;
    QStringList m_balloons;
};

} // namespace

class TestStart final : public QObject
{
    Q_OBJECT

private:
    LocalServer m_server;
    QMutex m_mutex;
    QStringList m_day; // the matches of today's ATP scoreboard, by kind
    std::atomic_int m_atp_requests{0};

    void serve_day(const QStringList &kinds)
    {
        QMutexLocker lock(&m_mutex);
        m_day = kinds;
    }

    // Runs the program to its end: what went wrong, or nothing when it ran
    // its script on the scratch profile of `home` and quit from the tray
    // menu with code 0.
    static QString run_to_the_end(Start &start, const TempHome &home)
    {
        const std::function<bool(Running &)> ready = start.ready;
        bool on_scratch_profile = false;
        start.ready = [&](Running &running) {
            on_scratch_profile = QFileInfo::exists(home.store_file(QStringLiteral("instance.lock")));
            return ready(running);
        };
        const int code = start.run();
        if (start.timed_out())
            return QStringLiteral("the program did not get as far as the test waited for");
        if (!start.ended_from_the_menu())
            return QStringLiteral("the program ended before the test quit it");
        if (code != 0)
            return QStringLiteral("the program ended with %1").arg(code);
        if (!on_scratch_profile)
            return QStringLiteral("the program did not take the scratch profile");
        return {};
    }

private slots:
    void initTestCase()
    {
        m_server.server().Get(R"(/apis/site/v2/sports/tennis/(atp|wta)/scoreboard)",
                              [this](const httplib::Request &req, httplib::Response &res) {
                                  if (req.matches[1] != "atp") {
                                      res.set_content(R"({"events": []})", "application/json");
                                      return;
                                  }
                                  QMutexLocker lock(&m_mutex);
                                  res.set_content(atp_answer(m_day), "application/json");
                                  ++m_atp_requests;
                              });
        m_server.serve("/web/games/", R"({"games": []})");
        m_server.start();
        const QByteArray base = m_server.base_url().toUtf8();
        for (const char *name :
             {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_365_WEB_ORIGIN", "CORVANE_FLAGS_BASE"})
            qputenv(name, base);
        // Real time: nothing here waits for a refresh timer.
        qunsetenv("CORVANE_TIME_SCALE");
    }

    // The saved theme is on screen from the first frame: the application's
    // style sheet, the header's colour, and the button that offers the other
    // theme. Only the exact text "light" is the light theme.
    void saved_theme_from_the_first_frame_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("light");

        QTest::newRow("light") << QStringLiteral("light") << true;
        QTest::newRow("dark") << QStringLiteral("dark") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("unknown") << QStringLiteral("xyz") << false;
        QTest::newRow("light in capitals") << QStringLiteral("Light") << false;
    }

    void saved_theme_from_the_first_frame()
    {
        QFETCH(QString, saved);
        QFETCH(bool, light);
        TempHome home;
        home.write_store_file(QStringLiteral("settings.json"), settings_file({{"theme", saved.toStdString()}}));
        serve_day({});

        Start start;
        bool sheet_is_light = false;
        bool sheet_is_dark = false;
        QColor header;
        QString theme_button;
        start.ready = [&](Running &running) {
            sheet_is_light = qApp->styleSheet() == LIGHT_STYLESHEET;
            sheet_is_dark = qApp->styleSheet() == APP_STYLESHEET;
            if (auto *strip = running.popup.findChild<QWidget *>(QStringLiteral("Header")))
                header = strip->grab().toImage().pixelColor(strip->width() / 2, strip->height() / 2);
            if (button_with_tooltip(running.popup, QStringLiteral("Usar tema claro")))
                theme_button = QStringLiteral("offers light");
            else if (button_with_tooltip(running.popup, QStringLiteral("Usar tema escuro")))
                theme_button = QStringLiteral("offers dark");
            return true;
        };
        const QString trouble = run_to_the_end(start, home);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        QCOMPARE(sheet_is_light, light);
        QCOMPARE(sheet_is_dark, !light);
        QCOMPARE(header.name(), light ? QStringLiteral("#dde6f0") : QStringLiteral("#0d1b2a"));
        QCOMPARE(theme_button, light ? QStringLiteral("offers dark") : QStringLiteral("offers light"));
    }

    // The bell counts the notifications that an earlier run left unread as
    // soon as the window is up.
    void bell_counts_what_an_earlier_run_left_unread_data()
    {
        QTest::addColumn<QList<bool>>("read"); // the history's entries
        QTest::addColumn<int>("unread");

        QTest::newRow("no history") << QList<bool>{} << 0;
        QTest::newRow("all read") << QList<bool>{true, true} << 0;
        QTest::newRow("one unread") << QList<bool>{false} << 1;
        QTest::newRow("two unread") << QList<bool>{false, false} << 2;
        QTest::newRow("two unread of three") << QList<bool>{false, true, false} << 2;
    }

    void bell_counts_what_an_earlier_run_left_unread()
    {
        QFETCH(QList<bool>, read);
        QFETCH(int, unread);
        TempHome home;
        if (!read.isEmpty())
            home.write_store_file(QStringLiteral("notification_history.json"), history_file(read));
        serve_day({});

        Start start;
        int at_start = -1;
        int after_list = -1;
        start.ready = [&](Running &running) {
            at_start = bell_count(running.popup);
            return false;
        };
        start.listed = [&](Running &running, int) {
            after_list = bell_count(running.popup);
            return true;
        };
        const QString trouble = run_to_the_end(start, home);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        QCOMPARE(at_start, unread);
        QCOMPARE(after_list, unread);
    }

    // The tray's badge counts the live matches of each announced list, and
    // nothing else.
    void tray_badge_counts_live_matches_data()
    {
        QTest::addColumn<QStringList>("day");
        QTest::addColumn<int>("badge");

        QTest::newRow("three live among the others")
            << QStringList{"live", "finished", "live", "scheduled", "postponed", "live", "suspended", "retired"} << 3;
        QTest::newRow("none live") << QStringList{"finished", "retired", "walkover", "suspended", "scheduled"} << 0;
        QTest::newRow("empty day") << QStringList{} << 0;
    }

    void tray_badge_counts_live_matches()
    {
        QFETCH(QStringList, day);
        QFETCH(int, badge);
        TempHome home;
        serve_day(day);

        Start start;
        int shown = -1;
        start.listed = [&](Running &running, int) {
            shown = tray_badge(running.tray);
            return true;
        };
        const QString trouble = run_to_the_end(start, home);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        QCOMPARE(shown, badge);
    }

    // A watched player's match starts in the first list. The history always
    // records it; the popup is told only while it is visible (its bell
    // counts it, and the expanded window opens a banner); the tray shows a
    // balloon only with system notifications on.
    void an_event_reaches_the_channels_that_take_it_data()
    {
        QTest::addColumn<QString>("window");  // collapsed, expanded, hidden, hidden after expanding
        QTest::addColumn<bool>("notify_system");
        QTest::addColumn<bool>("told");       // the bell counts the event
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("balloon");

        QTest::newRow("collapsed bar") << QStringLiteral("collapsed") << false << true << false << false;
        QTest::newRow("collapsed bar, system notifications")
            << QStringLiteral("collapsed") << true << true << false << true;
        QTest::newRow("expanded") << QStringLiteral("expanded") << false << true << true << false;
        QTest::newRow("expanded, system notifications")
            << QStringLiteral("expanded") << true << true << true << true;
        QTest::newRow("hidden") << QStringLiteral("hidden") << false << false << false << false;
        QTest::newRow("hidden, system notifications") << QStringLiteral("hidden") << true << false << false << true;
        QTest::newRow("hidden after expanding")
            << QStringLiteral("hidden after expanding") << false << false << false << false;
    }

    void an_event_reaches_the_channels_that_take_it()
    {
        QFETCH(QString, window);
        QFETCH(bool, notify_system);
        QFETCH(bool, told);
        QFETCH(bool, banner);
        QFETCH(bool, balloon);
        TempHome home;
        home.write_store_file(QStringLiteral("watchlist.json"),
                              QByteArray::fromStdString(json::array({WATCHED.toStdString()}).dump()));
        home.write_store_file(QStringLiteral("settings.json"), settings_file({{"notify_system", notify_system}}));
        serve_day({QStringLiteral("live"), QStringLiteral("scheduled")});

        Start start;
        QString banner_text;
        bool banner_open = false;
        int bell = -1;
        start.ready = [&](Running &running) {
            if (window.startsWith(QLatin1String("expanded")) || window == QLatin1String("hidden after expanding")) {
                if (QPushButton *expand = button_with_tooltip(running.popup, QStringLiteral("Expandir")))
                    expand->click();
            }
            if (window.startsWith(QLatin1String("hidden")))
                pick(running.tray, QStringLiteral("Abrir"));
            return false;
        };
        start.listed = [&](Running &running, int lists) {
            if (lists > 1)
                return false;
            if (const auto *strip = running.popup.findChild<NotificationBanner *>()) {
                banner_open = strip->is_showing();
                banner_text = strip->findChild<QLabel *>(QStringLiteral("BannerText"))->text();
            }
            // A hidden window's bell is seen once the user opens it again.
            if (!running.popup.isVisible())
                pick(running.tray, QStringLiteral("Abrir"));
            if (running.popup.isVisible())
                bell = bell_count(running.popup);
            return true;
        };
        const QString trouble = run_to_the_end(start, home);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        const json history =
            json::parse(home.read_store_file(QStringLiteral("notification_history.json")).toStdString(), nullptr, false);
        QVERIFY2(history.is_array() && history.size() == 1, history.dump().c_str());
        QCOMPARE(history[0].value("event_type", ""), std::string("started"));
        QCOMPARE(history[0].value("player_name", ""), WATCHED.toStdString());
        QCOMPARE(history[0].value("read", true), false);

        QCOMPARE(bell, told ? 1 : 0);
        QCOMPARE(banner_open, banner);
        QCOMPARE(banner_text, banner ? STARTED_MESSAGE : QString());
        const QStringList balloons = balloon ? QStringList{QStringLiteral("Corvane|") + STARTED_MESSAGE} : QStringList{};
        QCOMPARE(start.balloons(), balloons);
    }

    // Three watched players' matches start in one list: the history and the
    // started matches are each written once for it, with all three.
    void the_events_of_one_list_are_written_with_one_save()
    {
#ifndef Q_OS_LINUX
        QSKIP("counts the saves with inotify");
#else
        TempHome home;
        const QStringList watched{WATCHED, QStringLiteral("Home Player1"), QStringLiteral("Home Player2")};
        json names = json::array();
        for (const QString &name : watched)
            names.push_back(name.toStdString());
        home.write_store_file(QStringLiteral("watchlist.json"), QByteArray::fromStdString(names.dump()));
        serve_day({QStringLiteral("live"), QStringLiteral("live"), QStringLiteral("live")});
        // A save makes the file anew, or renames a new one over the old one.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(home.store_dir()).constData(), IN_CREATE | IN_MOVED_TO) >=
                0);

        Start start;
        const QString trouble = run_to_the_end(start, home);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        QMap<QString, int> saves;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0)
                    ++saves[QString::fromLocal8Bit(event->name)];
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        QCOMPARE(saves.value(QStringLiteral("notification_history.json")), 1);
        QCOMPARE(saves.value(QStringLiteral("notified_started.json")), 1);
        const json history =
            json::parse(home.read_store_file(QStringLiteral("notification_history.json")).toStdString(), nullptr, false);
        QVERIFY2(history.is_array() && history.size() == 3, history.dump().c_str());
        // Newest first: in the list's order, the last match's start on top.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(history[std::size_t(i)].value("player_name", ""), watched.at(2 - i).toStdString());
        const json started =
            json::parse(home.read_store_file(QStringLiteral("notified_started.json")).toStdString(), nullptr, false);
        QVERIFY2(started.is_object() && started.size() == 3, started.dump().c_str());
#endif
    }

    // A mute kept by an earlier run holds from the first list on: the event
    // is recorded and counted on the bell, with no banner and no balloon,
    // and the tray's tooltip says until when. Lifted from the tray's menu,
    // one notification through the same channels sums up what it held back.
    void a_kept_mute_holds_the_first_lists_event_back()
    {
        TempHome home;
        home.write_store_file(QStringLiteral("watchlist.json"),
                              QByteArray::fromStdString(json::array({WATCHED.toStdString()}).dump()));
        const QDateTime until = QDateTime::currentDateTime().addSecs(2 * 3600);
        home.write_store_file(QStringLiteral("settings.json"),
                              settings_file({{"notify_system", true},
                                             {"muted_until", until.toUTC().toString(Qt::ISODate).toStdString()}}));
        serve_day({QStringLiteral("live"), QStringLiteral("scheduled")});

        Start start;
        QString tooltip;
        bool banner_while_muted = true;
        int bell = -1;
        QStringList balloons_while_muted;
        QString summary_banner;
        start.ready = [&](Running &running) {
            tooltip = running.tray.toolTip();
            if (QPushButton *expand = button_with_tooltip(running.popup, QStringLiteral("Expandir")))
                expand->click();
            return false;
        };
        start.listed = [&](Running &running, int lists) {
            if (lists > 1)
                return false;
            const auto *strip = running.popup.findChild<NotificationBanner *>();
            banner_while_muted = strip && strip->is_showing();
            bell = bell_count(running.popup);
            balloons_while_muted = start.balloons();
            for (QAction *entry : running.tray.menu()->actions())
                if (entry->menu() && entry->text() == QStringLiteral("Silenciar notificações"))
                    entry->menu()->actions().first()->trigger();
            if (strip && strip->is_showing())
                summary_banner = strip->findChild<QLabel *>(QStringLiteral("BannerText"))->text();
            return true;
        };
        const QString trouble = run_to_the_end(start, home);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        QCOMPARE(tooltip, QStringLiteral("Corvane — silenciado até ") + until.toString(QStringLiteral("HH:mm")));
        const json history =
            json::parse(home.read_store_file(QStringLiteral("notification_history.json")).toStdString(), nullptr, false);
        QVERIFY2(history.is_array() && history.size() == 1, history.dump().c_str());
        QCOMPARE(bell, 1);
        QVERIFY(!banner_while_muted);
        QCOMPARE(balloons_while_muted, QStringList());
        const QString summary = QStringLiteral("1 notificação enquanto silenciado");
        QCOMPARE(summary_banner, summary);
        QCOMPARE(start.balloons(), QStringList{QStringLiteral("Corvane|") + summary});
        const json settings = json::parse(home.read_store_file(QStringLiteral("settings.json")).toStdString(), nullptr, false);
        QVERIFY(settings.is_object() && settings["muted_until"].is_null());
    }

    // "Atualizar agora" right after a list asks the scoreboard again instead
    // of showing the list it still holds: the new list reaches the tray.
    void refresh_entry_fetches_a_day_just_fetched()
    {
        TempHome home;
        serve_day({QStringLiteral("live"), QStringLiteral("scheduled")});

        Start start;
        int asked_before = 0;
        int asked_after = 0;
        QList<bool> loading;
        int badge = -1;
        start.listed = [&](Running &running, int lists) {
            if (lists == 1) {
                serve_day({QStringLiteral("live"), QStringLiteral("live")});
                // The user picks the entry once the fetch has ended, its
                // thread too (a refresh while a fetch runs starts none).
                auto *after_fetch = new QTimer(&running.tray);
                QObject::connect(after_fetch, &QTimer::timeout, &running.tray,
                                 [&, after_fetch, &controller = running.controller, &tray = running.tray] {
                                     if (controller.is_fetching())
                                         return;
                                     after_fetch->stop();
                                     asked_before = m_atp_requests;
                                     QObject::connect(&controller, &MatchController::loading_state, &tray,
                                                      [&](bool on) { loading << on; });
                                     pick(tray, QStringLiteral("Atualizar agora"));
                                 });
                after_fetch->start(5);
                return false;
            }
            asked_after = m_atp_requests;
            badge = tray_badge(running.tray);
            return true;
        };
        const QString trouble = run_to_the_end(start, home);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        QCOMPARE(asked_after, asked_before + 1);
        QCOMPARE(loading, (QList<bool>{true, false}));
        QCOMPARE(badge, 2);
    }
};

QTEST_APPLESS_MAIN(TestStart)
#include "test_start.moc"
