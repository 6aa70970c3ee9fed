#include "ui/icons.h"

#include "core/assets.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStringDecoder>
#include <QSvgRenderer>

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

// The SVG text with "currentColor" replaced by the tint, or nothing when the
// file is missing, unreadable or not UTF-8 text (all count as missing).
std::optional<QByteArray> tinted_svg(const QString &stem, const QString &color)
{
    QFile file(icons_dir() + QLatin1Char('/') + stem + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    text.replace(QStringLiteral("currentColor"), color, Qt::CaseSensitive);
    return text.toUtf8();
}

} // namespace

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

    const std::optional<QByteArray> svg = tinted_svg(stem, color);
    if (!svg)
        return {};

    QSvgRenderer renderer(*svg);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();

    QIcon result(pixmap);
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

    const std::optional<QByteArray> svg = tinted_svg(stem, color);
    if (!svg)
        return {};

    // Drawn at twice the final size, then scaled down smoothly.
    const int c = 2 * size;
    QPixmap canvas(c, c);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);

    QSvgRenderer renderer(*svg);
    renderer.render(&painter, QRectF(0.0, 0.15 * c, 0.8 * c, 0.8 * c));

    // The badge overhangs the canvas by 0.3 r at the top and the right.
    const double r = 0.28 * c;
    const QRectF badge(c - 1.7 * r, -0.3 * r, 2.0 * r, 2.0 * r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(BADGE_COLOR));
    painter.drawEllipse(badge);

    QFont font(QStringLiteral("Segoe UI"));
    font.setBold(true);
    font.setPointSize(std::max(1, static_cast<int>(std::floor(0.85 * r))));
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    const QString label = count < 10 ? QString::number(count) : QStringLiteral("9+");
    painter.drawText(badge, Qt::AlignCenter, label);
    painter.end();

    QIcon result(canvas.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    BADGE_CACHE.emplace(key, result);
    return result;
}
