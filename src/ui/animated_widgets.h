#pragma once

#include "ui/loop_animation.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

// A small widget that paints a figure of its own (a dot, a ball, a ring) and
// repaints it every frame or so. Given the style sheet rules of the widgets
// it lies on (its backdrop), it is opaque: it fills its rectangle with the
// colour those rules paint there and then draws its figure, the same pixels
// as the figure drawn over them. So its repaint paints it alone, and
// neither the styled widgets under it nor the translucent window are painted
// again. Without a backdrop, or while the application shows neither of its
// two sheets, it is transparent and draws only the figure.
class FigureWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FigureWidget)

public:
    ~FigureWidget() override = default;

    // The rules of the widgets under this one, the bottom one first (see
    // sheet_backdrop()); read again whenever the style sheet changes.
    void set_backdrop(const QStringList &selectors);
    // The colour it fills itself with; invalid while it is transparent.
    QColor backdrop() const { return m_backdrop; }

protected:
    using QWidget::QWidget;

    virtual void paint_figure(QPainter &painter) = 0;
    // Repaints the figure when some of it is in sight. A figure scrolled out
    // of a list's view moves on without painting; what comes into sight is
    // painted anyway, as it is then.
    void update_figure();
    void paintEvent(QPaintEvent *event) final;
    bool event(QEvent *event) override;

private:
    void _read_backdrop();

    QStringList m_backdrop_rules;
    QColor m_backdrop;
};

// The popup's two small animated widgets. Each animates one number property
// in a loop that pauses while the widget is hidden.

// The red dot beside the title while a match is live: fades from full to
// faint every 900 ms.
class PulsingDot final : public FigureWidget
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
    void paint_figure(QPainter &painter) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_opacity = 1.0;
    LoopAnimation *m_animation = nullptr;
};

// A three-quarter ring turning clockwise once every 900 ms, shown while
// matches load.
class SpinnerWidget final : public FigureWidget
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
    void paint_figure(QPainter &painter) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_color;
    double m_angle = 0.0;
    LoopAnimation *m_animation = nullptr;
};
