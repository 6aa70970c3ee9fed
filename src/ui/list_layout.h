#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

class QElapsedTimer;

// A column of items, one under the other, placed as a QVBoxLayout with a
// fixed spacing places them: each item as tall as it asks to be and as
// wide as the layout, the spacing between two items that are not empty (a
// hidden widget or a spacer is empty; a spacer keeps its height), and the
// height left over shared by the items that expand (a stretch), or else by
// those that may grow. (With none of either, a box layout spreads it
// between the items; here it stays below the last one.)
//
// Unlike a box layout it keeps every item's place and gives geometry only
// to the items whose place changed, so a change in a long list moves the
// items after it and no other. Of those it places at once the ones not
// shown and the ones that are, or would be, in the band (the part of the
// list in or near sight); the others keep their old geometry, out of
// sight, until the band comes to them or place_waiting places them.
//
// An item is measured when it comes in. A change the layout hears of only
// as "something changed" (Qt's invalidate: a label's new text, a new
// style) has every item measured again, from the size hints their layout
// items keep; show_child and hide_child say which child changes. A widget
// not shown yet but not hidden either (a new child of a shown parent)
// counts as shown, so that it has its place before it shows.
//
// Qt lays a layout out by invalidating it and walking every item, on each
// request and each time a child shows. This layout keeps that off (it is
// disabled as far as Qt goes) and answers the same events of its widget
// itself: a resize, a child removed, the request to lay out that it posts
// when something changed.
class ListLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListLayout)

public:
    // The layout of parent.
    explicit ListLayout(QWidget &parent);
    ~ListLayout() override;

    // At index, or at the end when index is out of range.
    void insert_item(int index, QLayoutItem *item);
    // Takes every item out; put_back puts one of them back at the end.
    // Those put back before the next layout, in the order they were in,
    // keep what the layout knew of them and are not measured again.
    QList<QLayoutItem *> take_all();
    void put_back(QLayoutItem *item);
    void insert_widget(int index, QWidget *widget);
    // A spacer that takes the height left over.
    void add_stretch();

    // Shows or hides a child of the layout's widget (one of the items or
    // not) and lets it lay itself out, telling the layout that only that
    // child changes.
    void show_child(QWidget &child);
    void hide_child(QWidget &child);

    // The rows of the layout's widget in or near sight (only the vertical
    // extent counts). A null rectangle, as at first, stands for all rows.
    void set_band(const QRect &band);
    // Whether some shown item out of the band waits for its geometry.
    bool has_waiting_items() const { return m_waiting > 0; }
    // Lays the list out if something changed, then gives the waiting
    // items their geometry, top to bottom: every one without a clock,
    // else while clock has not reached budget_ns.
    void place_waiting(const QElapsedTimer *clock = nullptr, qint64 budget_ns = 0);

    // Where the item goes, placed there yet or not.
    QRect item_rect(int index) const;
    // The first item that reaches below y (count() when none does).
    int index_at(int y) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int indexOf(const QLayoutItem *item) const override;
    int indexOf(const QWidget *widget) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QLayoutItem *item = nullptr;
        // The item's widget, if it has one.
        QWidget *widget = nullptr;
        // As measured: its height and widths, and whether it takes space
        // between it and its neighbours.
        bool measured = false;
        bool empty = true;
        int height = 0;
        int hint_width = 0;
        int minimum_width = 0;
        // Its share of the height left over.
        int extra = 0;
        // Where it goes, and the geometry it was last given (or had when
        // it came in).
        QRect target;
        QRect placed;
    };

    // Not shown yet, and not hidden: it shows with its parent, or by the
    // call Qt queues when a widget joins the layout of a shown one.
    static bool will_show(const QWidget &widget);
    static void measure(Entry &entry);
    void set_child_visible(QWidget &child, bool visible);
    // Something changed: the list is laid out again in a later turn.
    void request_layout();
    // Places the items in the widget's rectangle, and tells the widget
    // when the list's size changed.
    void lay_out();
    // Measures the items that need it and works out the places, when
    // something changed since the last time.
    void update_places() const;
    // Gives geometry to the items whose place changed, as the band allows
    // (every one when all is true, while the clock allows); counts those
    // left waiting.
    void place_items(bool all, const QElapsedTimer *clock = nullptr, qint64 budget_ns = 0);
    bool in_band(const QRect &rect) const;

    mutable QList<Entry> m_entries;
    // What take_all took, until the next layout: the next one that may come
    // back, and how far ahead of it one is looked for.
    mutable QList<Entry> m_taken;
    mutable qsizetype m_next_taken = 0;
    static constexpr qsizetype TAKEN_LOOKAHEAD = 16;
    // Every item to be measured again; some item to be measured, or the
    // places to be worked out again.
    mutable bool m_dirty = true;
    mutable bool m_stale = true;
    mutable QSize m_size_hint;
    mutable QSize m_minimum_size;
    // The sizes the widget was last told of.
    QSize m_told_size_hint;
    QSize m_told_minimum_size;
    bool m_layout_requested = false;
    // The child show_child or hide_child is changing.
    const QWidget *m_changing = nullptr;
    // The last geometry the layout was given.
    QRect m_rect;
    QRect m_band;
    int m_waiting = 0;
};
