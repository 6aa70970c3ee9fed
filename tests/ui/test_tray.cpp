#include "ui/tray.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#ifdef Q_OS_WIN
#include <QImageReader>
#else
#include <QSvgRenderer>
#endif
#include <QTest>

namespace {

// The expected colours are written out here, so a change of palette in the painter has to be
// repeated in these constants.
const QColor FELT(QStringLiteral("#CCE03A"));
const QColor SEAM(QStringLiteral("#F7FBE4"));
const QColor OUTLINE(QStringLiteral("#8FA728"));
const QColor BADGE(QStringLiteral("#E94560"));

// Compares each channel by itself and ignores alpha, so callers check opacity where it matters.
// With the default tolerance, a red of 204 matches 196 to 212.
bool close_to(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Demanding full opacity leaves out rim pixels that are only partly covered.
int count_opaque_close_to(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() == 255 && close_to(c, colour, 4))
                ++n;
    return n;
}

// Uniting with a null rectangle yields the other one, so the box grows from the first match.
// Without a match it stays null.
QRect box_of(const QImage &image, const QColor &colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() == 255 && close_to(c, colour, 4))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Brings images from QImage and QPixmap into one unpremultiplied format, so that == compares their
// pixels on equal terms.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestTray final : public QObject
{
    Q_OBJECT

private slots:
    void ball_is_drawn();
    void badge_only_for_live_matches_data();
    void badge_only_for_live_matches();
    void badge_digit_is_capped_at_nine();
    void small_badge_count_reads_data();
    void small_badge_count_reads();
    void app_icon_is_the_plain_ball();
    void desktop_icon_is_the_painted_ball_data();
    void desktop_icon_is_the_painted_ball();
};

void TestTray::ball_is_drawn()
{
    const QImage image = argb(tray_image(0));
    QCOMPARE(image.size(), QSize(32, 32));
    // Transparent outside the ball, felt inside.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(31, 31).alpha(), 0);
    QCOMPARE(image.pixelColor(16, 16), FELT);
    // A lower bound only: the canvas has 1024 pixels, and seams and outline take their share of
    // the ball.
    QVERIFY(count_opaque_close_to(image, FELT) > 300);
    // The seams cover the outline at the top and bottom, not at the sides.
    QVERIFY2(close_to(image.pixelColor(16, 2), SEAM), qPrintable(image.pixelColor(16, 2).name()));
    QVERIFY2(close_to(image.pixelColor(16, 29), SEAM), qPrintable(image.pixelColor(16, 29).name()));
    QVERIFY2(close_to(image.pixelColor(2, 16), OUTLINE, 24), qPrintable(image.pixelColor(2, 16).name()));
    QVERIFY2(close_to(image.pixelColor(29, 16), OUTLINE, 24), qPrintable(image.pixelColor(29, 16).name()));
}

void TestTray::badge_only_for_live_matches_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("badge");
    QTest::newRow("none") << 0 << false;
    // Negative counts are treated like zero.
    QTest::newRow("negative") << -2 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("nine") << 9 << true;
    QTest::newRow("many") << 57 << true;
}

void TestTray::badge_only_for_live_matches()
{
    QFETCH(int, count);
    QFETCH(bool, badge);
    const QImage image = argb(tray_image(count));
    const int red = count_opaque_close_to(image, BADGE);
    if (!badge) {
        QCOMPARE(red, 0);
        // Not just no red: the whole picture must equal the one for zero.
        QCOMPARE(image, argb(tray_image(0)));
        return;
    }
    // A filled 14 px circle, less the digit.
    QVERIFY2(red > 80, qPrintable(QString::number(red)));
    // Column 25 is the middle of the badge (18 + 7), just below its top edge and above the digit.
    QVERIFY(close_to(image.pixelColor(25, 1), BADGE));
    // The circle (18, 0, 14, 14) in the top right corner; its rim pixels are
    // only partly covered.
    const QRect box = box_of(image, BADGE);
    // QRect's right() and bottom() are inclusive, so the full circle spans 18 to 31 across and 0
    // to 13 down. Each side may fall short by one pixel.
    QVERIFY2(box.left() >= 18 && box.left() <= 19 && box.top() <= 1 && box.right() >= 30 && box.right() <= 31
                 && box.bottom() >= 12 && box.bottom() <= 13,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    QVERIFY(count_opaque_close_to(image, Qt::white) > 3);
    // The badge's corner of the canvas is no longer transparent felt.
    QVERIFY(image.pixelColor(25, 1) != argb(tray_image(0)).pixelColor(25, 1));
}

void TestTray::badge_digit_is_capped_at_nine()
{
    const QImage nine = argb(tray_image(9));
    QCOMPARE(argb(tray_image(10)), nine);
    QCOMPARE(argb(tray_image(250)), nine);
    // Without these two checks, a badge that drew the same digit for every count would pass.
    QVERIFY(argb(tray_image(1)) != nine);
    QVERIFY(argb(tray_image(1)) != argb(tray_image(2)));
}

// At 16 px, the tray's size on a Windows screen at 100 %, the count stays
// legible: white digit pixels inside a badge large enough to hold them,
// on the ball.
void TestTray::small_badge_count_reads_data()
{
    QTest::addColumn<int>("count");
    for (int count : {1, 4, 8, 9})
        QTest::addRow("%d", count) << count;
}

void TestTray::small_badge_count_reads()
{
    QFETCH(int, count);
    const QImage image = argb(tray_icon(count).pixmap(16, 16).toImage());
    QCOMPARE(image.size(), QSize(16, 16));
    // The 32-pixel drawing shrunk to 16 keeps no pixel of its digit white.
    QVERIFY2(count_opaque_close_to(image, BADGE) >= 15, qPrintable(QString::number(count_opaque_close_to(image, BADGE))));
    const int white = count_opaque_close_to(image, Qt::white);
    QVERIFY2(white >= 4, qPrintable(QString::number(white)));
    QVERIFY(image != argb(tray_icon(0).pixmap(16, 16).toImage()));
    // Each count its own picture.
    if (count > 1)
        QVERIFY(image != argb(tray_icon(count - 1).pixmap(16, 16).toImage()));
}

void TestTray::app_icon_is_the_plain_ball()
{
    const QIcon icon = app_icon();
    QVERIFY(!icon.isNull());
    // Equality is exact, so an icon rescaled from another size would fail.
    QCOMPARE(argb(icon.pixmap(32, 32).toImage()), argb(tray_image(0)));
    QCOMPARE(argb(tray_icon(0).pixmap(32, 32).toImage()), argb(tray_image(0)));
    QCOMPARE(argb(tray_icon(4).pixmap(32, 32).toImage()), argb(tray_image(4)));
}

void TestTray::desktop_icon_is_the_painted_ball_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("tray size") << 32;
    QTest::newRow("menu size") << 256;
}

// The scalable icon that the desktop's menus show is a file of its own, and
// the Windows program's icon is rendered from it at build time: it must stay
// the picture that the program paints.
void TestTray::desktop_icon_is_the_painted_ball()
{
    QFETCH(int, side);
    const QImage painted = argb(app_icon_image(side));
    QCOMPARE(painted.size(), QSize(side, side));
    if (side == 32)
        QCOMPARE(painted, argb(tray_image(0)));

#ifdef Q_OS_WIN
    QImageReader reader(QStringLiteral(CORVANE_APP_ICO), "ico");
    QImage drawn;
    for (int i = 0; i < reader.imageCount() && drawn.size() != QSize(side, side); ++i) {
        QVERIFY(reader.jumpToImage(i));
        drawn = reader.read();
    }
    QCOMPARE(drawn.size(), QSize(side, side));
#else
    QSvgRenderer svg(QStringLiteral(CORVANE_DESKTOP_DIR "/corvane.svg"));
    QVERIFY(svg.isValid());
    QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
#endif
    drawn = argb(drawn);

    // Edges may be smoothed a little differently; colours and shapes not.
    int differing = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QColor a = painted.pixelColor(x, y);
            const QColor b = drawn.pixelColor(x, y);
            if (std::abs(a.alpha() - b.alpha()) > 64 || (a.alpha() == 255 && b.alpha() == 255 && !close_to(a, b, 4)))
                ++differing;
        }
    }
    QVERIFY2(differing <= side * side / 100, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(side * side)));
}

QTEST_MAIN(TestTray)
#include "test_tray.moc"
