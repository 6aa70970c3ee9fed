/*
 * Shows favourites and other known players as a searchable list, creating widgets only as far as
 * the user scrolls. _items_for() computes the whole list as plain items; m_built holds the widgets
 * of its first m_next_item entries, and _fill() extends them when the scroll bar nears its end. A
 * new search rebuilds everything from the top, while a refresh or a star click goes through
 * _rebuild_reusing(), which keeps unchanged widgets and the scroll position. Rows sit in block
 * widgets between the labels. Discarded widgets are hidden at once and deleted later in short
 * turns.
 */
#include "ui/watchlist_panel.h"

#include "core/watchlist.h"
#include "ui/flag_label.h"
#include "ui/frame_margins.h"
#include "ui/panel_header.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int FLAG_W = 24;
constexpr int FLAG_H = 16;

// Code-point order of two texts without converting them: UTF-16 units
// compare as code points once surrogates are moved above U+E000..U+FFFF.
bool code_point_before(const QString &a, const QString &b)
{
    // The units E000 to FFFF move down to D800 to F7FF, and surrogates move up to F800 to FFFF. So
    // U+FFFD (key F7FD) sorts before a character starting with D83D (key F83D), though its raw
    // unit is larger.
    const auto key = [](char16_t unit) {
        if (unit >= 0xE000)
            return unit - 0x800;
        if (unit >= 0xD800)
            return unit + 0x2000;
        return int(unit);
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return key(x) < key(y);
    }
    return a.size() < b.size();
}

QStringList in_code_point_order(QStringList names)
{
    // A QSet has no fixed order. Without sorting, favourites could change places between two
    // rebuilds, and _rebuild_reusing() relies on both lists having the same order.
    std::sort(names.begin(), names.end(), code_point_before);
    return names;
}

} // namespace

QMap<QString, QString> players_of(const MatchList &matches)
{
    QMap<QString, QString> players;
    const auto add = [&players](const Player &player) {
        if (!player.name.isEmpty())
            players.insert(player.name, player.country_code);
    };
    for (const Match &match : matches) {
        add(match.home_player);
        add(match.away_player);
        if (match.home_partner)
            add(*match.home_partner);
        if (match.away_partner)
            add(*match.away_partner);
    }
    return players;
}

WatchlistPanel::WatchlistPanel(WatchlistStore &watchlist, PlayerCache &player_cache, FlagCache &flag_cache,
                               QWidget *parent)
    : QWidget(parent)
    , m_watchlist(watchlist)
    , m_player_cache(player_cache)
    , m_flag_cache(flag_cache)
{
    setObjectName(QStringLiteral("WatchlistPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    const PanelHeader header = make_panel_header(QStringLiteral("Jogadores favoritos"), this);
    connect(header.close_button, &QPushButton::clicked, this, &WatchlistPanel::closed);
    root->addWidget(header.header);

    auto *search_bar = new QWidget(this);
    search_bar->setObjectName(QStringLiteral("WatchlistSearchBar"));
    auto *search_layout = new QHBoxLayout(search_bar);
    search_layout->setContentsMargins(10, 6, 10, 6);
    m_search = new QLineEdit(search_bar);
    m_search->setObjectName(QStringLiteral("WatchlistSearch"));
    m_search->setPlaceholderText(QStringLiteral("Buscar jogador\u2026"));
    connect(m_search, &QLineEdit::textChanged, this, &WatchlistPanel::rebuild);
    search_layout->addWidget(m_search);
    root->addWidget(search_bar);

    m_delete_timer = new QTimer(this);
    m_delete_timer->setSingleShot(true);
    // An interval of 0 fires once the event loop is reached again, after the handler that removed
    // the widgets has returned.
    m_delete_timer->setInterval(0);
    connect(m_delete_timer, &QTimer::timeout, this, &WatchlistPanel::_delete_some_removed);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("WatchlistScroll"));
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("WatchlistList"));
    m_list_layout = new QVBoxLayout(m_list);
    m_list_layout->setContentsMargins(0, 4, 0, 4);
    m_list_layout->setSpacing(0);
    scroll->setWidget(m_list);
    root->addWidget(scroll, 1);
    QScrollBar *bar = scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &WatchlistPanel::_fill_if_near_end);
    // Filling makes the list longer, which changes the range and calls the slot again. This
    // repeats until more than a viewport's height lies below the view or no item is left.
    connect(bar, &QScrollBar::rangeChanged, this, &WatchlistPanel::_fill_if_near_end);

    rebuild(QString());
}

void WatchlistPanel::update_players(const MatchList &matches)
{
    m_player_cache.merge(players_of(matches));
    // A refresh arrives every few seconds: one that lands while the user
    // scrolls through the open panel leaves the view where it is.
    if (isVisible())
        _rebuild_keeping_view();
    else
        m_stale = true;
}

void WatchlistPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        rebuild(m_search->text());
}

void WatchlistPanel::rebuild(const QString &search_text)
{
    // A new search shows its results from the top.
    _rebuild(search_text, FIRST_ROWS);
    QCoreApplication::sendPostedEvents(m_list, QEvent::LayoutRequest);
    m_scroll->verticalScrollBar()->setValue(0);
}

void WatchlistPanel::_rebuild(const QString &search_text, int first_rows)
{
    m_stale = false;
    while (QLayoutItem *item = m_list_layout->takeAt(0)) {
        // Taking an item out of the layout does not delete its widget, which stays a child of
        // m_list; _remove() hides it and queues it. Rows go together with their block.
        if (QWidget *widget = item->widget())
            _remove(widget);
        delete item;
    }
    // The stretch must be there before _fill(), because _insert() places widgets in front of the
    // last layout item.
    m_list_layout->addStretch();

    m_items = _items_for(search_text);
    m_built.clear();
    m_next_item = 0;
    m_rows_built = 0;
    _fill(first_rows);
}

QList<WatchlistPanel::Item> WatchlistPanel::_items_for(const QString &search_text) const
{
    // Favourites are listed whatever the search text is; only the other players are filtered. A
    // favourite is left out of the results, so no player gets two rows. A favourite the cache does
    // not know gets an empty code.
    QList<Item> items;
    const QMap<QString, QString> known = m_player_cache.all();
    const QSet<QString> favourites = m_watchlist.all();
    items.reserve(known.size() + favourites.size() + 2);
    if (!favourites.isEmpty()) {
        items.append({Item::Section, QStringLiteral("Meus favoritos"), {}, false});
        for (const QString &name : in_code_point_order(favourites.values()))
            items.append({Item::Row, name, known.value(name), true});
    }

    // The search ignores case and outer blanks: " ABC " looks for "abc" anywhere in a name. The
    // heading below still shows the text as typed.
    const QString key = search_text.trimmed().toLower();
    QList<std::pair<QString, QString>> results; // name and code
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (favourites.contains(it.key()))
            continue;
        if (!key.isEmpty() && !it.key().toLower().contains(key))
            continue;
        results.append({it.key(), it.value()});
    }
    if (!results.isEmpty()) {
        items.append({Item::Section,
                      key.isEmpty() ? QStringLiteral("Jogadores")
                                    : QStringLiteral("Resultados para \"") + search_text + QLatin1Char('"'),
                      {},
                      false});
        // In map order they are in code-point order already unless some
        // names lie beyond the basic plane.
        const auto by_name = [](const auto &a, const auto &b) { return code_point_before(a.first, b.first); };
        if (!std::is_sorted(results.cbegin(), results.cend(), by_name))
            std::sort(results.begin(), results.end(), by_name);
        for (const auto &[name, code] : std::as_const(results))
            items.append({Item::Row, name, code, false});
    }

    if (favourites.isEmpty() && results.isEmpty()) {
        items.append({Item::Empty,
                      key.isEmpty() ? QStringLiteral("Nenhum favorito ainda.\nBusque um jogador acima.")
                                    : QStringLiteral("Nenhum resultado."),
                      {},
                      false});
    }
    return items;
}

void WatchlistPanel::_rebuild_reusing(const QString &search_text, int max_rows)
{
    m_stale = false;
    const QList<Item> items = _items_for(search_text);

    // The built widgets by their text; a widget is taken for a new item that
    // shows the same in every respect. A row's star acts on its name and its
    // favourite state, so a reused row's star stays right.
    QHash<QString, qsizetype> old_index;
    old_index.reserve(m_next_item);
    // m_items and m_built run in parallel up to m_next_item; items beyond it have no widget to
    // reuse. If two items share a text, the later index wins, and the full comparison in same()
    // rejects a widget of another kind.
    for (qsizetype i = 0; i < m_next_item; ++i)
        old_index.insert(m_items.at(i).text, i);
    const auto same = [](const Item &a, const Item &b) {
        return a.kind == b.kind && a.favourite == b.favourite && a.code == b.code && a.text == b.text;
    };

    // The new items to build, as many rows as asked, each with the old
    // widget that shows the same, if any. Both lists are in the same order,
    // so a widget is taken only after the ones already taken; what would go
    // back up is made anew.
    QList<QWidget *> reused;
    qsizetype count = 0;
    int rows = 0;
    qsizetype last_taken = -1;
    // Example: the list shows "Jogadores", A, B, C and B becomes the first favourite. The new list
    // is "Meus favoritos", B, "Jogadores", A, C. The old B at index 2 differs in its favourite
    // state, so B is made anew; "Jogadores", A and C at 0, 1 and 3 are taken in rising order. Only
    // rows count towards max_rows, and a label after the last row is left to _fill().
    while (count < items.size() && rows < max_rows) {
        const Item &item = items.at(count++);
        QWidget *widget = nullptr;
        const auto found = old_index.constFind(item.text);
        if (found != old_index.cend() && *found > last_taken && same(m_items.at(*found), item)) {
            last_taken = *found;
            // The null left in m_built marks the widget as taken, so the clean-up below passes
            // over it.
            widget = std::exchange(m_built[last_taken], nullptr);
        }
        reused.append(widget);
        if (item.kind == Item::Row)
            ++rows;
    }

    // The old rows not taken go first, so that the blocks hold only the
    // rows that stay, in their order. Labels and blocks not taken go below.
    for (qsizetype i = 0; i < m_next_item; ++i) {
        QWidget *widget = m_built.at(i);
        if (widget && m_items.at(i).kind == Item::Row) {
            // Hiding alone would leave the row in the block's layout, and the insert position
            // counted in "at" would no longer match. removeWidget() does not change the parent:
            // the row stays a child of its block until it is deleted.
            widget->parentWidget()->layout()->removeWidget(widget);
            _remove(widget);
        }
    }
    QList<QWidget *> old_top;
    while (QLayoutItem *item = m_list_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            old_top.append(widget);
        delete item;
    }

    // The list again from the top: labels and blocks in order, new rows put
    // into the block of the rows around them.
    QList<QWidget *> top;
    QList<QWidget *> made;
    QList<QWidget *> built;
    built.reserve(count);
    QSet<QWidget *> blocks_taken;
    QWidget *block = nullptr;
    int at = 0;
    // From here on rows belong to this block, and "at" is the layout index after the last row
    // placed in it. Each kept or inserted row moves it on by one.
    const auto take_block = [&](QWidget *widget) {
        block = widget;
        at = 0;
        blocks_taken.insert(block);
        top.append(block);
    };
    for (qsizetype i = 0; i < count; ++i) {
        const Item &item = items.at(i);
        QWidget *widget = reused.at(i);
        if (item.kind != Item::Row) {
            // A label ends the block, so that rows of two sections never share one.
            block = nullptr;
            if (!widget) {
                widget = _make_label(item);
                made.append(widget);
            }
            top.append(widget);
            built.append(widget);
            continue;
        }
        if (widget && widget->parentWidget() != block) {
            QWidget *home = widget->parentWidget();
            if (blocks_taken.contains(home)) {
                // Its block lies above already: a new row instead.
                home->layout()->removeWidget(widget);
                _remove(widget);
                widget = nullptr;
            } else {
                take_block(home);
            }
        }
        if (widget) {
            ++at;
            built.append(widget);
            continue;
        }
        if (!block) {
            // A new row before the first kept one of its section goes at
            // the top of that row's block.
            for (qsizetype j = i + 1; j < count && items.at(j).kind == Item::Row; ++j) {
                if (QWidget *next = reused.at(j)) {
                    if (!blocks_taken.contains(next->parentWidget()))
                        take_block(next->parentWidget());
                    break;
                }
            }
        }
        if (!block) {
            take_block(_make_block());
            made.append(block);
        }
        QWidget *row = _make_row(item, block);
        // In a block that kept A and C, a new B comes when "at" is 1, after A; it is inserted at
        // index 1, and C then moves "at" from 2 to 3.
        qobject_cast<QVBoxLayout *>(block->layout())->insertWidget(at++, row);
        // Qt does not show a child added to a parent that is already visible. Rows in a newly made
        // block appear with it when it is shown at the end.
        if (!made.contains(block))
            row->show();
        built.append(row);
    }

    // What is left here are old labels with another text and blocks none of whose rows were kept.
    for (QWidget *widget : std::as_const(old_top)) {
        if (!top.contains(widget))
            _remove(widget);
    }
    for (QWidget *widget : std::as_const(top))
        m_list_layout->addWidget(widget);
    m_list_layout->addStretch();
    for (QWidget *widget : std::as_const(made))
        widget->show();

    // Replaced only now, because the steps above still read the old items and widgets. All four
    // must change together, or later fills would start at the wrong item.
    m_items = items;
    m_built = built;
    m_next_item = count;
    m_rows_built = rows;
}

bool WatchlistPanel::is_filling() const
{
    return m_next_item < m_items.size();
}

void WatchlistPanel::_delete_some_removed()
{
    // A block of rows or more each turn, for a few milliseconds at most
    // (a block of 60 rows takes about that), so no turn holds a frame.
    constexpr qint64 TURN_NS = 4'000'000;
    if (m_removed.isEmpty())
        return;
    QElapsedTimer clock;
    clock.start();
    // At least one widget goes each turn, however long it takes. With three that take 3 ms each,
    // two are deleted (6 ms) and the third waits for the next turn, so input and painting can come
    // in between.
    do
        delete m_removed.takeFirst().data();
    while (!m_removed.isEmpty() && clock.nsecsElapsed() < TURN_NS);
    if (!m_removed.isEmpty())
        m_delete_timer->start();
}

void WatchlistPanel::_fill_if_near_end()
{
    if (!is_filling())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // The difference is the number of pixels still hidden below the view. With a viewport of 400
    // and a maximum of 1000, filling starts at a value of 600. A list too short to scroll gives 0
    // and is filled as well.
    if (bar->maximum() - bar->value() <= m_scroll->viewport()->height())
        _fill(ROWS_PER_STEP);
}

void WatchlistPanel::_fill(int max_rows)
{
    // Every call begins a new block, so a long section is spread over several. Blocks already on
    // screen are not touched, and each new one is inserted when a label or the end of the step
    // closes it.
    QWidget *block = nullptr;
    const auto close_block = [&] {
        if (block)
            _insert(block);
        block = nullptr;
    };

    int rows = 0;
    while (m_next_item < m_items.size() && rows < max_rows) {
        const Item &item = m_items.at(m_next_item++);
        if (item.kind == Item::Row) {
            if (!block)
                block = _make_block();
            QWidget *row = _make_row(item, block);
            block->layout()->addWidget(row);
            m_built.append(row);
            ++rows;
            ++m_rows_built;
            continue;
        }
        close_block();
        QWidget *label = _make_label(item);
        m_built.append(label);
        _insert(label);
    }
    close_block();
}

void WatchlistPanel::_insert(QWidget *widget)
{
    // Before the closing stretch.
    m_list_layout->insertWidget(m_list_layout->count() - 1, widget);
    widget->show();
}

void WatchlistPanel::_remove(QWidget *widget)
{
    widget->hide();
    // Deletion has to wait: a click on a star ends up here while that button is still emitting its
    // signal, and deleting its row at once would destroy the sender.
    m_removed.append(widget);
    m_delete_timer->start();
}

QWidget *WatchlistPanel::_make_block()
{
    // Hidden until complete, so that its rows cost one layout pass.
    auto *block = new QWidget(m_list);
    block->hide();
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return block;
}

QWidget *WatchlistPanel::_make_label(const Item &item)
{
    auto *label = new QLabel(item.kind == Item::Section ? item.text.toUpper() : item.text, m_list);
    // The heading can contain the search text, which a label would otherwise read as rich text
    // when it looks like markup. Upper case is for display only; matching for reuse works on
    // item.text.
    label->setTextFormat(Qt::PlainText);
    if (item.kind == Item::Section) {
        label->setObjectName(QStringLiteral("WatchlistSection"));
    } else {
        label->setObjectName(QStringLiteral("EmptyState"));
        label->setAlignment(Qt::AlignCenter);
        keep_contents_margins(label, QMargins(0, 20, 0, 20));
    }
    return label;
}

QWidget *WatchlistPanel::_make_row(const Item &item, QWidget *parent)
{
    const QString &name = item.text;
    const bool favourite = item.favourite;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("WatchlistRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 6, 10, 6);
    layout->setSpacing(8);

    if (item.code.isEmpty()) {
        auto *placeholder = new QWidget(row);
        placeholder->setFixedSize(FLAG_W, FLAG_H);
        layout->addWidget(placeholder);
    } else {
        layout->addWidget(new FlagLabel(item.code, m_flag_cache, row));
    }

    auto *label = new QLabel(name, row);
    label->setObjectName(QStringLiteral("WatchlistPlayerName"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);

    auto *star = new QPushButton(favourite ? QStringLiteral("\u2605") : QStringLiteral("\u2606"), row);
    star->setObjectName(QStringLiteral("WatchlistStarBtn"));
    star->setToolTip(favourite ? QStringLiteral("Remover dos favoritos") : QStringLiteral("Adicionar aos favoritos"));
    star->setCursor(Qt::PointingHandCursor);
    // Name and state are captured by value, since the item belongs to a list that the next rebuild
    // replaces.
    connect(star, &QPushButton::clicked, this, [this, name, favourite] { _toggle(name, favourite); });
    layout->addWidget(star);
    return row;
}

void WatchlistPanel::_toggle(const QString &name, bool favourite)
{
    // The state is the one the row was built with. The name refers to the copy in the star's
    // handler, which outlives the rebuild below because removed rows are deleted later.
    if (favourite)
        m_watchlist.remove(name);
    else
        m_watchlist.add(name);
    _rebuild_keeping_view();
}

void WatchlistPanel::_rebuild_keeping_view()
{
    // As many rows as before, and the same scroll position once they are
    // laid out.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int value = bar->value();
    // Building fewer rows than before could make the list too short for the old scroll position.
    _rebuild_reusing(m_search->text(), std::max(m_rows_built, int(FIRST_ROWS)));
    // A scroll bar limits setValue() to its current range, so the pending layout is carried out
    // first.
    QCoreApplication::sendPostedEvents(m_list, QEvent::LayoutRequest);
    bar->setValue(value);
}
