/*
 * Checks the popup's placement arithmetic with fixed rectangles and no real window or screen. Each
 * test slot is paired with a `_data` slot that supplies its rows, and Qt Test runs the pair once
 * per row. Rows give the usable area of a screen and the expected result, in coordinates that may
 * start away from (0, 0) on a second screen. Window sizes include a shadow of `SHADOW` pixels on
 * each side, so a content height of 640 means a window 656 tall.
 */
#include "ui/popup_geometry.h"

#include <QTest>

using namespace popup_geometry;

// The slots share no members, so rows can run alone or in any order. A column's name and type in a
// `_data` slot must match the QFETCH in its partner.
class TestPopupGeometry final : public QObject
{
    Q_OBJECT

private slots:
    void opened_from_tray_data();
    void opened_from_tray();
    void shown_at_startup_data();
    void shown_at_startup();
    void screen_choice_data();
    void screen_choice();
    void clamping_data();
    void clamping();
    void keeping_on_screen_data();
    void keeping_on_screen();
    void expanding_data();
    void expanding();
    void docking_data();
    void docking();
};

void TestPopupGeometry::opened_from_tray_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("content_height");
    QTest::addColumn<QPoint>("position");

    // QRect's last column and row are inclusive: 1919 - 516 - 12 = 1391 and 1039 - 656 - 12 = 371,
    // a gap of 12 px to both edges.
    QTest::newRow("1920x1040 full height") << QRect(0, 0, 1920, 1040) << 640 << QPoint(1391, 371);
    QTest::newRow("height 600: as tall as the area") << QRect(0, 0, 1366, 600) << 584 << QPoint(837, 0);
    QTest::newRow("1080p at 200 %") << QRect(0, 0, 960, 540) << 524 << QPoint(431, 0);
    // 250 - 16 leaves 234 for the content, which is raised to 300. The window is then 316 tall,
    // more than the area, so its top edge takes priority.
    QTest::newRow("height 250 floored, at the top") << QRect(0, 0, 1024, 250) << 300 << QPoint(495, 0);
    QTest::newRow("second screen, task bar at the top")
        << QRect(1920, 40, 1280, 984) << 640 << QPoint(2671, 355);
    // 499 - 516 - 12 is -29, left of the area, so x is held at the area's left edge, 100.
    QTest::newRow("narrower than the window") << QRect(100, 0, 400, 1000) << 640 << QPoint(100, 331);
}

void TestPopupGeometry::opened_from_tray()
{
    QFETCH(QRect, area);
    QFETCH(int, content_height);
    QFETCH(QPoint, position);

    QCOMPARE(near_content_height(area), content_height);
    const QSize window(WINDOW_WIDTH, content_height + 2 * SHADOW);
    QCOMPARE(near_position(area, window), position);
    // Where the smallest window fits, the whole window is within the
    // area's height, its shadow too.
    if (area.height() >= MIN_HEIGHT + 2 * SHADOW) {
        QVERIFY(position.y() >= area.top());
        // The - 1 turns a height into the last row used, since `bottom()` is itself inside the
        // area.
        QVERIFY(position.y() + window.height() - 1 <= area.bottom());
    }
}

void TestPopupGeometry::shown_at_startup_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("expanded_height");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << 640 << QPoint(702, 8);
    QTest::newRow("height 600: as tall as the area") << QRect(0, 0, 1366, 600) << 584 << QPoint(425, 8);
    QTest::newRow("1080p at 200 %") << QRect(0, 0, 960, 540) << 524 << QPoint(222, 8);
    // (1281 - 516) / 2 is 382.5, taken as 382 and added to the area's left edge 10. The top is 30
    // + 8.
    QTest::newRow("odd width rounds down") << QRect(10, 30, 1281, 700) << 640 << QPoint(392, 38);
    QTest::newRow("no floor on a tiny screen") << QRect(0, 0, 1024, 250) << 234 << QPoint(254, 8);
    // (511 - 516) / 2 is -2.5 and must become -3. Plain integer division in C++ would cut it to
    // -2.
    QTest::newRow("narrower than the window floors below")
        << QRect(0, 0, 511, 400) << 384 << QPoint(-3, 8);
}

void TestPopupGeometry::shown_at_startup()
{
    QFETCH(QRect, area);
    QFETCH(int, expanded_height);
    QFETCH(QPoint, position);

    QCOMPARE(startup_expanded_height(area), expanded_height);
    QCOMPARE(startup_position(area, WINDOW_WIDTH), position);
    // Expanded from there, the whole window is within the area's height.
    const int window_height = expanded_height + 2 * SHADOW;
    // The start position is 8 px down, so a window as tall as the area has to move up when it
    // expands: with height 600 it goes from y 8 to y 0.
    const QPoint expanded = expand_position(area, position, window_height);
    QVERIFY(expanded.y() >= area.top());
    QVERIFY(expanded.y() + window_height - 1 <= area.bottom());
}

void TestPopupGeometry::screen_choice_data()
{
    // Each entry is the full screen followed by its usable part. The first entry is the primary,
    // which serves as the fallback.
    const QList<ScreenArea> two = {
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
        {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)},
    };
    QTest::addColumn<QList<ScreenArea>>("screens");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRect>("area");

    QTest::newRow("on the primary screen") << two << QPoint(1900, 1060) << QRect(0, 0, 1920, 1040);
    QTest::newRow("on the second screen") << two << QPoint(3100, 1000) << QRect(1920, 0, 1280, 984);
    QTest::newRow("on no screen: primary") << two << QPoint(5000, 5000) << QRect(0, 0, 1920, 1040);
    // Row 1075 is outside the usable 1040 rows but inside the screen's 1080, so the search has to
    // use the full rectangle and return the usable one.
    QTest::newRow("in the task bar of the primary") << two << QPoint(10, 1075) << QRect(0, 0, 1920, 1040);
    QTest::newRow("no screen at all") << QList<ScreenArea>() << QPoint(10, 10) << QRect(0, 0, 1920, 1080);
}

void TestPopupGeometry::screen_choice()
{
    QFETCH(QList<ScreenArea>, screens);
    QFETCH(QPoint, point);
    QFETCH(QRect, area);

    QCOMPARE(available_area_for(screens, point), area);
}

void TestPopupGeometry::clamping_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("clamped");

    QTest::newRow("inside stays") << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("past the left and top") << QPoint(-50, -20) << QPoint(0, 0);
    // Gives (1403, 977). The window's last column is then 1918, one short of the area's last.
    QTest::newRow("past the right and bottom") << QPoint(1800, 1000) << QPoint(1919 - 516, 1039 - 62);
}

void TestPopupGeometry::clamping()
{
    QFETCH(QPoint, pos);
    QFETCH(QPoint, clamped);

    QCOMPARE(clamp_into(QRect(0, 0, 1920, 1040), pos, QSize(WINDOW_WIDTH, 62)), clamped);
}

void TestPopupGeometry::keeping_on_screen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("result");

    // The area is 1920 x 1040 at (0, 0); the window's content is 8 px in.
    QTest::newRow("inside: stays") << QRect(700, 8, 516, 656) << QPoint(700, 8);
    QTest::newRow("only the shadow out: stays") << QRect(-8, -8, 516, 1056) << QPoint(-8, -8);
    // The content is 640 tall, so its top may be at most 1040 - 640 = 400, and the window's at
    // 392. Unlike the clamping above, the content ends exactly on the last row.
    QTest::newRow("bottom out: up to the edge") << QRect(700, 600, 516, 656) << QPoint(700, 392);
    QTest::newRow("on a screen that went away, right") << QRect(2600, 300, 516, 656) << QPoint(1412, 300);
    QTest::newRow("on a screen that went away, left") << QRect(-1200, 40, 516, 62) << QPoint(-8, 40);
    QTest::newRow("far off both ways") << QRect(5000, 5000, 516, 62) << QPoint(1412, 986);
    // Content of 1184 rows cannot fit in 1040. Its top goes to row 0, which puts the window at -8.
    QTest::newRow("taller than the area: top wins") << QRect(700, 300, 516, 1200) << QPoint(700, -8);
}

void TestPopupGeometry::keeping_on_screen()
{
    QFETCH(QRect, window);
    QFETCH(QPoint, result);

    QCOMPARE(keep_content_in(QRect(0, 0, 1920, 1040), window), result);
}

void TestPopupGeometry::expanding_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("window_height");
    QTest::addColumn<QPoint>("result");

    QTest::newRow("room below: grows downwards") << QPoint(700, 8) << 656 << QPoint(700, 8);
    // 1039 - 656 = 383; x is left alone.
    QTest::newRow("near the bottom: moves up") << QPoint(700, 900) << 656 << QPoint(700, 383);
    QTest::newRow("taller than the area: at the top") << QPoint(700, 300) << 1200 << QPoint(700, 0);
}

void TestPopupGeometry::expanding()
{
    QFETCH(QPoint, pos);
    QFETCH(int, window_height);
    QFETCH(QPoint, result);

    QCOMPARE(expand_position(QRect(0, 0, 1920, 1040), pos, window_height), result);
}

void TestPopupGeometry::docking_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("rest");
    QTest::addColumn<QPoint>("peek");

    // At rest 16 rows of the window stay on screen, 62 - 46, of which the lower 8 are shadow. When
    // peeking, y is -8, so the content touches the top edge.
    QTest::newRow("top, bar alone") << QStringLiteral("top") << QRect(702, 8, 516, 62) << QPoint(702, -46)
                                    << QPoint(702, -8);
    QTest::newRow("top, with ticker") << QStringLiteral("top") << QRect(702, 8, 516, 108) << QPoint(702, -92)
                                      << QPoint(702, -8);
    // Docked at the side only x changes: 1919 - 16 = 1903 at rest, and 1919 - 516 + 8 = 1411 when
    // peeking.
    QTest::newRow("side") << QStringLiteral("side") << QRect(702, 300, 516, 62) << QPoint(1903, 300)
                          << QPoint(1411, 300);
}

void TestPopupGeometry::docking()
{
    QFETCH(QString, mode);
    QFETCH(QRect, window);
    QFETCH(QPoint, rest);
    QFETCH(QPoint, peek);

    // The pair comes back as rest first, peek second.
    const auto [r, p] = auto_hide_positions(mode, QRect(0, 0, 1920, 1040), window);
    QCOMPARE(r, rest);
    QCOMPARE(p, peek);
}

// No GUI application is created, so the functions under test must keep to plain values such as
// QRect and QPoint.
QTEST_GUILESS_MAIN(TestPopupGeometry)
#include "test_popup_geometry.moc"
