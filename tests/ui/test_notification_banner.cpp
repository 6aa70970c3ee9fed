/*
 * Puts a real NotificationBanner into a host window and checks how it opens, queues, closes and
 * sums up what its queue could not hold. A test feeds it with enqueue(), then reads the child
 * labels, the slide animation or the timer, found by object name or type. Where order matters, a
 * listener on the animation's stateChanged signal notes what the labels hold as a slide starts. It
 * has to be connected before the first enqueue(), which opens the banner at once. Event texts are
 * expected as compose_message() gives them, icons as icon() draws them.
 */
#include "ui/notification_banner.h"

#include "ui/icons.h"

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The watched player is the home side, with one string as both full and short name, against a
// fixed opponent. Equal arguments give equal events, so a test can build an event again just to
// get the text it expects.
NotificationEvent event_for(const QString &type, const QString &home, const QString &detail = QString())
{
    NotificationEvent event;
    event.event_type = type;
    event.player_name = home;
    event.match.home_player = Player{home, home, QStringLiteral("BRA"), std::nullopt};
    event.match.away_player = Player{QStringLiteral("Ana Lenz"), QStringLiteral("A. Lenz"),
                                     QStringLiteral("GER"), std::nullopt};
    event.detail = detail;
    return event;
}

// QImage's comparison also looks at the pixel format, so both sides are brought to the same one
// first; otherwise two equal drawings could count as different.
QImage image_of(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// One start of the banner's slide: the message then on the label, where the
// slide goes, and when it started.
struct Slide {
    QString text;
    // The animation's end value: 40 for a slide that opens, 0 for one that closes.
    int target = 0;
    // Milliseconds on the test's own clock, so just differences between two slides mean anything.
    qint64 at_ms = 0;
};

} // namespace

class TestNotificationBanner final : public QObject
{
    Q_OBJECT

private slots:
    void starts_closed_and_hidden();
    void queued_events_play_in_arrival_order();
    void own_timings_slide_200_ms_and_show_4000_ms();
    void icon_follows_event_type_data();
    void icon_follows_event_type();
    void long_message_is_clipped_not_wrapped();
    void held_hidden_banner_plays_its_queue_unseen();
    void a_burst_shows_a_few_events_and_one_summary_data();
    void a_burst_shows_a_few_events_and_one_summary();
};

void TestNotificationBanner::starts_closed_and_hidden()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *banner = new NotificationBanner(&host);
    layout->addWidget(banner);
    host.show();

    QCOMPARE(banner->objectName(), QStringLiteral("NotificationBanner"));
    // Showing a parent also shows the children that were not hidden explicitly. Staying invisible
    // after host.show() therefore means that the banner hid itself.
    QVERIFY(!banner->isVisible());
    QCOMPARE(banner->banner_height(), 0);
    QVERIFY(!banner->is_showing());
    auto *icon_label = banner->findChild<QLabel *>(QStringLiteral("BannerIcon"));
    QVERIFY(icon_label);
    QCOMPARE(icon_label->size(), QSize(14, 14));
    auto *text = banner->findChild<QLabel *>(QStringLiteral("BannerText"));
    QVERIFY(text);
    QVERIFY(!text->wordWrap());
    const auto *row = qobject_cast<QHBoxLayout *>(banner->layout());
    QVERIFY(row);
    QCOMPARE(row->contentsMargins(), QMargins(14, 0, 14, 0));
    QCOMPARE(row->spacing(), 8);
    // The text takes all the width that the 14 pixel icon, the margins and the spacing leave.
    QCOMPARE(row->stretch(row->indexOf(text)), 1);
}

void TestNotificationBanner::queued_events_play_in_arrival_order()
{
    constexpr int anim_ms = 30;
    // The display time counts from the start of the opening slide, so one event takes about 200 +
    // 30 = 230 ms and three take about 700 ms, far below the 5000 ms limit of the wait below.
    constexpr int display_ms = 200;
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *banner = new NotificationBanner(&host);
    banner->set_timings(anim_ms, display_ms);
    layout->addWidget(banner);
    layout->addStretch();
    host.resize(400, 200);
    host.show();

    auto *animation = banner->findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    // The animation was found by type alone; the property name confirms that it is the one that
    // moves the height.
    QCOMPARE(animation->propertyName(), QByteArray("banner_height"));
    auto *text = banner->findChild<QLabel *>(QStringLiteral("BannerText"));

    QList<Slide> slides;
    QElapsedTimer clock;
    clock.start();
    // The signal arrives while the animation is being started, so the label must already hold the
    // new message by then. A banner that set its text after starting the slide would be recorded
    // with the previous message.
    connect(animation, &QAbstractAnimation::stateChanged, this,
            [&](QAbstractAnimation::State state, QAbstractAnimation::State) {
                // A stop also changes the state. Keeping just the changes to Running leaves two
                // entries for an event, one opening and one closing.
                if (state == QAbstractAnimation::Running)
                    slides.append({text->text(), animation->endValue().toInt(), clock.elapsed()});
            });

    const QList<NotificationEvent> events = {
        event_for(QStringLiteral("started"), QStringLiteral("Bia Souza"), QStringLiteral("R1")),
        event_for(QStringLiteral("resumed"), QStringLiteral("Carla Dias")),
        event_for(QStringLiteral("deuce"), QStringLiteral("Duda Melo")),
    };
    for (const NotificationEvent &event : events)
        banner->enqueue(event);

    // The first opens at once; the others only wait.
    QVERIFY(banner->is_showing());
    QVERIFY(banner->isVisible());
    // Three came in and the first left the queue for the label at once, so 3 - 1 = 2 wait.
    QCOMPARE(banner->queued(), 2);
    QCOMPARE(text->text(), compose_message(events.at(0)));

    // Three events with two slides each make 6 entries.
    QTRY_COMPARE_WITH_TIMEOUT(slides.size(), 6, 5000);
    // The sixth entry marks the start of the last closing slide, not its end, so the closed state
    // needs a wait of its own.
    QTRY_VERIFY(!banner->is_showing());
    QVERIFY(!banner->isVisible());
    QCOMPARE(banner->banner_height(), 0);

    // Event i owns entries 2i and 2i + 1. For i = 1 these are 2 and 3, and entry 2i - 1 = 1 is the
    // closing slide of event 0.
    for (int i = 0; i < 3; ++i) {
        const Slide &open = slides.at(2 * i);
        const Slide &close = slides.at(2 * i + 1);
        QCOMPARE(open.text, compose_message(events.at(i)));
        QCOMPARE(open.target, 40);
        // The message stays on the label while the strip closes; the next one may replace it only
        // afterwards.
        QCOMPARE(close.text, open.text);
        QCOMPARE(close.target, 0);
        // Each stays for the whole display time (timers may fire a little early).
        QVERIFY2(close.at_ms - open.at_ms >= display_ms * 9 / 10,
                 qPrintable(QStringLiteral("event %1 shown %2 ms").arg(i).arg(close.at_ms - open.at_ms)));
        // With 30 ms slides the gap must be at least 30 * 9 / 10 = 27 ms; the display check above
        // asks for 200 * 9 / 10 = 180 ms.
        if (i > 0) {
            // The next opens only after the previous one closed completely.
            QVERIFY(open.at_ms - slides.at(2 * i - 1).at_ms >= anim_ms * 9 / 10);
        }
    }
}

// Left to its own timings (as the popup leaves it), a banner slides open in
// 200 ms, starts closing 4000 ms after it began to open and closes in 200 ms:
// read on its timer and its animation instead of waiting for them.
void TestNotificationBanner::own_timings_slide_200_ms_and_show_4000_ms()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *banner = new NotificationBanner(&host);
    layout->addWidget(banner);
    host.show();
    auto *animation = banner->findChild<QPropertyAnimation *>();
    // Limited to direct children so that a timer inside a nested object is not counted. The banner
    // is expected to own exactly one, which makes first() the display timer.
    const QList<QTimer *> timers = banner->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QTimer *display = timers.first();

    banner->enqueue(event_for(QStringLiteral("started"), QStringLiteral("Bia Souza"), QStringLiteral("R1")));
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->endValue().toInt(), 40);
    QCOMPARE(animation->duration(), 200);
    QVERIFY(display->isActive());
    QVERIFY(display->isSingleShot());
    QCOMPARE(display->interval(), 4000);

    // Open, then the display time is over.
    animation->setCurrentTime(animation->duration());
    // Moving the animation to its end applies the end value and stops it within the call, so the
    // height can be read without running the event loop.
    QCOMPARE(banner->banner_height(), 40);
    // QTimer's timeout is a private signal that outside code cannot emit, so it is raised by name.
    // On the same thread its receivers run before the call returns, and the closing slide can be
    // checked straight away.
    QVERIFY(QMetaObject::invokeMethod(display, "timeout"));
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->endValue().toInt(), 0);
    QCOMPARE(animation->duration(), 200);
}

void TestNotificationBanner::icon_follows_event_type_data()
{
    // The values of a row must follow in the order of the columns: first the event type, then the
    // name of the icon expected for it.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("alias");
    QTest::newRow("started") << "started" << "ev_started";
    QTest::newRow("game uses the set icon") << "game" << "ev_set";
    QTest::newRow("ended") << "ended" << "ev_ended";
    QTest::newRow("postponed") << "postponed" << "ev_postponed";
    QTest::newRow("deuce uses the break icon") << "deuce" << "ev_break";
    QTest::newRow("break point") << "break_point" << "ev_break";
    // No icon belongs to this type, so it takes the fallback path.
    QTest::newRow("unknown type falls back to the bell") << "tiebreak" << "bell";
}

void TestNotificationBanner::icon_follows_event_type()
{
    QFETCH(QString, type);
    QFETCH(QString, alias);

    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *banner = new NotificationBanner(&host);
    layout->addWidget(banner);
    host.show();

    banner->enqueue(event_for(type, QStringLiteral("Bia Souza"), QStringLiteral("home:1-0")));
    // Colour and size must equal what the banner uses, as the comparison is pixel by pixel.
    const QImage expected = image_of(icon(alias, QStringLiteral("#C8E0F4"), 14).pixmap(14, 14));
    // Two null images compare equal, so without this check a missing icon on both sides would
    // pass.
    QVERIFY(!expected.isNull());
    const QImage shown = image_of(banner->findChild<QLabel *>(QStringLiteral("BannerIcon"))->pixmap());
    QCOMPARE(shown, expected);
    // If icon() gave the bell for a name it does not know, expected and shown would agree on the
    // wrong picture. Comparing with the bell rules that out, except in the row where the bell is
    // the right answer.
    if (alias != QLatin1String("bell")) {
        QVERIFY(shown != image_of(icon(QStringLiteral("bell"), QStringLiteral("#C8E0F4"), 14).pixmap(14, 14)));
    }
}

void TestNotificationBanner::long_message_is_clipped_not_wrapped()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    // Without margins the banner gets the full 300 pixels, so the width checks below speak of the
    // banner alone.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *banner = new NotificationBanner(&host);
    layout->addWidget(banner);
    host.resize(300, 120);
    host.show();

    // 6 + 200 = 206 characters, far wider than 300 pixels in the label's font.
    const QString long_name = QStringLiteral("Maria ") + QString(200, QLatin1Char('x'));
    banner->enqueue(event_for(QStringLiteral("resumed"), long_name));
    auto *text = banner->findChild<QLabel *>(QStringLiteral("BannerText"));
    QVERIFY(text->text().size() > 200);
    // The message neither widens the window nor breaks into lines.
    QVERIFY(host.minimumSizeHint().width() < 300);
    // The widths are read once the strip is fully open, when the layout has dealt with its final
    // height.
    QTRY_COMPARE(banner->banner_height(), 40);
    QCOMPARE(host.width(), 300);
    QVERIFY(text->width() <= 300);
    QVERIFY(!text->wordWrap());
}

void TestNotificationBanner::held_hidden_banner_plays_its_queue_unseen()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *banner = new NotificationBanner(&host);
    banner->set_timings(10, 60);
    layout->addWidget(banner);
    host.show();
    auto *text = banner->findChild<QLabel *>(QStringLiteral("BannerText"));

    banner->enqueue(event_for(QStringLiteral("started"), QStringLiteral("Bia Souza"), QStringLiteral("R1")));
    banner->enqueue(event_for(QStringLiteral("resumed"), QStringLiteral("Carla Dias")));
    QVERIFY(banner->isVisible());
    // The window collapses: the next banner opens without showing itself.
    banner->hide();
    // The text changes when the second event opens, so this shows that hiding the widget stopped
    // neither the timer nor the queue.
    QTRY_COMPARE(text->text(), compose_message(event_for(QStringLiteral("resumed"), QStringLiteral("Carla Dias"))));
    QVERIFY(!banner->isVisible());
    QTRY_VERIFY(!banner->is_showing());
    QVERIFY(!banner->isVisible());

    // Shown again by the window, it opens for the next event as usual.
    banner->show();
    // The explicit hide() above had to be undone by show() first, since the banner does not undo
    // it by itself when an event opens.
    banner->enqueue(event_for(QStringLiteral("deuce"), QStringLiteral("Duda Melo")));
    QVERIFY(banner->isVisible());
    QTRY_COMPARE(banner->banner_height(), 40);
    QTRY_VERIFY(!banner->isVisible());
    QCOMPARE(banner->banner_height(), 0);
}

void TestNotificationBanner::a_burst_shows_a_few_events_and_one_summary_data()
{
    QTest::addColumn<int>("burst");
    QTest::addColumn<int>("later");
    QTest::addColumn<QStringList>("shown");
    const auto player = [](int i) { return QStringLiteral("Player %1").arg(i); };
    // One event opens at once and three wait, so Player 0 to Player 3 get a banner of their own
    // and later ones are just counted.
    QStringList four;
    for (int i = 0; i < 4; ++i)
        four << player(i);
    QTest::newRow("one open and three queued") << 4 << 0 << four;
    QTest::newRow("one more than the queue holds") << 5 << 0 << (QStringList(four) << QStringLiteral("e mais 1 notificação"));
    // 200 - 4 = 196 are counted. In the last row 6 + 2 - 4 = 4, the two late ones included. A
    // count of 1 takes the singular word.
    QTest::newRow("two hundred at once") << 200 << 0 << (QStringList(four) << QStringLiteral("e mais 196 notificações"));
    // Events that come while the summary is counting join it, those after
    // it are shown as usual.
    QTest::newRow("more while the first is open") << 6 << 2 << (QStringList(four) << QStringLiteral("e mais 4 notificações"));
}

void TestNotificationBanner::a_burst_shows_a_few_events_and_one_summary()
{
    QFETCH(int, burst);
    QFETCH(int, later);
    QFETCH(QStringList, shown);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *banner = new NotificationBanner(&host);
    banner->set_timings(5, 30);
    layout->addWidget(banner);
    host.show();
    auto *animation = banner->findChild<QPropertyAnimation *>();
    auto *text = banner->findChild<QLabel *>(QStringLiteral("BannerText"));
    auto *icon_label = banner->findChild<QLabel *>(QStringLiteral("BannerIcon"));
    const QImage bell = image_of(icon(QStringLiteral("bell"), QStringLiteral("#C8E0F4"), 14).pixmap(14, 14));

    QStringList opened;
    QList<bool> with_bell;
    // Closing slides end at 0 and are left out, so the two lists grow together by one entry for
    // each banner that opens. The icon as well as the text must be in place before the slide
    // starts.
    connect(animation, &QAbstractAnimation::stateChanged, this, [&](QAbstractAnimation::State state) {
        if (state == QAbstractAnimation::Running && animation->endValue().toInt() == 40) {
            opened << text->text();
            with_bell << (image_of(icon_label->pixmap()) == bell);
        }
    });
    // The number in the name makes each message different, so a wrong order or a lost event shows
    // in the texts.
    const auto event = [](int i) {
        NotificationEvent e = event_for(QStringLiteral("set"), QStringLiteral("Player %1").arg(i), QStringLiteral("Set 1: 6–4"));
        e.match.sets = {SetScore{6, 4, {}, {}}};
        return e;
    };
    for (int i = 0; i < burst; ++i)
        banner->enqueue(event(i));
    // The event loop has not run since the first enqueue(), so nothing has left the queue yet. A
    // burst of 4 leaves 3 waiting, and one of 200 leaves the maximum. The cast gives std::min two
    // arguments of one type.
    QCOMPARE(banner->queued(), qsizetype(std::min(burst - 1, int(NotificationBanner::MAX_QUEUED))));
    for (int i = 0; i < later; ++i)
        banner->enqueue(event(burst + i));
    // This relies on is_showing() staying true from one queued banner to the next, up to the end
    // of the summary.
    QTRY_VERIFY_WITH_TIMEOUT(!banner->is_showing(), 10000);

    // Compared first, because a failed QCOMPARE leaves the function and so keeps the at() calls
    // below within range.
    QCOMPARE(opened.size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Just the summary text is compared literally. A "Player n" entry stands for its position,
        // and the full message is composed from event(i).
        const bool summary = shown.at(i).startsWith(QStringLiteral("e mais"));
        if (summary)
            QCOMPARE(opened.at(i), shown.at(i));
        else
            QCOMPARE(opened.at(i), compose_message(event(int(i))));
        QCOMPARE(with_bell.at(i), summary);
    }
    // The counter must be back at zero once the summary has been shown, or the next summary would
    // count the same events again.
    QCOMPARE(banner->not_shown(), 0);

    // The next event opens as usual.
    banner->enqueue(event(999));
    QCOMPARE(text->text(), compose_message(event(999)));
}

// Makes the QApplication that widgets need. The class with Q_OBJECT lives in a .cpp file, so its
// generated code has to be included below.
QTEST_MAIN(TestNotificationBanner)
#include "test_notification_banner.moc"
