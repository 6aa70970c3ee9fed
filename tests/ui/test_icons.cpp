#include "ui/icons.h"

#include "core/assets.h"
#include "ui/icon_art.h"
#ifdef CORVANE_ICON_MASKS
#include "ui/icon_masks.h"
#endif

#include "temp_home.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage image_of(const QIcon &icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Colours of the pixels that are (nearly) opaque.
QList<QColor> opaque_colours(const QImage &image)
{
    QList<QColor> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() >= 250)
                colours.append(c);
    return colours;
}

bool close_to(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

int count_close_to(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (const QColor &c : opaque_colours(image))
        n += close_to(c, colour) ? 1 : 0;
    return n;
}

// Bounding box of the opaque pixels of one colour.
QRect box_of(const QImage &image, const QColor &colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() >= 250 && close_to(c, colour))
                box |= QRect(x, y, 1, 1);
    return box;
}

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The art of a stem in the icon set that the build puts beside the tests.
QString bundled_file(const QString &stem)
{
    return assets_dir() + QStringLiteral("/icons/") + IconArt::file_name(stem);
}

// Points the loader at a temporary icon folder while it lives.
class TempIconsDir final
{
public:
    TempIconsDir() { set_icons_dir(m_dir.path()); }
    ~TempIconsDir() { set_icons_dir(QString()); }
    Q_DISABLE_COPY_MOVE(TempIconsDir)
    QString file(const QString &stem) const { return m_dir.filePath(IconArt::file_name(stem)); }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestIcons final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void alias_and_stem_share_one_entry_data();
    void alias_and_stem_share_one_entry();
    void colours_and_sizes_are_distinct_icons();
    void tint_reaches_the_pixels();
    void fixed_colours_are_kept();
    void masks_are_drawn_unscaled_data();
    void masks_are_drawn_unscaled();
    void badge_counts();
    void badge_draws_red_circle_and_label();
    void badge_count_is_legible_data();
    void badge_count_is_legible();
    void missing_names_are_null_every_time();
    void unreadable_or_non_utf8_files_count_as_missing();
    void unparseable_svg_gives_a_transparent_icon();
    void mask_sheets_of_another_form_count_as_missing_data();
    void mask_sheets_of_another_form_count_as_missing();
    void icon_size_is_square();
};

void TestIcons::initTestCase()
{
    // The build puts the icon set beside the test executables.
    QVERIFY2(QFile::exists(bundled_file(QStringLiteral("bell"))), qPrintable(icons_dir()));
}

void TestIcons::alias_and_stem_share_one_entry_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("stem");
    QTest::newRow("bell_fill") << QStringLiteral("bell_fill") << QStringLiteral("bell-fill");
    QTest::newRow("theme_light") << QStringLiteral("theme_light") << QStringLiteral("sun");
    QTest::newRow("ev_started/ev_resumed") << QStringLiteral("ev_started") << QStringLiteral("play-fill");
    QTest::newRow("ev_resumed") << QStringLiteral("ev_resumed") << QStringLiteral("play-fill");
}

void TestIcons::alias_and_stem_share_one_entry()
{
    QFETCH(QString, alias);
    QFETCH(QString, stem);
    const QIcon by_alias = icon(alias, QStringLiteral("#123456"), 15);
    QVERIFY(!by_alias.isNull());
    QCOMPARE(icon(stem, QStringLiteral("#123456"), 15).cacheKey(), by_alias.cacheKey());
    QCOMPARE(icon(alias, QStringLiteral("#123456"), 15).cacheKey(), by_alias.cacheKey());
}

void TestIcons::colours_and_sizes_are_distinct_icons()
{
    const QIcon grey = icon(QStringLiteral("star"));
    const QIcon red = icon(QStringLiteral("star"), QStringLiteral("#E94560"));
    const QIcon big = icon(QStringLiteral("star"), QStringLiteral("#8892A4"), 24);
    QVERIFY(grey.cacheKey() != red.cacheKey());
    QVERIFY(grey.cacheKey() != big.cacheKey());
    QVERIFY(image_of(grey, 15) != image_of(red, 15));
    // Each one is rendered once: later calls hand back the same icon.
    QCOMPARE(icon(QStringLiteral("star"), QStringLiteral("#E94560")).cacheKey(), red.cacheKey());
    QCOMPARE(icon(QStringLiteral("star"), QStringLiteral("#8892A4"), 24).cacheKey(), big.cacheKey());
    QCOMPARE(big.availableSizes(), QList<QSize>{QSize(24, 24)});
}

void TestIcons::tint_reaches_the_pixels()
{
    const QColor tint(QStringLiteral("#E94560"));
    // The filled square icon has plenty of fully covered pixels.
    const QImage image = image_of(icon(QStringLiteral("ev_postponed"), tint.name(), 32), 32);
    const QList<QColor> colours = opaque_colours(image);
    QVERIFY(colours.size() > 50);
    for (const QColor &c : colours)
        QVERIFY2(close_to(c, tint), qPrintable(c.name()));
}

void TestIcons::fixed_colours_are_kept()
{
#ifdef CORVANE_ICON_MASKS
    QSKIP("a mask sheet holds coverage alone: every icon comes out in the tint");
#endif
    TempIconsDir dir;
    QFile::copy(test_data_dir() + QStringLiteral("/fixed_colours.svg"), dir.file(QStringLiteral("fixed-colours")));
    const QImage image = image_of(icon(QStringLiteral("fixed-colours"), QStringLiteral("#E94560"), 16), 16);
    QVERIFY(close_to(image.pixelColor(8, 2), QColor(0, 255, 0)));
    QVERIFY(close_to(image.pixelColor(8, 13), QColor(0, 0, 255)));
    QCOMPARE(count_close_to(image, QColor(QStringLiteral("#E94560"))), 0);
}

void TestIcons::masks_are_drawn_unscaled_data()
{
    QTest::addColumn<int>("side");
    for (const int side : {12, 15, 24, 48})
        QTest::addRow("%d px", side) << side;
}

void TestIcons::masks_are_drawn_unscaled()
{
#ifndef CORVANE_ICON_MASKS
    QSKIP("the icons are SVG documents here");
#else
    // Every pixel's alpha is the coverage of the sheet's square of that
    // side: the one rendered for it, not a neighbour scaled.
    QFETCH(int, side);
    QImage sheet(icons_dir() + QLatin1Char('/') + IconArt::file_name(QStringLiteral("bell")));
    QCOMPARE(sheet.size(), QSize(icon_masks::SHEET_WIDTH, icon_masks::SHEET_HEIGHT));
    sheet = sheet.convertToFormat(QImage::Format_Grayscale8);
    const QImage image = image_of(icon(QStringLiteral("bell"), QStringLiteral("#E94560"), side), side);
    QCOMPARE(image.size(), QSize(side, side));
    int covered = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int coverage = sheet.constScanLine(y)[icon_masks::left_of(side) + x];
            QVERIFY2(std::abs(image.pixelColor(x, y).alpha() - coverage) <= 1,
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            covered += coverage > 0 ? 1 : 0;
        }
    }
    QVERIFY(covered > side);
    // Nothing of the next square leaks in at the right edge.
    QCOMPARE(image.pixelColor(side - 1, 0).alpha(), 0);
#endif
}

void TestIcons::badge_counts()
{
    const QString bell = QStringLiteral("bell");
    const QIcon plain = icon(bell);

    // Nothing to show: exactly the plain icon.
    QCOMPARE(icon_with_badge(bell, 0).cacheKey(), plain.cacheKey());
    QCOMPARE(icon_with_badge(bell, -3).cacheKey(), plain.cacheKey());

    // One entry per capped count, and the alias shares its stem's entries.
    const QIcon one = icon_with_badge(bell, 1);
    QVERIFY(one.cacheKey() != plain.cacheKey());
    QCOMPARE(icon_with_badge(bell, 1).cacheKey(), one.cacheKey());
    QCOMPARE(icon_with_badge(QStringLiteral("bell_fill"), 5).cacheKey(),
             icon_with_badge(QStringLiteral("bell-fill"), 5).cacheKey());
    QCOMPARE(icon_with_badge(bell, 250).cacheKey(), icon_with_badge(bell, 99).cacheKey());
    QVERIFY(icon_with_badge(bell, 42).cacheKey() != icon_with_badge(bell, 43).cacheKey());

    // Digits up to 9, then "9+" for everything above.
    const QImage nine = image_of(icon_with_badge(bell, 9), 15);
    const QImage ten = image_of(icon_with_badge(bell, 10), 15);
    QVERIFY(image_of(one, 15) != image_of(icon_with_badge(bell, 2), 15));
    QVERIFY(nine != ten);
    QCOMPARE(image_of(icon_with_badge(bell, 42), 15), ten);
    QCOMPARE(image_of(icon_with_badge(bell, 250), 15), ten);
    QCOMPARE(image_of(icon_with_badge(bell, 20, QStringLiteral("#8892A4"), 15), 15), ten);
}

void TestIcons::badge_draws_red_circle_and_label()
{
    // At 30 px: canvas 60, r = 16.8, badge square at (31.44, -5.04) with side
    // 33.6, icon in (0, 9, 48, 48); halved: badge from x 15.72 to the right
    // edge and from the top down to y 14.28, icon in (0, 4.5, 24, 24).
    const QColor grey(QStringLiteral("#8892A4"));
    const QColor red(QStringLiteral("#E94560"));
    const QImage image = image_of(icon_with_badge(QStringLiteral("bell"), 3, grey.name(), 30), 30);
    QCOMPARE(image.size(), QSize(30, 30));

    QVERIFY(count_close_to(image, red) > 60);
    const QRect badge = box_of(image, red);
    QVERIFY2(badge.left() >= 16 && badge.left() <= 17, qPrintable(QString::number(badge.left())));
    QCOMPARE(badge.top(), 0);   // overhangs the top ...
    QCOMPARE(badge.right(), 29); // ... and the right edge
    QVERIFY2(badge.bottom() >= 12 && badge.bottom() <= 14, qPrintable(QString::number(badge.bottom())));
    QVERIFY(count_close_to(image, Qt::white) > 3);

    const QRect bell = box_of(image, grey);
    QVERIFY(!bell.isEmpty());
    QVERIFY2(bell.top() >= 4 && bell.bottom() <= 28 && bell.left() >= 0 && bell.right() <= 23,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(bell.x()).arg(bell.y()).arg(bell.width()).arg(bell.height())));
    // Nothing at all left of the badge above the icon, nor below the icon.
    for (int x = 0; x < 15; ++x)
        for (const int y : {0, 1, 2, 3, 29})
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);

    // The plain icon has no badge and fills the whole square.
    const QImage plain = image_of(icon(QStringLiteral("bell"), grey.name(), 30), 30);
    QCOMPARE(count_close_to(plain, red), 0);
    QVERIFY(box_of(plain, grey).height() > 25);
}

void TestIcons::badge_count_is_legible_data()
{
    QTest::addColumn<int>("count");
    for (int count = 1; count <= 10; ++count)
        QTest::addRow("%d", count) << count;
}

void TestIcons::badge_count_is_legible()
{
    // At the header's 15 px the count is a few pixels of near white on the
    // red circle: the glyph is drawn at the final size, not shrunk from a
    // larger drawing into a pink smudge.
    QFETCH(int, count);
    const QColor red(QStringLiteral("#E94560"));
    const QImage image = image_of(icon_with_badge(QStringLiteral("bell_fill"), count, red.name()), 15);
    QRect glyph;
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && std::min(c.green(), c.blue()) >= 200) {
                glyph |= QRect(x, y, 1, 1);
                ++light;
            }
        }
    }
    QVERIFY2(light >= 6, qPrintable(QString::number(light)));
    QVERIFY2(glyph.height() >= 4, qPrintable(QString::number(glyph.height())));
    // On the circle at the top right, clear of the bell.
    QVERIFY2(glyph.left() >= 8 && glyph.bottom() <= 7,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(glyph.x()).arg(glyph.y()).arg(glyph.width()).arg(glyph.height())));
}

void TestIcons::missing_names_are_null_every_time()
{
    TempIconsDir dir;
    const QString stem = QStringLiteral("added-later");
    QVERIFY(icon(stem).isNull());
    QVERIFY(icon(stem).isNull());
    QVERIFY(icon_with_badge(stem, 4).isNull());
    QVERIFY(icon_with_badge(stem, 0).isNull());

    // Nothing was cached: a file that appears later is used.
    QVERIFY(QFile::copy(bundled_file(QStringLiteral("bell")), dir.file(stem)));
    QVERIFY(!icon(stem).isNull());
    QVERIFY(!icon_with_badge(stem, 4).isNull());
}

void TestIcons::unreadable_or_non_utf8_files_count_as_missing()
{
#ifdef CORVANE_ICON_MASKS
    QSKIP("the icons are mask sheets here");
#endif
    TempIconsDir dir;
    QByteArray latin1 = read_file(test_data_dir() + QStringLiteral("/fixed_colours.svg"));
    latin1.replace("<rect", "<!-- \xe9t\xe9 --><rect");
    write_file(dir.file(QStringLiteral("latin1")), latin1);
    QVERIFY(icon(QStringLiteral("latin1")).isNull());
    QVERIFY(icon_with_badge(QStringLiteral("latin1"), 2).isNull());

    // A folder where the file should be cannot be read as one.
    QVERIFY(QDir().mkpath(dir.file(QStringLiteral("folder"))));
    QVERIFY(icon(QStringLiteral("folder")).isNull());
}

void TestIcons::unparseable_svg_gives_a_transparent_icon()
{
#ifdef CORVANE_ICON_MASKS
    QSKIP("the icons are mask sheets here");
#endif
    TempIconsDir dir;
    write_file(dir.file(QStringLiteral("broken")), "<svg xmlns=\"http://www.w3.org/2000/svg\" fill=\"currentColor\"><path d=");
    const QIcon broken = icon(QStringLiteral("broken"), QStringLiteral("#E94560"), 16);
    QVERIFY(!broken.isNull());
    const QImage image = image_of(broken, 16);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);
    // Cached like any other icon, even once the file is gone.
    QVERIFY(QFile::remove(dir.file(QStringLiteral("broken"))));
    QCOMPARE(icon(QStringLiteral("broken"), QStringLiteral("#E94560"), 16).cacheKey(), broken.cacheKey());
}

void TestIcons::mask_sheets_of_another_form_count_as_missing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a PNG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    QTest::newRow("cut short") << read_file(bundled_file(QStringLiteral("bell"))).left(200);
    QImage small(48, 48, QImage::Format_Grayscale8);
    small.fill(255);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    QTest::newRow("a PNG of another size") << png;
}

void TestIcons::mask_sheets_of_another_form_count_as_missing()
{
#ifndef CORVANE_ICON_MASKS
    QSKIP("the icons are SVG documents here");
#else
    QFETCH(QByteArray, bytes);
    TempIconsDir dir;
    write_file(dir.file(QStringLiteral("odd")), bytes);
    QVERIFY(icon(QStringLiteral("odd")).isNull());
    QVERIFY(icon_with_badge(QStringLiteral("odd"), 2).isNull());

    // A folder where the file should be cannot be read as one.
    QVERIFY(QDir().mkpath(dir.file(QStringLiteral("folder"))));
    QVERIFY(icon(QStringLiteral("folder")).isNull());
#endif
}

void TestIcons::icon_size_is_square()
{
    QCOMPARE(icon_size(), QSize(15, 15));
    QCOMPARE(icon_size(12), QSize(12, 12));
}

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
