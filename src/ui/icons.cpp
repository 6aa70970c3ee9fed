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

// The icon with the red count badge at its top right, side logical pixels.
QPixmap render_badge(const IconArt &art, int side, int count, qreal ratio)
{
    // Icon and circle are drawn at twice the final size, then scaled down
    // smoothly; coordinates below are on that canvas of c x c.
    const double c = 2.0 * side;
    const int canvas_pixels = static_cast<int>(std::ceil(c * ratio));
    QImage canvas(canvas_pixels, canvas_pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(canvas_pixels / c, canvas_pixels / c);

    art.paint(painter, QRectF(0.0, 0.15 * c, 0.8 * c, 0.8 * c));

    // The badge overhangs the canvas by 0.3 r at the top and the right.
    const double r = 0.28 * c;
    const QRectF badge(c - 1.7 * r, -0.3 * r, 2.0 * r, 2.0 * r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(BADGE_COLOR));
    painter.drawEllipse(badge);
    painter.end();

    const int pixels = static_cast<int>(std::ceil(side * ratio));
    QImage image = canvas.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // The count is drawn at the final size, where its few pixels stay white
    // (shrunk from the canvas it was a pink smudge), most of the circle's
    // height high, smaller for "9+", in a box snapped to whole pixels.
    const double scale = pixels / c;
    const QRect label_box(static_cast<int>(std::lround(badge.x() * scale)),
                          static_cast<int>(std::lround(badge.y() * scale)),
                          static_cast<int>(std::lround(badge.width() * scale)),
                          static_cast<int>(std::lround(badge.height() * scale)));
    const double radius = r * scale;
    const QString label = count < 10 ? QString::number(count) : QStringLiteral("9+");
    QFont font(QStringLiteral("Segoe UI"));
    font.setBold(true);
    int pixel_size = std::max(1, static_cast<int>(std::lround(1.7 * radius)));
    font.setPixelSize(pixel_size);
    while (pixel_size > 1 && QFontMetricsF(font).horizontalAdvance(label) > 2.3 * radius)
        font.setPixelSize(--pixel_size);
    QPainter text(&image);
    text.setRenderHint(QPainter::TextAntialiasing);
    text.setFont(font);
    text.setPen(QColor(QStringLiteral("#FFFFFF")));
    text.drawText(label_box, Qt::AlignCenter, label);
    text.end();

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
