/*
 * Stacks items in a column and moves just those whose place changed. Insertions, removals and
 * invalidate set flags and post a LayoutRequest to the widget; the event filter catches it and
 * runs lay_out, which goes through setGeometry to place_items. The places are worked out on demand
 * by update_places, which the size and position queries call too, so they give current answers
 * between a change and its layout. In an entry, target is where the item belongs and placed is
 * what it was last given; a difference between them is work left to do.
 */
#include "ui/list_layout.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSpacerItem>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>

ListLayout::ListLayout(QWidget &parent)
    : QLayout(&parent)
{
    // A disabled QLayout ignores its widget's events, so the filter installed next is what drives
    // the layout.
    setEnabled(false);
    parent.installEventFilter(this);
}

ListLayout::~ListLayout()
{
    // QLayout leaves its items to the subclass. Items handed out by take_all or takeAt are no
    // longer in m_entries and belong to the caller.
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.item;
}

void ListLayout::insert_item(int index, QLayoutItem *item)
{
    if (index < 0 || index > m_entries.size())
        index = static_cast<int>(m_entries.size());
    Entry entry;
    entry.item = item;
    entry.widget = item->widget();
    QWidget *widget = entry.widget;
    // A widget that comes back keeps the place it has until it is given
    // another.
    if (widget)
        entry.placed = widget->geometry();
    m_entries.insert(index, entry);
    m_stale = true;
    // Asked for even when the item is placed below at once: the items after it may have to move,
    // and the widget has to hear of a new size.
    request_layout();
    // One about to show is placed before it is drawn.
    if (widget && will_show(*widget))
        place_items(false);
}

void ListLayout::put_back(QLayoutItem *item)
{
    // Entries are looked for from the last match onwards, so items that were dropped are skipped.
    // With A, B, C taken, putting back A and then C moves m_next_taken from 0 to 1 to 3; B put
    // back after that is no longer found and comes in as a new item, measured again. The limit
    // keeps a new item from costing a walk through the whole list.
    for (qsizetype k = m_next_taken; k < m_taken.size() && k < m_next_taken + TAKEN_LOOKAHEAD; ++k) {
        if (m_taken.at(k).item == item) {
            m_entries.append(m_taken.at(k));
            m_next_taken = k + 1;
            m_stale = true;
            request_layout();
            return;
        }
    }
    addItem(item);
}

QList<QLayoutItem *> ListLayout::take_all()
{
    QList<QLayoutItem *> items;
    items.reserve(m_entries.size());
    for (const Entry &entry : std::as_const(m_entries)) {
        items.append(entry.item);
        // A nested layout gives up this one as its parent, as the caller now owns it.
        if (QLayout *layout = entry.item->layout(); layout && layout->parent() == this)
            layout->setParent(nullptr);
    }
    // The entries are kept for their measurements and places. Their item pointers are just
    // compared in put_back, not followed, since the caller may have deleted the items.
    m_taken.swap(m_entries);
    m_entries.clear();
    m_next_taken = 0;
    m_stale = true;
    request_layout();
    return items;
}

void ListLayout::insert_widget(int index, QWidget *widget)
{
    // Comes before insert_item, which reads the widget's geometry and hidden state: both must be
    // those it has as a child of this layout's widget.
    addChildWidget(widget);
    insert_item(index, new QWidgetItemV2(widget));
}

void ListLayout::add_stretch()
{
    addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void ListLayout::show_child(QWidget &child)
{
    set_child_visible(child, true);
}

void ListLayout::hide_child(QWidget &child)
{
    set_child_visible(child, false);
}

void ListLayout::set_child_visible(QWidget &child, bool visible)
{
    // A widget that shows lays itself out in a later turn, and tells its
    // parent's layout then; here, that is done while the layout knows who
    // tells it.
    m_changing = &child;
    child.setVisible(visible);
    QCoreApplication::sendPostedEvents(&child, QEvent::LayoutRequest);
    m_changing = nullptr;
}

void ListLayout::set_band(const QRect &band)
{
    m_band = band;
    // With nothing waiting, each item either has its place or is hidden, so a scroll costs no walk
    // through the list.
    if (m_waiting > 0)
        place_items(false);
}

void ListLayout::place_waiting(const QElapsedTimer *clock, qint64 budget_ns)
{
    // Waiting items must go to current places, so a pending layout runs first. The event already
    // posted for it then finds m_layout_requested false and does nothing.
    if (m_layout_requested)
        lay_out();
    if (m_waiting > 0)
        place_items(true, clock, budget_ns);
}

QRect ListLayout::item_rect(int index) const
{
    update_places();
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).target : QRect();
}

int ListLayout::index_at(int y) const
{
    // The binary search below needs targets in order from top to bottom, which holds once the
    // places are up to date. With items at 0 to 9 and 12 to 21, y = 9 gives 0, while y = 10, in
    // the gap, gives 1.
    update_places();
    // The places run down the list: every item ends where the next begins
    // or above.
    const auto first = std::partition_point(m_entries.cbegin(), m_entries.cend(), [y](const Entry &entry) {
        return entry.target.top() + entry.target.height() <= y;
    });
    return static_cast<int>(first - m_entries.cbegin());
}

void ListLayout::addItem(QLayoutItem *item)
{
    insert_item(-1, item);
}

int ListLayout::count() const
{
    return static_cast<int>(m_entries.size());
}

QLayoutItem *ListLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *ListLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    if (QLayout *layout = item->layout(); layout && layout->parent() == this)
        layout->setParent(nullptr);
    m_stale = true;
    request_layout();
    return item;
}

int ListLayout::indexOf(const QLayoutItem *item) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).item == item)
            return static_cast<int>(i);
    }
    return -1;
}

int ListLayout::indexOf(const QWidget *widget) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).widget == widget)
            return static_cast<int>(i);
    }
    return -1;
}

QSize ListLayout::sizeHint() const
{
    update_places();
    return m_size_hint;
}

QSize ListLayout::minimumSize() const
{
    update_places();
    return m_minimum_size;
}

void ListLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (rect != m_rect) {
        // The places depend on the rectangle, so a new one makes them stale; the measurements stay
        // good.
        m_rect = rect;
        m_stale = true;
    }
    place_items(false);
}

void ListLayout::invalidate()
{
    // While show_child or hide_child changes a child, only that child
    // changes.
    if (m_changing) {
        for (Entry &entry : m_entries) {
            if (entry.widget == m_changing) {
                // Just this entry is measured again. When the child is not one of the items,
                // nothing becomes stale and the next layout finds the places unchanged.
                entry.measured = false;
                m_stale = true;
            }
        }
    } else {
        m_dirty = true;
    }
    QLayout::invalidate();
    request_layout();
}

bool ListLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Resize:
            lay_out();
            break;
        case QEvent::LayoutRequest:
            // Requests posted by others, or already answered by place_waiting, are passed over.
            if (m_layout_requested)
                lay_out();
            break;
        case QEvent::ChildRemoved: {
            // A widget of the list deleted or given another parent.
            const QObject *child = static_cast<QChildEvent *>(event)->child();
            for (qsizetype i = 0; i < m_entries.size(); ++i) {
                if (m_entries.at(i).widget == child) {
                    // The child may be half destroyed by now, so it is matched by address alone.
                    // Deleting the item does not delete the widget.
                    delete takeAt(static_cast<int>(i));
                    break;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return QLayout::eventFilter(watched, event);
}

void ListLayout::request_layout()
{
    if (m_layout_requested)
        return;
    // The flag folds the changes made before the next layout into one event, so filling a long
    // list lays it out once.
    m_layout_requested = true;
    QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

void ListLayout::lay_out()
{
    // Cleared first, so that a change made during the layout posts a new request.
    m_layout_requested = false;
    QWidget *widget = parentWidget();
    setGeometry(widget->testAttribute(Qt::WA_LayoutOnEntireRect) ? widget->rect() : widget->contentsRect());
    // updateGeometry makes the layout around the widget run again, so it is called just when the
    // sizes differ from those last told; otherwise each layout here would set off another one
    // outside.
    if (m_size_hint != m_told_size_hint || m_minimum_size != m_told_minimum_size) {
        m_told_size_hint = m_size_hint;
        m_told_minimum_size = m_minimum_size;
        widget->updateGeometry();
    }
}

bool ListLayout::will_show(const QWidget &widget)
{
    return widget.isHidden() && !widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void ListLayout::measure(Entry &entry)
{
    entry.measured = true;
    const QWidget *widget = entry.widget;
    if (widget && will_show(*widget)) {
        // Its layout item counts it as empty until it shows: measured here
        // as that item will measure it then.
        const QSizePolicy policy = widget->sizePolicy();
        const QSize hint = widget->sizeHint()
                               .expandedTo(widget->minimumSizeHint())
                               .boundedTo(widget->maximumSize())
                               .expandedTo(widget->minimumSize());
        entry.empty = false;
        entry.height = policy.verticalPolicy() == QSizePolicy::Ignored ? 0 : hint.height();
        entry.hint_width = policy.horizontalPolicy() == QSizePolicy::Ignored ? 0 : hint.width();
        // A widget that cannot shrink needs its full hint. For one that can, with a hint 80 wide,
        // a minimum hint of 100 and a maximum width of 90, hint_width is 80 raised to 100 and cut
        // to 90, and the minimum is 100 clamped to 90.
        const int smallest = policy.horizontalPolicy() & QSizePolicy::ShrinkFlag
                                 ? std::max(0, widget->minimumSizeHint().width())
                                 : entry.hint_width;
        entry.minimum_width = policy.horizontalPolicy() == QSizePolicy::Ignored
                                  ? 0
                                  : std::clamp(smallest, widget->minimumWidth(), widget->maximumWidth());
        return;
    }
    const QSize hint = entry.item->sizeHint();
    entry.empty = entry.item->isEmpty();
    entry.height = hint.height();
    // An empty item adds no width, but its height is kept above, because a spacer counts as empty
    // and still takes its height.
    entry.hint_width = entry.empty ? 0 : hint.width();
    entry.minimum_width = entry.empty ? 0 : entry.item->minimumSize().width();
}

void ListLayout::update_places() const
{
    if (!m_dirty && !m_stale)
        return;
    const bool every_item = m_dirty;
    // Cleared before measuring, so that an invalidate arriving meanwhile marks the list again and
    // is not lost.
    m_dirty = false;
    m_stale = false;
    // From here on put_back finds nothing to reuse. A size or position query between take_all and
    // put_back ends up here as well.
    m_taken.clear();
    m_next_taken = 0;

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const int spacing = std::max(0, this->spacing());

    // The heights; the widths the widest items ask for.
    qsizetype last_shown = -1;
    int hint_width = 0;
    int minimum_width = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (every_item || !entry.measured)
            measure(entry);
        entry.extra = 0;
        if (!entry.empty) {
            last_shown = i;
            hint_width = std::max(hint_width, entry.hint_width);
            minimum_width = std::max(minimum_width, entry.minimum_width);
        }
    }
    // The spacing follows every item that is not empty, up to the last one.
    const auto gap_after = [last_shown, spacing](const Entry &entry, qsizetype i) {
        // With heights 20, 0 (hidden) and 30, a stretch at the end and a spacing of 5, last_shown
        // is 2 and the total is 55: one gap, after the first item.
        return !entry.empty && i < last_shown ? spacing : 0;
    };
    int height = top + bottom;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        height += m_entries.at(i).height + gap_after(m_entries.at(i), i);
    m_size_hint = QSize(hint_width + left + right, height);
    m_minimum_size = QSize(minimum_width + left + right, height);

    // The height left over goes to the items that expand (without any, to
    // those that may grow), in equal shares; an item asking for more than
    // its share keeps its own height and leaves the rest to the others.
    if (m_rect.height() > height) {
        QVarLengthArray<qsizetype, 4> takers;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).item->expandingDirections() & Qt::Vertical)
                takers.append(i);
        }
        if (takers.isEmpty()) {
            for (qsizetype i = 0; i < m_entries.size(); ++i) {
                const Entry &entry = m_entries.at(i);
                if (!entry.empty && entry.item->maximumSize().height() > entry.height)
                    takers.append(i);
            }
        }
        qint64 room = m_rect.height() - height;
        // The takers share their own heights as well as the leftover, so that they end up equally
        // tall rather than growing by equal amounts.
        for (const qsizetype i : std::as_const(takers))
            room += m_entries.at(i).height;
        // Takers asking for 10, 60 and 20 with 30 left over share a room of 120. The share is 40,
        // so the 60 drops out; the other two then share 60 and get 30 each, growing by 20 and 10.
        // Each removal changes the share, so the check starts over.
        for (bool settled = false; !settled && !takers.isEmpty();) {
            settled = true;
            const qint64 share = room / takers.size();
            for (qsizetype t = 0; t < takers.size(); ++t) {
                if (m_entries.at(takers.at(t)).height > share) {
                    room -= m_entries.at(takers.at(t)).height;
                    takers.remove(t);
                    settled = false;
                    break;
                }
            }
        }
        // The shares rounded so that they add up to the room.
        const qint64 n = takers.size();
        // A room of 100 for three gives the bounds 33, 67 and 100, so shares of 33, 34 and 33.
        // Without takers n is 0, but then the loop below does not run and nothing is divided by
        // it.
        const auto upto = [room, n](qint64 k) { return static_cast<int>((room * k + n / 2) / n); };
        for (qsizetype t = 0; t < n; ++t) {
            Entry &entry = m_entries[takers.at(t)];
            entry.extra = upto(t + 1) - upto(t) - entry.height;
        }
    }

    const int x = m_rect.x() + left;
    const int width = std::max(0, m_rect.width() - left - right);
    int y = m_rect.y() + top;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        entry.target = QRect(x, y, width, entry.height + entry.extra);
        y += entry.target.height() + gap_after(entry, i);
    }
}

void ListLayout::place_items(bool all, const QElapsedTimer *clock, qint64 budget_ns)
{
    update_places();
    // Counted afresh on each pass, so has_waiting_items reflects the latest places and band.
    m_waiting = 0;
    for (Entry &entry : m_entries) {
        if (entry.placed == entry.target)
            continue;
        QWidget *widget = entry.widget;
        // A hidden widget takes no geometry; it gets its place when shown.
        if (widget && entry.empty)
            continue;
        // Geometry costs little for what is not drawn; a widget shown is
        // moved or resized (and laid out again inside) at once.
        const bool now = !widget || m_band.isNull() || !widget->isVisible() || in_band(entry.target)
                         || in_band(widget->geometry()) || (all && (!clock || clock->nsecsElapsed() < budget_ns));
        if (!now) {
            ++m_waiting;
            continue;
        }
        // A widget not shown yet is empty to its layout item, which would
        // not place it.
        if (widget && widget->isHidden())
            widget->setGeometry(entry.target);
        else
            entry.item->setGeometry(entry.target);
        // Records what was asked for, not what the widget took: one kept smaller by its maximum
        // size would otherwise differ from its target and be set again on each pass.
        entry.placed = entry.target;
    }
}

bool ListLayout::in_band(const QRect &rect) const
{
    // The edges are half open: with a band of top 100, an item at 80 of height 20 ends where the
    // band begins and is out, one of height 21 is in. An item without height is never in.
    return rect.height() > 0 && rect.top() < m_band.top() + m_band.height() && rect.top() + rect.height() > m_band.top();
}
