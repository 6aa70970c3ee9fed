// Names, tournaments, rounds and courts come from the scoreboard, the live
// service and the store files. Whatever markup they hold, every widget shows
// them as the literal text and never opens a file they name: one row names a
// FIFO, which blocks whoever opens it for reading, so a widget that tried
// would hang this test. Tray balloons are checked against a desktop of our
// own on a private session bus.

#include "core/cache.h"
#include "core/controller.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/watchlist.h"
#include "day_client.h"
#include "private_bus.h"
#include "temp_home.h"
#include "ui/desktop_notifications.h"
#include "ui/court_bar.h"
#include "ui/elided_label.h"
#include "ui/live_ticker.h"
#include "ui/match_card.h"
#include "ui/notification_banner.h"
#include "ui/notification_history_panel.h"
#include "ui/match_list.h"
#include "ui/popup.h"
#include "ui/tournament_bar.h"
#include "ui/watchlist_panel.h"

#include <QAbstractButton>
#include <QDir>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QToolTip>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>

#include <memory>

namespace {

// The colour of the image file that one row names; it must never show.
const QColor IMAGE_COLOUR(255, 0, 255);

// The text that markup renders to.
QString read_as_markup(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// What a label shows: its text as it is when it is plain, else what the
// rich text renders to.
QString shown(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    return read_as_markup(label->text());
}

// What a tooltip shows: Qt reads it as rich text when it looks like markup.
QString shown_tooltip(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? read_as_markup(tip) : tip;
}

// What a button shows: an '&' marks the next character as the shortcut and
// is not drawn; "&&" draws one '&'.
QString shown(const QAbstractButton *button)
{
    const QString text = button->text();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size())
                out += text.at(++i);
            continue;
        }
        out += text.at(i);
    }
    return out;
}

QStringList shown_labels(const QWidget &root, const QString &object_name)
{
    QStringList out;
    for (const QLabel *label : root.findChildren<QLabel *>(object_name)) {
        // Lines a rebuild took away wait hidden for their deletion.
        if (label->isVisibleTo(&root))
            out << shown(label);
    }
    return out;
}

bool shows_colour(const QImage &image, const QColor &colour)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Shows, lays out and paints the widget as the user would see it; true when
// no pixel of the image file shows in it.
bool looks_clean(QWidget &widget, int width = 500)
{
    widget.resize(width, std::max(widget.sizeHint().height(), 40));
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return false;
    QCoreApplication::processEvents();
    return !shows_colour(widget.grab().toImage(), IMAGE_COLOUR);
}

Player player(const QString &name, const QString &short_name)
{
    return Player{name, short_name, QString(), std::nullopt};
}

// A live singles match whose every outside text is the given one.
Match hostile_match(const QString &text)
{
    Match m;
    m.id = 1;
    m.tournament.name = text;
    m.round_name = text;
    m.court = text;
    m.status = MatchStatus::LIVE;
    m.live_period = text;
    m.home_player = player(text, text);
    m.away_player = player(QStringLiteral("Jannik Sinner"), QStringLiteral("J. Sinner"));
    m.sets = {SetScore{6, 4, std::nullopt, std::nullopt}};
    m.current_set_home = 2;
    m.current_set_away = 1;
    m.current_game_home = 15;
    m.current_game_away = 40;
    m.current_server = QStringLiteral("home");
    return m;
}

// The kind of notification server on the desktop.
enum class Desktop {
    MarkupServer, // a notification server that reads body markup
    PlainServer,  // a notification server that shows the body as it is
};

// The notification server's answers, and the bodies it was sent.
class DesktopObject final : public QDBusVirtualObject
{
public:
    explicit DesktopObject(QStringList capabilities)
        : m_capabilities(std::move(capabilities))
    {
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QVariant(m_capabilities)));
        } else if (message.member() == QLatin1String("Notify")) {
            {
                const QMutexLocker lock(&m_mutex);
                m_bodies << message.arguments().value(4).toString();
            }
            connection.send(message.createReply(QVariant::fromValue(1u)));
        } else {
            return false;
        }
        return true;
    }

    QStringList bodies() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_bodies;
    }

private:
    QStringList m_capabilities;
    mutable QMutex m_mutex;
    QStringList m_bodies;
};

// The desktop's side of the bus, answering on a thread of its own while
// the test waits for the answers.
class FakeDesktop final
{
public:
    FakeDesktop(const QString &address, Desktop desktop)
        : m_name(QStringLiteral("fake-desktop-%1").arg(++s_count))
        , m_connection(QDBusConnection::connectToBus(address, m_name))
    {
        const QStringList capabilities = desktop == Desktop::PlainServer
            ? QStringList{QStringLiteral("body")}
            : QStringList{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("body-images")};
        m_object = std::make_unique<DesktopObject>(capabilities);
        m_object->moveToThread(&m_thread);
        m_thread.start();
        m_connection.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), m_object.get());
        m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    ~FakeDesktop()
    {
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
    }

    Q_DISABLE_COPY_MOVE(FakeDesktop)

    bool connected() const { return m_connection.isConnected(); }
    QStringList bodies() const { return m_object->bodies(); }

private:
    static inline int s_count = 0;
    QString m_name;
    QDBusConnection m_connection;
    QThread m_thread;
    std::unique_ptr<DesktopObject> m_object;
};

} // namespace

Q_DECLARE_METATYPE(Desktop)

class TestPlainText final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Every row starts from an empty profile.
    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup() { m_home.reset(); }

    void match_card_data() { hostile_texts(); }
    void match_card();
    void cut_text_tooltip_data() { hostile_texts(); }
    void cut_text_tooltip();
    void live_ticker_data() { hostile_texts(); }
    void live_ticker();
    void banner_data() { hostile_texts(); }
    void banner();
    void history_panel_data() { hostile_texts(); }
    void history_panel();
    void watchlist_panel_data() { hostile_texts(); }
    void watchlist_panel();
    void chip_bars_data() { hostile_texts(); }
    void chip_bars();
    void match_list_data() { hostile_texts(); }
    void match_list();
    void tray_balloon_data();
    void tray_balloon();

private:
    // Row names and texts: tags, image tags naming a real image, an endless
    // file (directly and by a link) and a FIFO, an entity, a lone '<' and an
    // '&'.
    QList<std::pair<const char *, QString>> hostile_list() const;
    void hostile_texts();
    void start_bus();

    QTemporaryDir m_dir;
    QString m_old_folder;
    PrivateBus m_bus;
    std::unique_ptr<TempHome> m_home;
};

void TestPlainText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_old_folder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(IMAGE_COLOUR);
    QVERIFY(image.save(QStringLiteral("IMAGE.PNG")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("ZERO")));
    QCOMPARE(::mkfifo("PIPE", 0600), 0);
    start_bus();
}

void TestPlainText::cleanupTestCase()
{
    QDir::setCurrent(m_old_folder);
}

// Before anything in this process opens the session bus, which then is ours.
// Without dbus-daemon the balloon rows skip.
void TestPlainText::start_bus()
{
    if (!PrivateBus::installed())
        return;
    QString why;
    QVERIFY2(m_bus.start(&why), qPrintable(why));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
}

QList<std::pair<const char *, QString>> TestPlainText::hostile_list() const
{
    // The files are named in capitals, relative to the current folder (the
    // temporary one), so that they are still found when a widget shows the
    // text in upper case.
    const auto image = [](const QString &path) { return QStringLiteral("<img src=\"%1\">").arg(path); };
    return {
        {"bold", QStringLiteral("<b>x</b>")},
        {"image file", image(QStringLiteral("IMAGE.PNG"))},
        {"endless file", image(QStringLiteral("/dev/zero"))},
        {"endless file by a link", image(QStringLiteral("ZERO"))},
        {"fifo", image(QStringLiteral("PIPE"))},
        {"entity", QStringLiteral("&amp;")},
        {"lone less-than", QStringLiteral("<")},
        {"ampersand", QStringLiteral("Roger & Rafa")},
    };
}

void TestPlainText::hostile_texts()
{
    QTest::addColumn<QString>("text");
    for (const auto &[row, text] : hostile_list())
        QTest::newRow(row) << text;
}

void TestPlainText::cut_text_tooltip()
{
    QFETCH(QString, text);
    // A name too long for its place shows whole in the tooltip, as it is.
    const QString name = text + QStringLiteral(" de la Fuente Montalbán / A. Zuleta De Reales");
    ElidedLabel label(name);
    QVERIFY(looks_clean(label, 60));
    QVERIFY(label.is_elided());
    QCOMPARE(shown_tooltip(label.toolTip()), name);
    // Shown for real: a tooltip read as markup would load the image files.
    QToolTip::showText(label.mapToGlobal(QPoint(5, 5)), label.toolTip(), &label);
    QCoreApplication::processEvents();
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), label.toolTip());
    QToolTip::hideText();
}

void TestPlainText::match_card()
{
    QFETCH(QString, text);
    FlagCache flags;
    WatchlistStore watchlist;

    Match live = hostile_match(text);
    live.away_partner = player(QStringLiteral("Simone Bolelli"), text);
    MatchCard card(live, flags, &watchlist);
    QVERIFY(looks_clean(card));
    QCOMPARE(shown_labels(card, QStringLiteral("CardHeader")), QStringList{text + QStringLiteral("  ·  ") + text});
    QCOMPARE(shown_labels(card, QStringLiteral("LiveBadge")), QStringList{text});
    QCOMPARE(shown_labels(card, QStringLiteral("PlayerName")),
             (QStringList{text, QStringLiteral("J. Sinner / ") + text}));

    // Without round and court the header is the tournament's name.
    Match scheduled = hostile_match(text);
    scheduled.status = MatchStatus::SCHEDULED;
    scheduled.round_name.clear();
    scheduled.court.reset();
    MatchCard plain_card(scheduled, flags, nullptr);
    QVERIFY(looks_clean(plain_card));
    QCOMPARE(shown_labels(plain_card, QStringLiteral("CardHeader")), QStringList{text});
}

void TestPlainText::live_ticker()
{
    QFETCH(QString, text);
    LiveTicker ticker;
    ticker.set_matches({hostile_match(text)});
    QVERIFY(looks_clean(ticker));
    QCOMPARE(shown_labels(ticker, QStringLiteral("TickerTournament")), QStringList{text});
    QCOMPARE(shown_labels(ticker, QStringLiteral("TickerName")), (QStringList{text, QStringLiteral("J. Sinner")}));
}

void TestPlainText::banner()
{
    QFETCH(QString, text);
    NotificationEvent event;
    event.event_type = QStringLiteral("started");
    event.player_name = text;
    event.match = hostile_match(text);
    event.detail = text;
    const QString message = compose_message(event);
    QVERIFY(message.contains(text));

    NotificationBanner banner;
    banner.set_timings(0, 60000);
    banner.enqueue(event);
    QVERIFY(looks_clean(banner));
    QCOMPARE(shown_labels(banner, QStringLiteral("BannerText")), QStringList{message});
}

void TestPlainText::history_panel()
{
    QFETCH(QString, text);
    // Through the store file, as a later run reads it back.
    {
        NotificationHistory writer;
        NotificationEvent event;
        event.event_type = text;
        event.player_name = text;
        event.detail = text;
        writer.push(event);
    }
    NotificationHistory history;
    NotificationHistoryPanel panel(history);
    QVERIFY(looks_clean(panel, 420));
    QCOMPARE(shown_labels(panel, QStringLiteral("HistoryTitle")), QStringList{text + QStringLiteral(" \u2014 ") + text});
    QCOMPARE(shown_labels(panel, QStringLiteral("HistoryDetail")), QStringList{text});
}

void TestPlainText::watchlist_panel()
{
    QFETCH(QString, text);
    const QString favourite = QStringLiteral("Fav ") + text;
    WatchlistStore watchlist;
    watchlist.add(favourite);
    PlayerCache players(m_home->path() + QStringLiteral("/no_seed.json"));
    FlagCache flags;
    WatchlistPanel panel(watchlist, players, flags);
    Match match = hostile_match(text);
    match.away_player = player(favourite, favourite);
    panel.update_players({match});
    panel.findChild<QLineEdit *>(QStringLiteral("WatchlistSearch"))->setText(text);
    QVERIFY(looks_clean(panel, 420));
    QCOMPARE(shown_labels(panel, QStringLiteral("WatchlistPlayerName")), (QStringList{favourite, text}));
    QCOMPARE(shown_labels(panel, QStringLiteral("WatchlistSection")),
             (QStringList{QStringLiteral("MEUS FAVORITOS"),
                          QStringLiteral("RESULTADOS PARA \"") + text.toUpper() + QLatin1Char('"')}));
}

void TestPlainText::chip_bars()
{
    QFETCH(QString, text);
    TournamentBar tournaments;
    tournaments.update_tournaments({text, QStringLiteral("Wimbledon")});
    CourtBar courts;
    courts.update_courts({text, QStringLiteral("Centre Court")});
    QVERIFY(looks_clean(tournaments));
    QVERIFY(looks_clean(courts));

    const auto chip_texts = [](const QWidget &bar, const QString &object_name) {
        QStringList out;
        for (const QAbstractButton *chip : bar.findChildren<QAbstractButton *>(object_name)) {
            // A letter after an '&' would also become the chip's shortcut.
            if (!chip->shortcut().isEmpty())
                out << QStringLiteral("shortcut ") + chip->shortcut().toString();
            out << shown(chip);
            // A cut name shows whole in the tooltip.
            if (!chip->toolTip().isEmpty())
                out << QStringLiteral("tip ") + shown_tooltip(chip->toolTip());
        }
        return out;
    };
    const auto chip = [](const QString &label, const QString &value) {
        return label == value ? QStringList{label} : QStringList{label, QStringLiteral("tip ") + value};
    };
    QCOMPARE(chip_texts(tournaments, QStringLiteral("TournamentChip")),
             QStringList{QStringLiteral("Todos")} + chip(TournamentBar::_chip_label(text), text)
                 + chip(QStringLiteral("Wimbledon"), QStringLiteral("Wimbledon")));
    QCOMPARE(chip_texts(courts, QStringLiteral("CourtChip")),
             QStringList{QStringLiteral("Todas")} + chip(CourtBar::_chip_label(text), text)
                 + chip(QStringLiteral("Centre"), QStringLiteral("Centre Court")));
}

void TestPlainText::match_list()
{
    QFETCH(QString, text);
    // Nothing here may reach outside the machine.
    qputenv("CORVANE_365_API_BASE", "http://127.0.0.1:9");
    qputenv("CORVANE_FLAGS_BASE", "http://127.0.0.1:9");
    qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");
    DayClient client;
    MatchController controller(client);
    PopupWindow window(controller, nullptr, nullptr, nullptr, nullptr);
    Match other = hostile_match(QStringLiteral("Wimbledon"));
    other.id = 2;
    emit controller.data_updated({hostile_match(text), other});
    emit controller.error_occurred(text);
    window.findChild<MatchListView *>()->complete_card_work();
    QVERIFY(looks_clean(window, 516));
    // Group headers are the tournaments' names in upper case.
    QCOMPARE(shown_labels(window, QStringLiteral("TournamentGroupHeader")),
             (QStringList{text.toUpper(), QStringLiteral("WIMBLEDON")}));
    QCOMPARE(shown_labels(window, QStringLiteral("ErrorLabel")), QStringList{QStringLiteral("Erro: ") + text});
}

void TestPlainText::tray_balloon_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Desktop>("desktop");
    const std::pair<const char *, Desktop> desktops[] = {
        {"markup server", Desktop::MarkupServer},
        {"plain server", Desktop::PlainServer},
    };
    for (const auto &[row, text] : hostile_list()) {
        for (const auto &[kind, desktop] : desktops)
            QTest::addRow("%s, %s", row, kind) << text << desktop;
    }
}

void TestPlainText::tray_balloon()
{
    QFETCH(QString, text);
    QFETCH(Desktop, desktop);
    if (m_bus.address().isEmpty())
        QSKIP("dbus-daemon is not installed");
    const FakeDesktop fake(m_bus.address(), desktop);
    QVERIFY(fake.connected());

    const auto notifications = make_desktop_notifications(m_bus.address(), 5000);
    bool unavailable = false;
    DesktopNotice notice;
    notice.app_name = QStringLiteral("Corvane");
    notice.title = QStringLiteral("Corvane");
    notice.message = text;
    notifications->show(notice, [&unavailable] { unavailable = true; });
    QTRY_COMPARE_WITH_TIMEOUT(fake.bodies().size(), 1, 5000);
    QVERIFY(!unavailable);
    const QString body = fake.bodies().constFirst();
    if (desktop == Desktop::MarkupServer) {
        // No tag of the text reaches the server, which shows the text.
        QVERIFY2(!body.contains(QLatin1Char('<')), qPrintable(body));
        QCOMPARE(read_as_markup(body), text);
    } else {
        QCOMPARE(body, text);
    }
}

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
