#pragma once

#include "ui/loop_animation.h"

#include <QString>
#include <QWidget>

// The popup's two small animated widgets. Each animates one number property
// in a loop that pauses while the widget is hidden.

// The red dot beside the title while a match is live: fades from full to
// faint every 900 ms.
class PulsingDot final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PulsingDot)
    Q_PROPERTY(double dot_opacity READ dot_opacity WRITE set_dot_opacity)

public:
    explicit PulsingDot(QWidget *parent = nullptr);

    double dot_opacity() const { return m_opacity; }
    void set_dot_opacity(double value);
    LoopAnimation *animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_opacity = 1.0;
    LoopAnimation *m_animation = nullptr;
};

// A three-quarter ring turning clockwise once every 900 ms, shown while
// matches load.
class SpinnerWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpinnerWidget)
    Q_PROPERTY(double spin_angle READ spin_angle WRITE set_spin_angle)

public:
    explicit SpinnerWidget(int side = 44, const QString &color = QStringLiteral("#E94560"),
                           QWidget *parent = nullptr);

    double spin_angle() const { return m_angle; }
    void set_spin_angle(double value);
    LoopAnimation *animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_color;
    double m_angle = 0.0;
    LoopAnimation *m_animation = nullptr;
};
