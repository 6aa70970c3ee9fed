#pragma once

#include <QString>

#include <optional>

class QColor;
class QRegion;
class QWidget;

// Paints the popup's frame over the dirty part of the window: a soft shadow
// in the transparent margin around the content, then the content's
// background with rounded corners. The corners on a docked edge ("top" or
// "side", the right edge) are square.
void paint_popup_frame(QWidget &window, const QRegion &dirty, const QColor &background,
                       const std::optional<QString> &docked_edge);
