#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class QPropertyAnimation;
class QVBoxLayout;
class QWidget;

// Slides the popup's side panels up into their place and down out of view.
// The panels stand in the window's column one after another, just above an
// anchor (the match list). While one slides away it leaves the column, so
// what takes its place has the whole room at once; once hidden it returns
// to its place. The panels are those of a list kept by the caller, in the
// column's order; a panel built later joins the list and is put in its
// place with place().
class PanelSlides final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelSlides)

public:
    PanelSlides(QVBoxLayout &column, const QList<QWidget *> &panels, QWidget &anchor, QObject *parent = nullptr);

    // From one panel height lower up into its place, in 260 ms.
    void slide_in(QWidget *panel);
    // Down by its height in 200 ms, then hidden.
    void slide_out(QWidget *panel);
    // Ends the panel's slide where it is (a slide-out then does not hide
    // it) and puts the panel back in its place.
    void stop(QWidget *panel);
    // Puts the panel in its place in the column, unless it is there: just
    // above the next panel of the list that stands in the column, else just
    // above the anchor.
    void place(QWidget *panel);

private:
    QVBoxLayout &m_column;
    const QList<QWidget *> &m_panels;
    QWidget &m_anchor;
    QMap<QWidget *, QPointer<QPropertyAnimation>> m_slides;
};
