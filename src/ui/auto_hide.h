#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

class PopupWindow;
class QPropertyAnimation;
class QTimer;
class QWidget;

// Docks the popup's collapsed bar at a screen edge. In the mode "top" the
// bar keeps its horizontal place at the top edge, in "side" its vertical
// place at the right edge; "off" docks nothing. At rest only a strip of the
// bar stays on screen; it slides into view while the pointer is over it and
// back shortly after the pointer leaves.
//
// While the bar is in view, and while the window is expanded in a docking
// mode, the window has a flush-docked look: the corners on the edge are
// square, in the window's own painting (which asks docked_edge) and in the
// style sheets of the header, the live ticker and the match list.
class AutoHideDock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoHideDock)

public:
    // The window's children whose corners follow the look.
    struct Corners {
        QWidget *header = nullptr;
        QWidget *ticker = nullptr;
        QWidget *list = nullptr;
    };

    AutoHideDock(PopupWindow &window, const QString &mode, const Corners &corners);
    // The list, when it is built after the dock.
    void set_list(QWidget *list) { m_corners.list = list; }

    const QString &mode() const { return _auto_hide_mode; }
    // A docking mode is chosen ("top" or "side").
    bool is_on() const;
    // The edge whose corners are square, while the look is on.
    const std::optional<QString> &docked_edge() const { return _auto_hide_docked_edge; }

    // Takes effect at the next collapse; the look goes off now.
    void set_mode(const QString &mode);
    // Rest and peek positions for the window's current place.
    std::pair<QPoint, QPoint> positions() const;

    // The collapsed window is put at rest at once (at start-up).
    void rest();
    // After a collapse or a change of the collapsed height, in a docking
    // mode: in view at once while the pointer is over the window, else at
    // rest.
    void sync_after_collapse();
    // The window expanded: the bar neither rests nor peeks; the look is that
    // of the mode's edge.
    void expanded();
    // The pointer entered or left the window.
    void pointer_entered();
    void pointer_left();
    // The window lost activation: a collapsed bar in view goes back to rest
    // at once instead of the window hiding. True when it did.
    bool retract_on_deactivation();

private:
    void _set_docked(const std::optional<QString> &edge);
    void _animate_move(const QPoint &target);
    void _peek();
    void _retract();

    PopupWindow &m_window;
    Corners m_corners;
    QString _auto_hide_mode;
    bool _auto_hide_peeking = false;
    std::optional<QString> _auto_hide_docked_edge;
    // The delay after the pointer left before the bar retracts.
    QTimer *_auto_hide_timer = nullptr;
    QPointer<QPropertyAnimation> m_move;
};
