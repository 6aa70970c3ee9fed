// Runs with QT_SCALE_FACTOR=2: every painted icon carries pixels for the
// screen's device pixel ratio, so nothing is scaled up and blurred.

#include "core/controller.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "day_client.h"
#include "popup_world.h"
#include "temp_home.h"
#include "ui/icons.h"
#include "ui/notification_banner.h"
#include "ui/notification_history_panel.h"
#include "ui/popup.h"
#include "ui/tabs.h"
#include "ui/tray.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A live match event, used both for the stored history row and for the banner, so the two show the
// same kind of icon.
NotificationEvent game_event()
{
    NotificationEvent event;
    event.event_type = QStringLiteral("game");
    event.player_name = QStringLiteral("Home 1");
    event.match.home_player.name = QStringLiteral("Home 1");
    event.match.away_player.name = QStringLiteral("Away 1");
    event.match.status = MatchStatus::LIVE;
    return event;
}

} // namespace

// Checks single icons from a table first, then a real window, where the widgets choose the size
// and ratio themselves.
class TestHiDpi final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void icons_have_pixels_for_the_ratio_data();
    void icons_have_pixels_for_the_ratio();
    void window_shows_icons_at_the_ratio();
};

void TestHiDpi::initTestCase()
{
    // Without the scale factor the ratio would be 1, and the checks for doubled sizes below would
    // fail for no fault of the icons.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    // All three services are pointed at a local port where no server is set up, so the test does
    // not depend on the network.
    qputenv("CORVANE_365_API_BASE", "http://127.0.0.1:9");
    qputenv("CORVANE_FLAGS_BASE", "http://127.0.0.1:9");
    qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");
}

void TestHiDpi::icons_have_pixels_for_the_ratio_data()
{
    QTest::addColumn<QIcon>("icon");
    // The side in logical pixels; at ratio 2 the pixmap must have twice that, such as 30 for 15.
    QTest::addColumn<int>("logical");
    QTest::newRow("header icon") << icon(QStringLiteral("bell")) << 15;
    QTest::newRow("tinted icon of another size") << icon(QStringLiteral("close"), QStringLiteral("#E94560"), 13) << 13;
    // The badge needs room around the icon, so the expected side comes from badge_icon_size() and
    // not from the icon's own 15.
    QTest::newRow("bell with a badge") << icon_with_badge(QStringLiteral("bell_fill"), 3, QStringLiteral("#E94560"))
                                       << badge_icon_size(15).width();
    QTest::newRow("category dot") << CategoryTabBar::_dot_icon(QStringLiteral("#4A90E2")) << 7;
    QTest::newRow("tray ball") << tray_icon(0) << 32;
    QTest::newRow("tray ball with live count") << tray_icon(4) << 32;
    QTest::newRow("application icon") << app_icon() << 32;
}

void TestHiDpi::icons_have_pixels_for_the_ratio()
{
    QFETCH(QIcon, icon);
    QFETCH(int, logical);
    QVERIFY(!icon.isNull());
    const QPixmap pixmap = icon.pixmap(QSize(logical, logical), 2.0);
    QCOMPARE(pixmap.size(), QSize(2 * logical, 2 * logical));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    // The picture itself has the detail: more distinct shades than a
    // doubled small one would have along its edges.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // The icon at ratio 1, enlarged with plain pixel doubling. An icon that only stretched its
    // small picture would match this exactly.
    const QImage doubled = icon.pixmap(QSize(logical, logical), 1.0)
                               .toImage()
                               .scaled(2 * logical, 2 * logical)
                               .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(image != doubled);
}

void TestHiDpi::window_shows_icons_at_the_ratio()
{
    TempHome home;
    PopupWorld<DayClient> world;
    auto &[client, controller, watchlist, players, history, settings] = world;
    // Stored before the window exists, so that the history panel has a row to show later.
    history.push(game_event());
    PopupWindow window(controller, &watchlist, &players, &history, &settings);
    window.show_near(QRect());
    // The window has to be on screen before its ratio and its contents can be relied on.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.grab().devicePixelRatio(), 2.0);

    // The header buttons hand their icon to the style at the window's ratio.
    for (QPushButton *button : window.findChildren<QPushButton *>(QStringLiteral("HeaderBtn"))) {
        // Buttons without an icon would give an empty pixmap and fail the size check.
        if (button->icon().isNull())
            continue;
        const QPixmap shown = button->icon().pixmap(button->iconSize(), button->devicePixelRatio());
        QCOMPARE(shown.size(), button->iconSize() * 2);
    }

    // The banner's and the history rows' event icons are pixmaps of labels.
    window.on_notification(game_event());
    const QPixmap banner_icon =
        window.findChild<NotificationBanner *>()->findChild<QLabel *>(QStringLiteral("BannerIcon"))->pixmap();
    QCOMPARE(banner_icon.devicePixelRatio(), 2.0);
    // 28 device pixels at ratio 2 are 14 logical ones.
    QCOMPARE(banner_icon.size(), QSize(28, 28));

    // The history panel is built when it is first opened.
    for (QPushButton *button : window.findChildren<QPushButton *>(QStringLiteral("HeaderBtn"))) {
        // The header buttons share one object name, so the tooltip tells them apart; this text
        // must match the window's exactly.
        if (button->toolTip() == QStringLiteral("Histórico de notificações"))
            button->click();
    }
    auto *panel = window.findChild<NotificationHistoryPanel *>();
    QVERIFY(panel);
    const auto history_icons = panel->findChildren<QLabel *>(QStringLiteral("HistoryIcon"));
    // Without this check an empty panel would pass, as the loop below would have nothing to
    // compare.
    QVERIFY(!history_icons.isEmpty());
    for (QLabel *label : history_icons) {
        QCOMPARE(label->pixmap().devicePixelRatio(), 2.0);
        QCOMPARE(label->pixmap().size(), QSize(28, 28));
    }
}

QTEST_MAIN(TestHiDpi)
#include "test_hidpi.moc"
