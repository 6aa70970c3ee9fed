#include "ui/popup_frame.h"

#include "ui/popup_geometry.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

using popup_geometry::SHADOW;

namespace {

constexpr int CORNER_RADIUS = 12;

} // namespace

void paint_popup_frame(QWidget &window, const QRegion &dirty, const QColor &background,
                       const std::optional<QString> &docked_edge)
{
    // Inside the content and away from its rounded corners every pixel is
    // the plain background. The repaints of the small animated widgets lie
    // there: they need a fill, not the shadow and the rounded shapes.
    const QRect content_px = window.rect().adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
    const QRect across = content_px.adjusted(1, CORNER_RADIUS, -1, -CORNER_RADIUS);
    const QRect down = content_px.adjusted(CORNER_RADIUS, 1, -CORNER_RADIUS, -1);
    if (std::all_of(dirty.begin(), dirty.end(),
                    [&](const QRect &r) { return across.contains(r) || down.contains(r); })) {
        QPainter painter(&window);
        for (const QRect &r : dirty)
            painter.fillRect(r, background);
        return;
    }

    QPainter painter(&window);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QRectF outer = window.rect();
    for (int d = SHADOW; d >= 1; --d) {
        const double t = 1.0 - (d - 1) / 8.0;
        const int alpha = static_cast<int>(std::floor(22.0 * std::pow(t, 2.2)));
        const double inset = SHADOW - d;
        const double radius = 12.0 + 0.4 * d;
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), radius, radius);
    }

    const QRectF content = outer.adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
    painter.setBrush(background);
    painter.drawRoundedRect(content, CORNER_RADIUS, CORNER_RADIUS);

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
