// The road of an event from the engine to the user, with the mute on and
// off: the real engine, stores, popup and tray, and for the tray's channel
// the tests' own notification service on a private bus (the balloons where
// the system has no such bus).

#include "ui/notification_channels.h"

#include "core/notification_history.h"

#include "core/mute.h"
#include "core/notifier.h"
#include "day_client.h"
#include "popup_world.h"
#include "temp_home.h"
#include "ui/desktop_notifications.h"
#include "ui/icons.h"
#include "ui/notification_banner.h"
#include "ui/popup.h"
#include "ui/tray.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#ifdef CORVANE_TEST_NOTIFICATION_SERVICE
#include "notification_service.h"
#endif

#include <memory>

namespace {

// Used both for the watchlist entry and for the match's home player; the two must agree for the
// engine to treat the match as a watched one.
const QString PLAYER = QStringLiteral("Jannik Sinner");

// A wall clock that moves only when the test moves it.
struct TestClock {
    QDateTime now{QDate(2027, 1, 3), QTime(15, 0)};
    NotificationMute::Clock function()
    {
        // The function reads the time through this object at each call, so moving "now" takes
        // effect at once. The clock must therefore stay at its address for as long as the mute
        // uses it.
        return [this] { return now; };
    }
};

// The watched player's match, one step further for each event: scheduled,
// then live ("started"), then one more set won at each step ("set").
MatchList match_at(int step)
{
    Match match;
    // The id stays the same at every step, so the engine sees one match that moves on and not a
    // new one.
    match.id = 401;
    match.tournament.name = QStringLiteral("Brisbane International");
    match.home_player.name = PLAYER;
    match.home_player.short_name = QStringLiteral("J. Sinner");
    match.away_player.name = QStringLiteral("Carlos Alcaraz");
    match.away_player.short_name = QStringLiteral("C. Alcaraz");
    match.status = step == 0 ? MatchStatus::SCHEDULED : MatchStatus::LIVE;
    // Steps 0 and 1 have no finished set, step 2 has one and step 3 has two. Three steps from the
    // start thus give "started", "set", "set".
    for (int set = 1; set < step; ++set)
        match.sets.append({6, 4, {}, {}});
    return {match};
}

// The button is recognised by its tooltip. Null when the window has no such button.
QPushButton *bell_of(QWidget *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->toolTip() == QStringLiteral("Histórico de notificações"))
            return button;
    return nullptr;
}

} // namespace

class TestNotificationChannels final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void events_reach_the_channels_data();
    void events_reach_the_channels();
    void the_end_of_a_mute_sums_up_data();
    void the_end_of_a_mute_sums_up();

private:
    // Has the engine raise that many events, one refresh each.
    void raise_events(int count);
    // The texts that reached the tray's channel so far.
    QStringList tray_texts() const;
    // Waits until the tray's channel has had everything sent before now:
    // one more notice goes after it, and is taken off again.
    QStringList settled_tray_texts();
    bool bell_shows(int unread) const;
    // Looked up anew at each call, and null while the popup holds no banner.
    NotificationBanner *banner() const { return m_popup->findChild<NotificationBanner *>(); }
    QString banner_text() const;

#ifdef CORVANE_TEST_NOTIFICATION_SERVICE
    // Started once for the whole run; init() just empties its list of calls.
    TestDesktop m_desktop;
#endif
    QStringList m_balloons;

    // From here on the members stand in the order in which they depend on each other: a later one
    // may hold references to earlier ones, so they have to go in reverse.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<PopupWorld<DayClient>> m_world;
    TestClock m_clock;
    std::unique_ptr<NotificationMute> m_mute;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<TennisTrayIcon> m_tray;
    std::unique_ptr<NotificationEngine> m_engine;
    std::unique_ptr<NotificationChannels> m_channels;
    // The step last given to the engine; it runs on over several raise_events() calls in one test.
    int m_step = 0;
    // Not reset between tests, so that no marker text is ever used twice in a run.
    int m_markers = 0;
};

void TestNotificationChannels::initTestCase()
{
    // Nothing here may reach outside the machine.
    for (const char *name : {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_365_WEB_ORIGIN", "CORVANE_FLAGS_BASE"})
        qputenv(name, "http://127.0.0.1:9");
#ifdef CORVANE_TEST_NOTIFICATION_SERVICE
    // A skip here skips all tests of the class, not just this function.
    if (!PrivateBus::installed())
        QSKIP("dbus-daemon not found (package dbus, installed by tools/install-deps.sh)");
    QString why;
    QVERIFY2(m_desktop.start(&why), qPrintable(why));
    QVERIFY(m_desktop.own_name(true));
#endif
}

void TestNotificationChannels::init()
{
#ifdef CORVANE_TEST_NOTIFICATION_SERVICE
    m_desktop.service.calls.clear();
#endif
    m_balloons.clear();
    m_step = 0;
    // Assigned in place and not made anew: this puts the time back to 15:00 and keeps the address
    // that the mute's clock function holds.
    m_clock = TestClock();
    // The home has to exist before the world, whose stores then start from an empty profile.
    m_home = std::make_unique<TempHome>();
    m_world = std::make_unique<PopupWorld<DayClient>>();
    m_world->watchlist.add(PLAYER);
    m_world->settings.set(QStringLiteral("notify_system"), true);
    m_mute = std::make_unique<NotificationMute>(m_world->settings, m_clock.function());
    // The mute looks at the clock on a timer. With 1 ms between looks, a test that moves the clock
    // sees the mute end almost at once.
    m_mute->set_check_interval_ms(1);
    m_popup = std::make_unique<PopupWindow>(m_world->controller, &m_world->watchlist, &m_world->players,
                                            &m_world->history, &m_world->settings);
    m_tray = std::make_unique<TennisTrayIcon>(*m_popup, m_mute.get());
#ifdef CORVANE_TEST_NOTIFICATION_SERVICE
    m_tray->set_desktop_notifications(make_desktop_notifications(m_desktop.bus.address()));
#else
    // With no notification service to use, the notices go to the balloon function set below.
    m_tray->set_desktop_notifications(nullptr);
#endif
    m_tray->set_balloon([this](const QString &, const QString &message) { m_balloons.append(message); });
    m_engine = std::make_unique<NotificationEngine>(m_world->watchlist, m_world->settings);
    m_channels = std::make_unique<NotificationChannels>(m_world->history, *m_popup, m_world->settings, *m_tray,
                                                        *m_mute);
    connect(m_engine.get(), &NotificationEngine::event_fired, m_channels.get(), &NotificationChannels::deliver);
    // The scheduled match gives the engine something to compare with, so that step 1 counts as a
    // change to live. It raises no event itself: the tests find exactly as many history entries as
    // later steps.
    m_engine->process(match_at(m_step));
}

void TestNotificationChannels::cleanup()
{
    // The reverse of the order in init(), so that nothing outlives an object it refers to; the
    // temporary home goes last, after the stores that use it.
    m_channels.reset();
    m_engine.reset();
    m_tray.reset();
    m_popup.reset();
    m_mute.reset();
    m_world.reset();
    m_home.reset();
}

void TestNotificationChannels::raise_events(int count)
{
    // One process() call for each step, because the engine compares with the state it saw last.
    // Skipping from step 1 to step 3 would not be the same as two refreshes.
    for (int i = 0; i < count; ++i)
        m_engine->process(match_at(++m_step));
}

QStringList TestNotificationChannels::tray_texts() const
{
    // Joins both routes, so the tests read the same whether a notice went out as a balloon or over
    // the bus. The order holds within a route.
    QStringList texts = m_balloons;
#ifdef CORVANE_TEST_NOTIFICATION_SERVICE
    for (const NotifyCall &call : m_desktop.service.calls) {
        if (call.summary == QLatin1String("Corvane"))
            texts << call.body;
    }
#endif
    return texts;
}

QStringList TestNotificationChannels::settled_tray_texts()
{
    // An empty list proves nothing while a notice may still be on its way. Once a marker sent last
    // has arrived, whatever was sent before it has arrived too. The marker goes straight to the
    // tray, so it gets through during a mute as well.
    const QString marker = QStringLiteral("(the last one, %1)").arg(++m_markers);
    m_tray->show_toast(QStringLiteral("Corvane"), marker);
    // On a timeout the returned text equals no expected list, so the caller's comparison fails and
    // shows the reason.
    if (!QTest::qWaitFor([&] { return tray_texts().contains(marker); }))
        return {QStringLiteral("the tray's channel did not settle")};
    QStringList texts = tray_texts();
    // Removed by prefix, as a test may settle more than once and the earlier markers are still in
    // the list.
    texts.removeIf([](const QString &text) { return text.startsWith(QLatin1String("(the last one, ")); });
    return texts;
}

bool TestNotificationChannels::bell_shows(int unread) const
{
    const QPushButton *bell = bell_of(m_popup.get());
    const QString red = QStringLiteral("#E94560");
    // Equal cache keys mean the same shared icon, not just one that looks alike. This works
    // because asking for an icon again with the same arguments gives the same one back. With
    // nothing unread the plain bell is expected, with no badge.
    return bell && bell->icon().cacheKey() == (unread > 0 ? icon_with_badge(QStringLiteral("bell_fill"), unread, red)
                                                           : icon(QStringLiteral("bell")))
                                                  .cacheKey();
}

QString TestNotificationChannels::banner_text() const
{
    const NotificationBanner *strip = banner();
    // A popup without a banner and a closed banner both give an empty string, so a caller need not
    // tell them apart.
    if (!strip || !strip->is_showing())
        return {};
    return strip->findChild<QLabel *>(QStringLiteral("BannerText"))->text();
}

void TestNotificationChannels::events_reach_the_channels_data()
{
    QTest::addColumn<bool>("muted");
    QTest::newRow("not muted") << false;
    QTest::newRow("muted") << true;
}

void TestNotificationChannels::events_reach_the_channels()
{
    QFETCH(bool, muted);
    // The popup has to be open, as a collapsed or hidden one shows no banner.
    m_tray->open_popup();
    if (muted)
        m_mute->apply({MuteRequest::Kind::For, 60});
    QList<NotificationEvent> events;
    // A second listener next to the channels: it collects what the engine raised, whatever the
    // mute does with it, and the expected messages are composed from that.
    connect(m_engine.get(), &NotificationEngine::event_fired, this,
            [&events](const NotificationEvent &event) { events.append(event); });
    raise_events(3);
    QCOMPARE(events.size(), 3);

    // The history and the bell hear of every event, muted or not.
    const QList<HistoryEntry> entries = m_world->history.entries();
    QCOMPARE(entries.size(), 3);
    // The history lists the newest entry first, so the opening "started" event is the last one.
    QCOMPARE(entries.first().event_type, QStringLiteral("set"));
    QCOMPARE(entries.last().event_type, QStringLiteral("started"));
    QTRY_VERIFY(bell_shows(3));

    QStringList messages;
    for (const NotificationEvent &event : events)
        messages << compose_message(event);
    if (!muted) {
        // The first banner opens at once, the others wait their turn.
        QCOMPARE(banner_text(), messages.first());
        QCOMPARE(banner()->queued(), 2);
        // The tray has no queue like the banner's: all three messages arrive, in the order they
        // were raised.
        QCOMPARE(settled_tray_texts(), messages);
        QCOMPARE(m_mute->held_back(), 0);
        return;
    }
    QCOMPARE(banner_text(), QString());
    QVERIFY(!banner() || banner()->queued() == 0);
    // The marker came through during the mute, so the empty list means held back and not merely
    // late.
    QCOMPARE(settled_tray_texts(), QStringList());
    QCOMPARE(m_mute->held_back(), 3);

    // Once the mute is lifted events go out again, after the summary.
    m_mute->apply({MuteRequest::Kind::Off, 0});
    // Step 4 brings one more "set" event, which the listener above appends as events.last().
    raise_events(1);
    QCOMPARE(m_world->history.entries().size(), 4);
    // The three held events come out as one line with their number, and it must come before the
    // new event. The list also shows that they are not sent one by one afterwards.
    QCOMPARE(settled_tray_texts(), (QStringList{QStringLiteral("3 notificações enquanto silenciado"),
                                                compose_message(events.last())}));
}

void TestNotificationChannels::the_end_of_a_mute_sums_up_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("end");   // "time" passes, or "menu": the tray's "Reativar notificações"
    QTest::addColumn<QString>("popup"); // "expanded", "collapsed" or "hidden"
    QTest::addColumn<bool>("in_app");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("summary");
    // Whether the summary is expected on the banner, and in the next column whether it is expected
    // in the tray.
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("tray");

    const QString three = QStringLiteral("3 notificações enquanto silenciado");
    const QString two = QStringLiteral("2 notificações enquanto silenciado");
    // A count of one has its own singular wording, so it gets a row of its own.
    const QString one = QStringLiteral("1 notificação enquanto silenciado");
    const QString time = QStringLiteral("time");
    const QString expanded = QStringLiteral("expanded");
    QTest::newRow("three held, its time comes") << 3 << time << expanded << true << true << three << true << true;
    QTest::newRow("one held, lifted from the menu")
        << 1 << QStringLiteral("menu") << expanded << true << true << one << true << true;
    // With nothing held back there is no summary at all, not one that says 0.
    QTest::newRow("nothing held") << 0 << time << expanded << true << true << QString() << false << false;
    QTest::newRow("nothing held, lifted from the menu")
        << 0 << QStringLiteral("menu") << expanded << true << true << QString() << false << false;
    // A channel that is switched off gets no summary either, while the other one still does. The
    // same goes for the banner of a popup that is not expanded.
    QTest::newRow("in-app notifications off") << 2 << time << expanded << false << true << two << false << true;
    QTest::newRow("system notifications off") << 2 << time << expanded << true << false << two << true << false;
    QTest::newRow("collapsed") << 2 << time << QStringLiteral("collapsed") << true << true << two << false << true;
    QTest::newRow("hidden") << 2 << time << QStringLiteral("hidden") << true << true << two << false << true;
}

void TestNotificationChannels::the_end_of_a_mute_sums_up()
{
    QFETCH(int, held);
    QFETCH(QString, end);
    QFETCH(QString, popup);
    QFETCH(bool, in_app);
    QFETCH(bool, system);
    QFETCH(QString, summary);
    QFETCH(bool, banner);
    QFETCH(bool, tray);

    m_world->settings.set(QStringLiteral("notify_in_app"), in_app);
    m_world->settings.set(QStringLiteral("notify_system"), system);
    // There is no branch for "hidden": the popup is then simply never shown.
    if (popup == QLatin1String("expanded"))
        m_tray->open_popup();
    else if (popup == QLatin1String("collapsed"))
        m_popup->show_at_startup();
    m_mute->apply({MuteRequest::Kind::For, 60});
    raise_events(held);
    // Events enter the history during a mute, and also with in-app notifications switched off.
    QCOMPARE(m_world->history.entries().size(), held);

    if (end == QLatin1String("time")) {
        // Exactly the end time and not a moment later, so this also checks that the mute is over
        // at until() itself.
        m_clock.now = m_mute->until();
        QTRY_VERIFY(!m_mute->is_muted());
    } else {
        // The submenu is found by its position in the tray's menu, so a new entry above it moves
        // the index. The text check below catches a wrong entry before it is triggered.
        QMenu *mute_menu = m_tray->menu()->actions().at(3)->menu();
        QCOMPARE(mute_menu->actions().first()->text(), QStringLiteral("Reativar notificações"));
        mute_menu->actions().first()->trigger();
        // The menu acts within trigger(), so no wait is needed here, unlike for the clock.
        QVERIFY(!m_mute->is_muted());
    }

    // Read with no wait: the summary must already be out when the mute reports its end.
    QCOMPARE(banner_text(), banner ? summary : QString());
    if (banner)
        QCOMPARE(this->banner()->queued(), 0);
    QCOMPARE(settled_tray_texts(), tray ? QStringList{summary} : QStringList());
    // The summary is no event: the history and the bell stay as they were.
    QCOMPARE(m_world->history.entries().size(), held);
    // With nothing held the plain bell is expected, otherwise a badge with the number of held
    // events, the summary not counted.
    if (popup != QLatin1String("hidden"))
        QTRY_VERIFY(bell_shows(held));
}

QTEST_MAIN(TestNotificationChannels)
#include "test_notification_channels.moc"
