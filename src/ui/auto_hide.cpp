/*
 * Slides the collapsed popup between a resting and a peeking position and squares the corners on
 * its docked edge. The pointer entering makes it peek at once; the pointer leaving starts a
 * single-shot timer that retracts it, and deactivation retracts it without that delay. The peeking
 * flag ties these paths together, so a repeated peek or retraction does nothing. Corners are set
 * by _set_docked(), which asks the window whether it is collapsed, so that state has to be current
 * before the call.
 */
#include "ui/auto_hide.h"

#include "ui/popup.h"
#include "ui/popup_geometry.h"
#include "ui/styles.h"

#include <QPropertyAnimation>
#include <QStringList>
#include <QTimer>
#include <QWidget>

using namespace popup_geometry;

namespace {

// With no radii the widget's own rule goes and the application style sheet
// applies again; otherwise one rule for the selector sets the four corners
// (top-left, top-right, bottom-right, bottom-left).
void apply_corner_radius(QWidget *widget, const QString &selector, const std::optional<QStringList> &radii)
{
    if (!widget)
        return;
    static const QStringList corner_props = {
        QStringLiteral("border-top-left-radius"), QStringLiteral("border-top-right-radius"),
        QStringLiteral("border-bottom-right-radius"), QStringLiteral("border-bottom-left-radius")};
    if (!radii) {
        widget->setStyleSheet(QString());
    } else {
        QString rule = selector + QStringLiteral(" { ");
        for (int i = 0; i < corner_props.size(); ++i)
            rule += corner_props.at(i) + QStringLiteral(": ") + radii->value(i) + QStringLiteral("; ");
        rule += QLatin1Char('}');
        widget->setStyleSheet(rule);
    }
    repolish(widget);
}

} // namespace

// Only stores the mode: the window is neither moved nor given new corners until a later call.
AutoHideDock::AutoHideDock(PopupWindow &window, const QString &mode, const Corners &corners)
    : QObject(&window)
    , m_window(window)
    , m_corners(corners)
    , _auto_hide_mode(mode)
{
    _auto_hide_timer = new QTimer(this);
    _auto_hide_timer->setObjectName(QStringLiteral("AutoHideTimer"));
    _auto_hide_timer->setSingleShot(true);
    connect(_auto_hide_timer, &QTimer::timeout, this, &AutoHideDock::_retract);
}

bool AutoHideDock::is_on() const
{
    return _auto_hide_mode != QLatin1String("off");
}

// Ends any peeking and clears the corner rules before the new mode is stored. The window stays
// where it is; rest() or sync_after_collapse() puts it in the new mode's position.
void AutoHideDock::set_mode(const QString &mode)
{
    _auto_hide_timer->stop();
    _auto_hide_peeking = false;
    _set_docked(std::nullopt);
    _auto_hide_mode = mode;
}

// The first point is the resting position, the second the peeking one. Both are worked out afresh
// from the window's present geometry, and its centre decides which screen area counts.
std::pair<QPoint, QPoint> AutoHideDock::positions() const
{
    const QRect area = available_area_for(current_screens(), m_window.geometry().center());
    return auto_hide_positions(_auto_hide_mode, area, m_window.geometry());
}

void AutoHideDock::rest()
{
    m_window.move(positions().first);
    _auto_hide_peeking = false;
}

void AutoHideDock::sync_after_collapse()
{
    if (!is_on())
        return;
    // A pointer already over the window makes it peek straight away instead of waiting for
    // pointer_entered(). Both moves here are immediate, without the slide.
    const auto [rest, peek] = positions();
    if (m_window.underMouse()) {
        _auto_hide_peeking = true;
        _set_docked(_auto_hide_mode);
        m_window.move(peek);
    } else {
        _auto_hide_peeking = false;
        _set_docked(std::nullopt);
        m_window.move(rest);
    }
}

void AutoHideDock::expanded()
{
    _auto_hide_timer->stop();
    _auto_hide_peeking = false;
    if (is_on())
        _set_docked(_auto_hide_mode);
    else
        _set_docked(std::nullopt);
}

void AutoHideDock::pointer_entered()
{
    // A pointer that returns within the delay cancels the pending retraction. The window is then
    // still peeking, so _peek() returns without starting another slide.
    _auto_hide_timer->stop();
    if (m_window.is_collapsed() && is_on())
        _peek();
}

void AutoHideDock::pointer_left()
{
    if (m_window.is_collapsed() && is_on() && _auto_hide_peeking)
        _auto_hide_timer->start(AUTO_HIDE_LEAVE_DELAY_MS);
}

// Returns true only when a retraction was started; false means that the window was expanded, not
// peeking, or that the mode is off.
bool AutoHideDock::retract_on_deactivation()
{
    if (!m_window.is_collapsed() || !is_on() || !_auto_hide_peeking)
        return false;
    _auto_hide_timer->stop();
    _retract();
    return true;
}

void AutoHideDock::_set_docked(const std::optional<QString> &edge)
{
    _auto_hide_docked_edge = edge;

    // The bottom-most child rounds its bottom corners like the window.
    const bool collapsed = m_window.is_collapsed();
    // isVisibleTo() tells whether the ticker would show along with the window, so the answer also
    // holds while the window itself is hidden.
    const bool ticker_shown = collapsed && m_corners.ticker->isVisibleTo(&m_window);
    const bool header_bottom_most = collapsed && !ticker_shown;
    std::optional<QStringList> header, ticker, list;
    const auto r = [](const char *a, const char *b, const char *c, const char *d) {
        return QStringList{QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c),
                           QString::fromLatin1(d)};
    };
    // Docked at the top, the upper corners are square and only the lowest child is rounded below.
    // Collapsed without a ticker that is the header, with 0, 0, 12, 12; with a ticker the header
    // gets four zeros and the ticker the 12s; expanded, the list gets them.
    if (edge && *edge == QLatin1String("top")) {
        header = header_bottom_most ? r("0px", "0px", "12px", "12px") : r("0px", "0px", "0px", "0px");
        if (ticker_shown)
            ticker = r("0px", "0px", "12px", "12px");
        if (!collapsed)
            list = r("0px", "0px", "12px", "12px");
    } else if (edge && *edge == QLatin1String("side")) {
        // Docked at the side, the right corners are square and the left ones rounded: the header
        // keeps its top-left 12px, and the lowest child has the bottom-left one.
        header = header_bottom_most ? r("12px", "0px", "0px", "12px") : r("12px", "0px", "0px", "0px");
        if (ticker_shown)
            ticker = r("0px", "0px", "0px", "12px");
        if (!collapsed)
            list = r("0px", "0px", "0px", "12px");
    }
    apply_corner_radius(m_corners.header, QStringLiteral("QWidget#Header"), header);
    apply_corner_radius(m_corners.ticker, QStringLiteral("QWidget#LiveTicker"), ticker);
    apply_corner_radius(m_corners.list, QStringLiteral("QScrollArea#MatchScroll"), list);
    m_window.update();
}

void AutoHideDock::_animate_move(const QPoint &target)
{
    // One move at a time: a new target replaces the running one.
    if (m_move)
        m_move->stop();
    auto *animation = new QPropertyAnimation(&m_window, "pos", &m_window);
    // Starting from the present position lets a slide that is reversed halfway turn back without a
    // jump.
    animation->setStartValue(m_window.pos());
    animation->setEndValue(target);
    animation->setDuration(AUTO_HIDE_ANIM_MS);
    animation->setEasingCurve(QEasingCurve::OutQuart);
    m_move = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AutoHideDock::_peek()
{
    if (!is_on() || !m_window.is_collapsed() || _auto_hide_peeking)
        return;
    _animate_move(positions().second);
    _auto_hide_peeking = true;
    _set_docked(_auto_hide_mode);
}

void AutoHideDock::_retract()
{
    if (!is_on() || !_auto_hide_peeking)
        return;
    // The slide comes before the corner rules are dropped, and with no edge set all three children
    // return to the application style sheet.
    _animate_move(positions().first);
    _auto_hide_peeking = false;
    _set_docked(std::nullopt);
}
