/*
 * Slides panels by animating their position, with m_slides holding the latest animation of each
 * panel. Both slides begin with stop, so a panel has one slide at a time and starts from its place
 * in the column. An arriving panel stays in the column throughout, while a leaving one is taken
 * out and put back by the finished handler.
 */
#include "ui/panel_slides.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int SLIDE_IN_MS = 260;
constexpr int SLIDE_OUT_MS = 200;

} // namespace

PanelSlides::PanelSlides(QVBoxLayout &column, const QList<QWidget *> &panels, QWidget &anchor, QObject *parent)
    : QObject(parent)
    , m_column(column)
    , m_panels(panels)
    , m_anchor(anchor)
{
}

void PanelSlides::stop(QWidget *panel)
{
    // The pointer is null when there was no slide or when it has ended and deleted itself.
    const QPointer<QPropertyAnimation> running = m_slides.take(panel);
    if (running)
        running->stop(); // deletes itself; a stopped slide-out never hides
    place(panel);
}

void PanelSlides::place(QWidget *panel)
{
    if (m_column.indexOf(panel) >= 0)
        return;
    int index = m_column.indexOf(&m_anchor);
    // With panels A, B, C and only C in the column, placing A skips B and takes C's index.
    for (qsizetype i = m_panels.indexOf(panel) + 1; i < m_panels.size(); ++i) {
        const int later = m_column.indexOf(m_panels.at(i));
        if (later >= 0) {
            index = later;
            break;
        }
    }
    m_column.insertWidget(index, panel);
}

void PanelSlides::slide_in(QWidget *panel)
{
    stop(panel);
    // Forces the layout to run now, since the geometry read next is the slide's target.
    m_column.activate();
    const QRect target = panel->geometry();
    panel->move(target.x(), target.y() + target.height());
    auto *animation = new QPropertyAnimation(panel, "pos", panel);
    animation->setStartValue(QPoint(target.x(), target.y() + target.height()));
    animation->setEndValue(target.topLeft());
    animation->setDuration(SLIDE_IN_MS);
    animation->setEasingCurve(QEasingCurve::OutQuart);
    m_slides.insert(panel, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PanelSlides::slide_out(QWidget *panel)
{
    stop(panel);
    const QRect from = panel->geometry();
    m_column.removeWidget(panel);
    panel->setGeometry(from);
    auto *animation = new QPropertyAnimation(panel, "pos", panel);
    animation->setStartValue(from.topLeft());
    animation->setEndValue(QPoint(from.x(), from.y() + from.height()));
    animation->setDuration(SLIDE_OUT_MS);
    animation->setEasingCurve(QEasingCurve::InQuart);
    connect(animation, &QPropertyAnimation::finished, panel, [this, panel] {
        // Hidden before it returns, because a visible panel would take room in the column again.
        panel->hide();
        place(panel);
    });
    m_slides.insert(panel, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
