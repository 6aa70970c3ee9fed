#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <utility>

// Sizes of the popup window and the pure rules that place it. Every window
// height is a content height plus twice the shadow margin; positions are
// top-left corners in global coordinates.
namespace popup_geometry {

inline constexpr int WIDTH = 500;
inline constexpr int MAX_HEIGHT = 640;
inline constexpr int MIN_HEIGHT = 300;
inline constexpr int SHADOW = 8;
inline constexpr int WINDOW_WIDTH = WIDTH + 2 * SHADOW;
inline constexpr int AUTO_HIDE_PEEK_PX = 8;
inline constexpr int AUTO_HIDE_STRIP = SHADOW + AUTO_HIDE_PEEK_PX;
inline constexpr int AUTO_HIDE_LEAVE_DELAY_MS = 450;
inline constexpr int AUTO_HIDE_ANIM_MS = 220;

// Margin kept from the bottom-right corner when opened from the tray.
inline constexpr int NEAR_MARGIN = 12;
// Margin kept from the top when shown at start-up.
inline constexpr int STARTUP_MARGIN = 8;

// Stands in for the available area when there is no screen at all.
inline QRect fallback_area()
{
    return {0, 0, 1920, 1080};
}

struct ScreenArea {
    QRect geometry;
    QRect available;
};

// The screens of the running application, the primary one first.
QList<ScreenArea> current_screens();

// The available area of the first screen whose geometry contains the point,
// else of the primary (first) screen, else the fallback rectangle.
QRect available_area_for(const QList<ScreenArea> &screens, const QPoint &point);
// The primary (first) screen's available area, or the fallback rectangle.
QRect primary_area(const QList<ScreenArea> &screens);

// The content height, at most the given one, of a window that fits the area
// with its shadow margin; never below MIN_HEIGHT, where the window is then
// taller than the area.
int fit_content_height(const QRect &area, int content);

// Content height of the window opened from the tray: as tall as it may be
// and still fit the area.
int near_content_height(const QRect &area);
// Top-left of a window of that size opened from the tray.
QPoint near_position(const QRect &area, const QSize &window);

// Content height remembered when the window is shown collapsed at start-up:
// as tall as it may be and still fit the area, with no floor.
int startup_expanded_height(const QRect &area);
// Top-left of the collapsed window at start-up: top centre.
QPoint startup_position(const QRect &area, int window_width);

// Keeps a window of the given size inside the area; the left and top bounds
// win when the window is larger than the area.
QPoint clamp_into(const QRect &area, const QPoint &pos, const QSize &window);

// Where a window goes so that its content (the window less its shadow
// margin) lies inside the area: where it is when it already does, else the
// nearest place that does; the left and top bounds win when the content is
// larger than the area.
QPoint keep_content_in(const QRect &area, const QRect &window);

// Where a window that grows to window_height from pos ends up: it keeps its
// place unless it would reach past the area's bottom, then it moves up, never
// above the area's top.
QPoint expand_position(const QRect &area, const QPoint &pos, int window_height);

// Rest and peek positions of the docked collapsed bar for a mode ("side",
// anything else meaning "top"), from the window's current geometry.
std::pair<QPoint, QPoint> auto_hide_positions(const QString &mode, const QRect &area, const QRect &window);

} // namespace popup_geometry
