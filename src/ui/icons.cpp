#include "ui/icons.h"

#include "core/assets.h"
#include "ui/icon_art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace {

// Alias -> Bootstrap Icons file stem. Any other name is a stem itself.
const QHash<QString, QString> &names()
{
    static const QHash<QString, QString> NAMES = {
        {QStringLiteral("bell"), QStringLiteral("bell")},
        {QStringLiteral("bell_fill"), QStringLiteral("bell-fill")},
        {QStringLiteral("star"), QStringLiteral("star")},
        {QStringLiteral("star_fill"), QStringLiteral("star-fill")},
        {QStringLiteral("settings"), QStringLiteral("gear-wide-connected")},
        {QStringLiteral("theme_light"), QStringLiteral("sun")},
        {QStringLiteral("theme_dark"), QStringLiteral("moon-stars")},
        {QStringLiteral("minimize"), QStringLiteral("dash-lg")},
        {QStringLiteral("expand"), QStringLiteral("arrows-angle-expand")},
        {QStringLiteral("close"), QStringLiteral("x-lg")},
        {QStringLiteral("refresh"), QStringLiteral("arrow-counterclockwise")},
        {QStringLiteral("today"), QStringLiteral("calendar3")},
        {QStringLiteral("ev_started"), QStringLiteral("play-fill")},
        {QStringLiteral("ev_set"), QStringLiteral("flag-fill")},
        {QStringLiteral("ev_ended"), QStringLiteral("trophy-fill")},
        {QStringLiteral("ev_postponed"), QStringLiteral("pause-fill")},
        {QStringLiteral("ev_resumed"), QStringLiteral("play-fill")},
        {QStringLiteral("ev_break"), QStringLiteral("lightning-charge-fill")},
        {QStringLiteral("delete"), QStringLiteral("trash3")},
    };
    return NAMES;
}

using IconKey = std::tuple<QString, QString, int>;           // stem, colour, size
using BadgeKey = std::tuple<QString, QString, int, int>;     // ... and count (at most 99)

// Never evicted: one entry per distinct key for the life of the process.
std::map<IconKey, QIcon> CACHE;
std::map<BadgeKey, QIcon> BADGE_CACHE;

QString ICONS_DIR_OVERRIDE;

const QString BADGE_COLOR = QStringLiteral("#E94560");
constexpr int MAX_BADGE_COUNT = 99;

QString stem_of(const QString &name)
{
    return names().value(name, name);
}

// The drawing in a square of side logical pixels.
QPixmap render_icon(const IconArt &art, int side, qreal ratio)
{
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    art.paint(painter, QRectF(0, 0, side, side));
    painter.end();
    return pixmap;
}

// The icon with the red count badge at its top right, on a square of
// badge_icon_size(side): the icon lies where a side-pixel icon centred on
// that square would, so the picture does not move when the badge comes. The
// badge, a disc of nearly half the square (a pill for "9+"), overhangs the
// icon's top right corner, parted from it by a ring cut out of the icon, with
// the count in white at the final pixel size: at the header's 15 px the disc
// is 10 px across and the digit 7 px high, where a disc drawn inside the
// icon's own square (8 px) left the digit a smudge on the red bell.
QPixmap render_badge(const IconArt &art, int side, int count, qreal ratio)
{
    const int canvas = badge_icon_size(side).width();
    const int pixels = static_cast<int>(std::ceil(canvas * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);

    // Whole pixels, as the style centres an icon in the larger square.
    const double offset = (canvas - side) / 2;
    art.paint(painter, QRectF(offset, offset, side, side));

    // The count at most of the disc's height; a disc for one digit, a pill
    // as wide as "9+" needs, both against the square's right edge.
    const double r = canvas / 4.4;
    const QString label = count < 10 ? QString::number(count) : QStringLiteral("9+");
    QFont font(QStringLiteral("Segoe UI"));
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(1.7 * r * ratio))));
    const double text_width = QFontMetricsF(font).horizontalAdvance(label) / ratio;
    const double width = std::min(static_cast<double>(canvas), std::max(2 * r, text_width + 0.8 * r));
    const QRectF badge(canvas - width, 0, width, 2 * r);
    const double gap = std::max(1.0, side / 15.0);
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(badge.adjusted(-gap, -gap, gap, gap), r + gap, r + gap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(QColor(BADGE_COLOR));
    painter.drawRoundedRect(badge, r, r);

    // The count is drawn in device pixels, its box snapped to them.
    painter.resetTransform();
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    const QRectF box(badge.x() * ratio, badge.y() * ratio, badge.width() * ratio, badge.height() * ratio);
    painter.drawText(box.toAlignedRect(), Qt::AlignCenter, label);
    painter.end();

    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

qreal screen_pixel_ratio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QIcon icon_for_screens(const std::function<QPixmap(qreal ratio)> &render)
{
    QIcon result(render(1.0));
    const qreal ratio = screen_pixel_ratio();
    if (ratio > 1.0)
        result.addPixmap(render(ratio));
    return result;
}

QString icons_dir()
{
    if (!ICONS_DIR_OVERRIDE.isEmpty())
        return ICONS_DIR_OVERRIDE;
    return assets_dir() + QStringLiteral("/icons");
}

void set_icons_dir(const QString &dir)
{
    ICONS_DIR_OVERRIDE = dir;
}

QSize icon_size(int px)
{
    return {px, px};
}

QSize badge_icon_size(int px)
{
    // The header's 15 px icons stand in 22 px of button.
    const int grown = static_cast<int>(std::lround(px * 22.0 / 15.0));
    return {grown, grown};
}

QIcon icon(const QString &name, const QString &color, int size)
{
    const QString stem = stem_of(name);
    const IconKey key{stem, color, size};
    if (const auto it = CACHE.find(key); it != CACHE.end())
        return it->second;

    const std::optional<IconArt> art = IconArt::load(icons_dir(), stem, color);
    if (!art)
        return {};

    const QIcon result = icon_for_screens([&](qreal ratio) { return render_icon(*art, size, ratio); });
    CACHE.emplace(key, result);
    return result;
}

QIcon icon_with_badge(const QString &name, int count, const QString &color, int size)
{
    if (count <= 0)
        return icon(name, color, size);

    const QString stem = stem_of(name);
    const int capped = std::min(count, MAX_BADGE_COUNT);
    const BadgeKey key{stem, color, size, capped};
    if (const auto it = BADGE_CACHE.find(key); it != BADGE_CACHE.end())
        return it->second;

    const std::optional<IconArt> art = IconArt::load(icons_dir(), stem, color);
    if (!art)
        return {};

    const QIcon result = icon_for_screens([&](qreal ratio) { return render_badge(*art, size, capped, ratio); });
    BADGE_CACHE.emplace(key, result);
    return result;
}
