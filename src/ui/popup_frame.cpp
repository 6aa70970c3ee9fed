#include "ui/popup_frame.h"

#include "ui/popup_geometry.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using popup_geometry::SHADOW;

namespace {

constexpr int CORNER_RADIUS = 12;

// A rounded rectangle near one of its corners is drawn as one of this size
// on a side that shares the corner's two edges: well past the corner's
// square, so that no other corner or edge of it reaches in there.
constexpr double NEAR_CORNER_SPAN = 4.0 * (SHADOW + CORNER_RADIUS);

// The rectangle of a rounded shape to draw: the whole of it, or for what
// lies at one corner, the part near that corner. In the corner's square the
// two have the same edges and the same arc, so the same pixels, and the
// raster engine fills a small shape instead of one the size of the window.
QRectF near_corner(const QRectF &rect, std::optional<Qt::Corner> corner)
{
    if (!corner)
        return rect;
    const double w = std::min(rect.width(), NEAR_CORNER_SPAN);
    const double h = std::min(rect.height(), NEAR_CORNER_SPAN);
    switch (*corner) {
    case Qt::TopLeftCorner:
        return QRectF(rect.left(), rect.top(), w, h);
    case Qt::TopRightCorner:
        return QRectF(rect.right() - w, rect.top(), w, h);
    case Qt::BottomLeftCorner:
        return QRectF(rect.left(), rect.bottom() - h, w, h);
    case Qt::BottomRightCorner:
        return QRectF(rect.right() - w, rect.bottom() - h, w, h);
    }
    return rect;
}

// The shadow's layers, then the content's background with its corners
// (square on a docked edge), within the painter's clip.
void paint_shapes(QPainter &painter, const QRectF &outer, const QColor &background,
                  const std::optional<QString> &docked_edge, std::optional<Qt::Corner> corner)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    for (int d = SHADOW; d >= 1; --d) {
        const double t = 1.0 - (d - 1) / 8.0;
        const int alpha = static_cast<int>(std::floor(22.0 * std::pow(t, 2.2)));
        const double inset = SHADOW - d;
        const double radius = 12.0 + 0.4 * d;
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawRoundedRect(near_corner(outer.adjusted(inset, inset, -inset, -inset), corner), radius, radius);
    }

    const QRectF content = outer.adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
    painter.setBrush(background);
    painter.drawRoundedRect(near_corner(content, corner), CORNER_RADIUS, CORNER_RADIUS);

    if (docked_edge) {
        const double side = 12;
        if (*docked_edge == QLatin1String("top")) {
            painter.fillRect(QRectF(content.left(), content.top(), side, side), background);
            painter.fillRect(QRectF(content.right() - side, content.top(), side, side), background);
        } else if (*docked_edge == QLatin1String("side")) {
            painter.fillRect(QRectF(content.right() - side, content.top(), side, side), background);
            painter.fillRect(QRectF(content.right() - side, content.bottom() - side, side, side), background);
        }
    }
}

} // namespace

void paint_popup_frame(QWidget &window, const QRegion &dirty, const QColor &background,
                       const std::optional<QString> &docked_edge)
{
    // Inside the content and away from its rounded corners every pixel is
    // the plain background: that part of the dirty region is filled. The
    // repaints of the small animated widgets lie there, and most of a
    // repaint of the list. A repaint that reaches no further than the
    // content's corner squares has each square painted from the shapes near
    // that corner; one that reaches the shadow's margin has all the shapes
    // painted.
    const QRect content_px = window.rect().adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
    const QRect across = content_px.adjusted(0, CORNER_RADIUS, 0, -CORNER_RADIUS);
    const QRect down = content_px.adjusted(CORNER_RADIUS, 0, -CORNER_RADIUS, 0);
    const QRegion plain = dirty & (QRegion(across) | QRegion(down));
    const QRegion rest = dirty - plain;
    QPainter painter(&window);
    for (const QRect &r : plain)
        painter.fillRect(r, background);
    if (rest.isEmpty())
        return;

    const QRectF outer = window.rect();
    if (!content_px.contains(rest.boundingRect())) {
        painter.setClipRegion(rest);
        paint_shapes(painter, outer, background, docked_edge, std::nullopt);
        return;
    }
    const QSize square(CORNER_RADIUS, CORNER_RADIUS);
    const int right = content_px.right() - CORNER_RADIUS + 1;
    const int bottom = content_px.bottom() - CORNER_RADIUS + 1;
    const std::array<std::pair<Qt::Corner, QRect>, 4> corners = {{
        {Qt::TopLeftCorner, QRect(QPoint(content_px.left(), content_px.top()), square)},
        {Qt::TopRightCorner, QRect(QPoint(right, content_px.top()), square)},
        {Qt::BottomLeftCorner, QRect(QPoint(content_px.left(), bottom), square)},
        {Qt::BottomRightCorner, QRect(QPoint(right, bottom), square)},
    }};
    for (const auto &[corner, area] : corners) {
        const QRegion part = rest & area;
        if (part.isEmpty())
            continue;
        painter.setClipRegion(part);
        paint_shapes(painter, outer, background, docked_edge, corner);
    }
}
