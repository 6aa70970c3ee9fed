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

#include <cmath>
#include <tuple>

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
    const QImage nine = image_of(icon_with_badge(bell, 9), 22);
    const QImage ten = image_of(icon_with_badge(bell, 10), 22);
    QVERIFY(image_of(one, 22) != image_of(icon_with_badge(bell, 2), 22));
    QVERIFY(nine != ten);
    QCOMPARE(image_of(icon_with_badge(bell, 42), 22), ten);
    QCOMPARE(image_of(icon_with_badge(bell, 250), 22), ten);
    QCOMPARE(image_of(icon_with_badge(bell, 20, QStringLiteral("#8892A4"), 15), 22), ten);
}

void TestIcons::badge_draws_red_circle_and_label()
{
    // At 30 px: a square of 44, the icon in (7, 7, 30, 30) where a 30 px
    // icon centred on it would stand, the disc of radius 10 at (34, 10)
    // over the icon's top right, a ring of 2 px cut out of the icon around
    // it.
    const QColor grey(QStringLiteral("#8892A4"));
    const QColor red(QStringLiteral("#E94560"));
    QCOMPARE(badge_icon_size(30), QSize(44, 44));
    const QImage image = image_of(icon_with_badge(QStringLiteral("bell"), 3, grey.name(), 30), 44);
    QCOMPARE(image.size(), QSize(44, 44));

    QVERIFY(count_close_to(image, red) > 150);
    const QRect badge = box_of(image, red);
    QVERIFY2(std::abs(badge.left() - 24) <= 1 && badge.top() <= 1 && badge.right() >= 42 && std::abs(badge.bottom() - 19) <= 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(badge.x()).arg(badge.y()).arg(badge.width()).arg(badge.height())));
    QVERIFY(count_close_to(image, Qt::white) > 10);

    const QRect bell = box_of(image, grey);
    QVERIFY(!bell.isEmpty());
    QVERIFY2(bell.top() >= 7 && bell.bottom() <= 36 && bell.left() >= 7 && bell.right() <= 36,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(bell.x()).arg(bell.y()).arg(bell.width()).arg(bell.height())));
    // The ring parts the disc from the icon (below it and left of it):
    // nothing of either on it.
    for (int angle = 90; angle <= 220; angle += 10) {
        const double radians = angle * M_PI / 180.0;
        const QPoint on_ring(static_cast<int>(std::floor(34 + 11 * std::cos(radians))),
                             static_cast<int>(std::floor(10 + 11 * std::sin(radians))));
        QVERIFY2(image.pixelColor(on_ring).alpha() < 100, qPrintable(QStringLiteral("%1 degrees").arg(angle)));
    }
    // Nothing at all left of the icon nor below it.
    for (int i = 0; i < 44; ++i) {
        for (const int edge : {0, 5, 38, 43}) {
            if (edge < 7)
                QCOMPARE(image.pixelColor(edge, i).alpha(), 0);
            else
                QCOMPARE(image.pixelColor(i, edge).alpha(), 0);
        }
    }

    // Where the badge does not reach, the icon is the very icon shown alone
    // on that square: it does not move when the badge comes.
    const QImage plain = image_of(icon(QStringLiteral("bell"), grey.name(), 30), 30);
    QCOMPARE(count_close_to(plain, red), 0);
    QVERIFY(box_of(plain, grey).height() > 25);
    for (int y = 22; y < 37; ++y) {
        for (int x = 7; x < 22; ++x)
            QCOMPARE(image.pixel(x, y), plain.pixel(x - 7, y - 7));
    }
}

void TestIcons::badge_count_is_legible_data()
{
    QTest::addColumn<int>("count");
    for (int count = 1; count <= 10; ++count)
        QTest::addRow("%d", count) << count;
}

void TestIcons::badge_count_is_legible()
{
    // At the header's 15 px the count is a glyph of near white pixels on the
    // red disc, most of the disc's height high, drawn at the final size (a
    // glyph shrunk from a larger drawing is a pink smudge), and each count
    // has a glyph of its own.
    QFETCH(int, count);
    const QColor red(QStringLiteral("#E94560"));
    const auto glyph_of = [&red](int n) {
        const QImage image =
            image_of(icon_with_badge(QStringLiteral("bell_fill"), n, red.name()), badge_icon_size(15).width());
        QImage mask(image.size(), QImage::Format_Mono);
        mask.fill(0);
        QRect box;
        int light = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 255 && std::min(c.green(), c.blue()) >= 200) {
                    box |= QRect(x, y, 1, 1);
                    mask.setPixel(x, y, 1);
                    ++light;
                }
            }
        }
        return std::tuple(mask, box, light);
    };
    const auto [mask, glyph, light] = glyph_of(count);
    QVERIFY2(light >= 10, qPrintable(QString::number(light)));
    QVERIFY2(glyph.height() >= 6, qPrintable(QString::number(glyph.height())));
    // On the badge at the top right: a digit on the disc clear of the
    // bell, "9+" on a pill over the bell's top.
    QVERIFY2(glyph.left() >= (count < 10 ? 12 : 6) && glyph.right() <= 21 && glyph.bottom() <= 10,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(glyph.x()).arg(glyph.y()).arg(glyph.width()).arg(glyph.height())));
    for (int other = 1; other <= 10; ++other) {
        if (other != count)
            QVERIFY2(std::get<0>(glyph_of(other)) != mask, qPrintable(QStringLiteral("same as %1").arg(other)));
    }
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
