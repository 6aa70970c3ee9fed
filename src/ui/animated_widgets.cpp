#include "ui/animated_widgets.h"

#include <QPainter>

namespace {

constexpr int PULSE_MS = 900;
constexpr int SPIN_MS = 900;

const QString ACCENT = QStringLiteral("#E94560");

} // namespace

// ---------------------------------------------------------------------------
// PulsingDot

PulsingDot::PulsingDot(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(8, 8);
    m_animation = new LoopAnimation(this, "dot_opacity", {{1.0, 0.2, PULSE_MS, QEasingCurve::InOutSine}});
}

void PulsingDot::set_dot_opacity(double value)
{
    m_opacity = value;
    update();
}

void PulsingDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor color(ACCENT);
    color.setAlphaF(static_cast<float>(m_opacity));
    painter.setBrush(color);
    painter.drawEllipse(rect());
}

void PulsingDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
    m_animation = new LoopAnimation(this, "spin_angle", {{0.0, 360.0, SPIN_MS}});
}

void SpinnerWidget::set_spin_angle(double value)
{
    m_angle = value;
    update();
}

void SpinnerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen{QColor(m_color)};
    pen.setWidth(3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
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
