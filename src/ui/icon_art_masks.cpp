// Icon art from the mask sheets that the build renders (ui/icon_masks.h):
// the Windows program has no SVG renderer.
#include "ui/icon_art.h"

#include "ui/icon_masks.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

struct IconArt::Data
{
    QImage sheet; // Format_Grayscale8, SHEET_WIDTH x SHEET_HEIGHT
    QColor color;
};

namespace {

// The square of the given side in the colour, its alpha the coverage.
QImage tinted_square(const QImage &sheet, int side, const QColor &color)
{
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    const int left = icon_masks::left_of(side);
    const int alpha = color.alpha();
    for (int y = 0; y < side; ++y) {
        const uchar *coverage = sheet.constScanLine(y) + left;
        auto *out = reinterpret_cast<QRgb *>(square.scanLine(y));
        for (int x = 0; x < side; ++x)
            out[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), coverage[x] * alpha / 255));
    }
    return square;
}

} // namespace

QString IconArt::file_name(const QString &stem)
{
    return stem + QStringLiteral(".png");
}

std::optional<IconArt> IconArt::load(const QString &folder, const QString &stem, const QString &color)
{
    QFile file(folder + QLatin1Char('/') + file_name(stem));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A sheet is a few kilobytes; anything far larger is not one.
    constexpr qint64 MAX_SHEET_BYTES = 1 << 20;
    const QByteArray bytes = file.read(MAX_SHEET_BYTES + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MAX_SHEET_BYTES)
        return std::nullopt;
    QImage sheet;
    if (!sheet.loadFromData(bytes, "PNG") || sheet.width() != icon_masks::SHEET_WIDTH
        || sheet.height() != icon_masks::SHEET_HEIGHT)
        return std::nullopt;
    return IconArt(std::make_shared<const Data>(
        Data{sheet.convertToFormat(QImage::Format_Grayscale8), QColor::fromString(color)}));
}

void IconArt::paint(QPainter &painter, const QRectF &target) const
{
    // The square rendered for the pixels the target covers, so that at
    // 100 % to 200 % nothing is scaled; beyond the sheet's sides the nearest
    // square is scaled smoothly.
    const QRectF pixels = painter.deviceTransform().mapRect(target);
    const int side = std::clamp(static_cast<int>(std::lround(std::max(pixels.width(), pixels.height()))),
                                icon_masks::SMALLEST_PX, icon_masks::LARGEST_PX);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, tinted_square(m_data->sheet, side, m_data->color));
    painter.restore();
}
