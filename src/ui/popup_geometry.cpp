/*
 * Computes how tall the popup's content may be and where its window goes, from plain integer
 * rectangles; only current_screens asks Qt about the real screens. The height and position
 * functions take one area, such as available_area_for returns. QRect::right() is left() + width()
 * - 1, so a bound built from right() lies one pixel short of one built from width().
 */
#include "ui/popup_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace popup_geometry {

QList<ScreenArea> current_screens()
{
    QList<ScreenArea> screens;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.append({primary->geometry(), primary->availableGeometry()});
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *screen : all) {
        if (screen != primary)
            screens.append({screen->geometry(), screen->availableGeometry()});
    }
    return screens;
}

QRect available_area_for(const QList<ScreenArea> &screens, const QPoint &point)
{
    for (const ScreenArea &screen : screens) {
        // Tests the full geometry, so a point over a taskbar still finds its screen.
        if (screen.geometry.contains(point))
            return screen.available;
    }
    return primary_area(screens);
}

QRect primary_area(const QList<ScreenArea> &screens)
{
    return screens.isEmpty() ? fallback_area() : screens.first().available;
}

int fit_content_height(const QRect &area, int content)
{
    // The floor applies to the room, not to the content: an area 200 high leaves 184, raised to
    // 300, yet a content of 46 still returns 46.
    return std::min(content, std::max(MIN_HEIGHT, area.height() - 2 * SHADOW));
}

int near_content_height(const QRect &area)
{
    return fit_content_height(area, MAX_HEIGHT);
}

QPoint near_position(const QRect &area, const QSize &window)
{
    const QPoint pos(area.right() - window.width() - NEAR_MARGIN,
                     area.bottom() - window.height() - NEAR_MARGIN);
    return clamp_into(area, pos, window);
}

int startup_expanded_height(const QRect &area)
{
    return std::min(MAX_HEIGHT, area.height() - 2 * SHADOW);
}

QPoint startup_position(const QRect &area, int window_width)
{
    // Floor division, also for an area narrower than the window.
    const int free = area.width() - window_width;
    // C++ division rounds toward zero, so a negative difference is rounded by hand: -3 gives -2,
    // where -3 / 2 would give -1.
    const int half = free >= 0 ? free / 2 : -((-free + 1) / 2);
    return {area.left() + half, area.top() + STARTUP_MARGIN};
}

QPoint clamp_into(const QRect &area, const QPoint &pos, const QSize &window)
{
    const int x = std::max(area.left(), std::min(pos.x(), area.right() - window.width()));
    const int y = std::max(area.top(), std::min(pos.y(), area.bottom() - window.height()));
    return {x, y};
}

QPoint keep_content_in(const QRect &area, const QRect &window)
{
    const QRect content = window.adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
    if (area.contains(content))
        return window.topLeft();
    // The content may touch the last column: in an area 1920 wide from 0, a content of 500 goes as
    // far as x = 1420.
    const int x = std::max(area.left(), std::min(content.left(), area.left() + area.width() - content.width()));
    const int y = std::max(area.top(), std::min(content.top(), area.top() + area.height() - content.height()));
    return {x - SHADOW, y - SHADOW};
}

QPoint expand_position(const QRect &area, const QPoint &pos, int window_height)
{
    if (pos.y() + window_height > area.bottom())
        return {pos.x(), std::max(area.top(), area.bottom() - window_height)};
    return pos;
}

std::pair<QPoint, QPoint> auto_hide_positions(const QString &mode, const QRect &area, const QRect &window)
{
    if (mode == QLatin1String("side")) {
        return {QPoint(area.right() - AUTO_HIDE_STRIP, window.top()),
                QPoint(area.right() - window.width() + SHADOW, window.top())};
    }
    // With the area's top at 0 and a window 62 high, rest is y = -46, which leaves 16 rows inside
    // the area, and peek is y = -8, which leaves only the shadow above it.
    return {QPoint(window.left(), area.top() - (window.height() - AUTO_HIDE_STRIP)),
            QPoint(window.left(), area.top() - SHADOW)};
}

} // namespace popup_geometry
