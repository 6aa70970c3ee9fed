/*
 * Paints two small looping figures, a fading dot and a turning ring, on a base widget that can
 * fill in its own background. Each loop writes a property of its widget; the setter stores the
 * value and calls update_figure(), which schedules a repaint only if part of the widget is in
 * sight. paintEvent() then fills the backdrop colour, if there is one, and leaves the figure to
 * paint_figure(). Show and hide events run and pause the loops.
 */
#include "ui/animated_widgets.h"

#include "ui/styles.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int PULSE_MS = 900;
constexpr int SPIN_MS = 900;

constexpr QRgb ACCENT_RGB = 0xE94560;

} // namespace

// ---------------------------------------------------------------------------
// FigureWidget

void FigureWidget::set_backdrop(const QStringList &selectors)
{
    m_backdrop_rules = selectors;
    _read_backdrop();
}

void FigureWidget::update_figure()
{
    // The widget's rectangle clipped by each parent's, as the window clips it.
    QRect area = rect();
    // Each step moves the rectangle into the parent's coordinates and cuts it to the parent's
    // bounds. An 8 by 8 dot placed at y = -20 covers rows -20 to -13 there, so nothing is left and
    // no repaint is scheduled. The walk stops at the window, whose own position is on the screen.
    for (const QWidget *widget = this; !widget->isWindow() && widget->parentWidget();
         widget = widget->parentWidget()) {
        area.translate(widget->pos());
        area &= widget->parentWidget()->rect();
        if (area.isEmpty())
            return;
    }
    update();
}

void FigureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_backdrop.isValid())
        painter.fillRect(rect(), m_backdrop);
    paint_figure(painter);
}

bool FigureWidget::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    // The style sheet's polish turns WA_OpaquePaintEvent off on every widget
    // whose rules leave its background transparent, as the generic QWidget
    // rule does; the polish event comes right after it, and the style change
    // event after a new sheet.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) && !m_backdrop_rules.isEmpty())
        _read_backdrop();
    return done;
}

void FigureWidget::_read_backdrop()
{
    // The attribute follows the colour: Qt does not paint what lies beneath an opaque widget, so
    // it may be on only while paintEvent() has a valid colour to fill the whole rectangle with.
    m_backdrop = m_backdrop_rules.isEmpty() ? QColor() : sheet_backdrop(m_backdrop_rules);
    setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop.isValid());
    update();
}

// ---------------------------------------------------------------------------
// PulsingDot

PulsingDot::PulsingDot(QWidget *parent)
    : FigureWidget(parent)
{
    setFixedSize(8, 8);
    m_animation = new LoopAnimation(this, "dot_opacity", {{1.0, 0.2, PULSE_MS, QEasingCurve::InOutSine}});
}

void PulsingDot::set_dot_opacity(double value)
{
    m_opacity = value;
    update_figure();
}

void PulsingDot::paint_figure(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor color = QColor::fromRgb(ACCENT_RGB);
    color.setAlphaF(static_cast<float>(m_opacity));
    painter.setBrush(color);
    painter.drawEllipse(rect());
}

void PulsingDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A paused loop goes on from the value it stopped at, so hiding and showing the dot causes no
    // jump.
    if (m_animation->state() == QAbstractAnimation::Paused)
        m_animation->resume();
    else if (m_animation->state() == QAbstractAnimation::Stopped)
        m_animation->start();
}

void PulsingDot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->pause();
}

// ---------------------------------------------------------------------------
// SpinnerWidget

SpinnerWidget::SpinnerWidget(int side, const QString &color, QWidget *parent)
    : FigureWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
    m_animation = new LoopAnimation(this, "spin_angle", {{0.0, 360.0, SPIN_MS}});
}

void SpinnerWidget::set_spin_angle(double value)
{
    m_angle = value;
    update_figure();
}

void SpinnerWidget::paint_figure(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen{QColor(m_color)};
    pen.setWidth(3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Angle 0
    // starts at 90 * 16 = 1440, the top, and angle 90 starts at 0, the right, so a growing angle
    // turns the ring clockwise.
    const int start = static_cast<int>(90.0 - m_angle) * 16;
    painter.drawArc(rect().adjusted(5, 5, -5, -5), start, -270 * 16);
}

void SpinnerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_animation->state() == QAbstractAnimation::Paused)
        m_animation->resume();
    else if (m_animation->state() == QAbstractAnimation::Stopped)
        m_animation->start();
}

void SpinnerWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->pause();
}
