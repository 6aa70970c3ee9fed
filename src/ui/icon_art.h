#pragma once

#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

// One icon file's drawing in one tint, ready to paint at any size. Where the
// program has Qt Svg, the file is the SVG document <stem>.svg, tinted by
// replacing "currentColor" in its text; in the Windows program, which has no
// SVG renderer, it is the mask sheet <stem>.png that the build rendered from
// that document (ui/icon_masks.h), tinted square by square.
class IconArt final
{
public:
    // The art in the folder, or nothing when the file is missing, cannot be
    // read or is not of its form (an SVG file that is not UTF-8 text, a
    // mask sheet that does not decode to the sheet's size). An SVG document
    // that Qt cannot parse is art that paints nothing.
    static std::optional<IconArt> load(const QString &folder, const QString &stem, const QString &color);
    // The file that holds the stem's art.
    static QString file_name(const QString &stem);

    // Paints the whole drawing scaled to fill target, in the painter's
    // coordinates.
    void paint(QPainter &painter, const QRectF &target) const;

    struct Data;

private:
    explicit IconArt(std::shared_ptr<const Data> data)
        : m_data(std::move(data))
    {
    }

    std::shared_ptr<const Data> m_data;
};
