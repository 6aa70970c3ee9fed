#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QColor;
class QRegion;
class QWidget;

// Paints the popup's frame over the dirty part of the window: a soft shadow
// in the transparent margin around the content, and the content's
// background, a plain rectangle. FrameCorners rounds its corners.
void paint_popup_frame(QWidget &window, const QRegion &dirty, const QColor &background);

// The rounded corners of the popup's content, over everything the window's
// children paint. A child that paints a square background (a scroll area,
// its scroll bar, a card, a panel sliding in) cannot round the window's
// corner itself; a small widget on top of each corner square cuts what lies
// there to the content's rounded shape and puts the shadow under what it
// cut away. The corners on the docked edge ("top": the two top ones; "side",
// the right edge: the two right ones) stay square.
class FrameCorners final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameCorners)

public:
    // docked_edge tells the edge docked now; the window repaints itself
    // whenever that changes.
    FrameCorners(QWidget &window, std::function<std::optional<QString>()> docked_edge);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _place();
    void _raise();

    QWidget &m_window;
    // Shared by the four corners.
    std::function<std::optional<QString>()> m_docked_edge;
    std::array<QWidget *, 4> m_corners = {};
};
