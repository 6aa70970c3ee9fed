#include "ui/match_list.h"

#include "ui/animated_widgets.h"
#include "ui/category_colors.h"
#include "ui/elided_label.h"
#include "ui/frame_margins.h"
#include "ui/list_layout.h"
#include "ui/match_card.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The share of one turn of the event loop that building or deleting cards
// out of sight may take.
constexpr qint64 CARD_WORK_BUDGET_NS = 4'000'000;

const QString ACCENT = QStringLiteral("#E94560");

} // namespace

QStringList tournament_names(const MatchList &matches)
{
    QStringList names;
    for (const Match &match : matches) {
        if (!names.contains(match.tournament.name))
            names.append(match.tournament.name);
    }
    return names;
}

MatchListView::MatchListView(FlagCache &flag_cache, WatchlistStore *watchlist, QWidget &court_bar, QWidget *parent)
    : QScrollArea(parent)
    , m_flag_cache(flag_cache)
    , m_watchlist(watchlist)
    , m_court_bar(&court_bar)
{
    setObjectName(QStringLiteral("MatchScroll"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_card_work = new QTimer(this);
    m_card_work->setSingleShot(true);
    m_card_work->setInterval(0);
    connect(m_card_work, &QTimer::timeout, this, &MatchListView::_do_card_work);

    m_court_park = new QWidget(this);
    m_court_park->hide();
    m_court_bar->setParent(m_court_park);
    m_court_bar_wanted = !m_court_bar->isHidden();

    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("MatchContent"));
    _content_layout = new ListLayout(*_content);
    _content_layout->setContentsMargins(0, 6, 0, 6);
    _content_layout->setSpacing(2);
    _content_layout->add_stretch();
    setWidget(_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &MatchListView::_on_list_moved);
}

MatchListView::~MatchListView()
{
    // Taking the widgets down moves the scroll bar; nothing may call into
    // the list once its own members are gone.
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
}

void MatchListView::show_matches(const MatchList &matches, const MatchFilters &filters, bool keep_cards)
{
    // The list is put together again from its old items where it can: a
    // card whose record, stripe and stars are the same, a group header of
    // the same name and the court bar keep their layout items, so only what
    // changed is built, laid out and painted again. The cards not in sight
    // are built later (slots of their height until then).
    //
    // The turn's share of time for the cards in sight counts from here:
    // taking a long list apart spends some of it.
    QElapsedTimer clock;
    clock.start();
    m_placeholder_shown = false;
    m_pending_cards.clear();
    m_matches = matches;
    // The old items: the cards in list order, the group headers by text and
    // the court bar's item; the rest goes, and so does what is not taken
    // again.
    struct OldCard {
        MatchCard *card = nullptr;
        QLayoutItem *item = nullptr;
        bool kept = false;
    };
    QList<OldCard> old_cards;
    old_cards.reserve(keep_cards ? _content_layout->count() : 0);
    QHash<QString, QLayoutItem *> old_headers;
    QLayoutItem *court_item = nullptr;
    QList<QLayoutItem *> unused;
    for (QLayoutItem *item : _content_layout->take_all()) {
        QWidget *widget = item->widget();
        if (!widget)
            delete item;
        else if (widget == m_court_bar)
            court_item = item;
        else if (auto *card = keep_cards ? qobject_cast<MatchCard *>(widget) : nullptr)
            old_cards.append({card, item});
        else if (keep_cards && widget->objectName() == QLatin1String("TournamentGroupHeader"))
            old_headers.insert(static_cast<QLabel *>(widget)->text(), item);
        else
            unused.append(item);
    }
    // The old cards by id, those of the same id chained first to last.
    QHash<std::int64_t, qsizetype> first_with_id;
    first_with_id.reserve(old_cards.size());
    QList<qsizetype> next_with_id(old_cards.size(), -1);
    for (qsizetype i = old_cards.size() - 1; i >= 0; --i) {
        const std::int64_t id = old_cards.at(i).card->match().id;
        if (const auto first = first_with_id.find(id); first != first_with_id.end()) {
            next_with_id[i] = *first;
            *first = i;
        } else {
            first_with_id.insert(id, i);
        }
    }
    const auto kept_card = [this, &old_cards, &first_with_id, &next_with_id](const Match &match,
                                                                             const QString &color) -> QLayoutItem * {
        for (qsizetype i = first_with_id.value(match.id, -1); i >= 0; i = next_with_id.at(i)) {
            OldCard &old = old_cards[i];
            if (!old.kept && old.card->match() == match && old.card->stripe_color() == color
                && old.card->shows_watchlist(m_watchlist)) {
                old.kept = true;
                return old.item;
            }
        }
        return nullptr;
    };
    // What was not taken again goes, and the cards in sight are built.
    const auto finish = [this, &clock, &old_cards, &old_headers, &court_item, &unused] {
        const QRect view = _list_view();
        for (const OldCard &old : std::as_const(old_cards)) {
            if (!old.kept)
                _drop_list_item(old.item, view);
        }
        for (QLayoutItem *item : std::as_const(old_headers))
            _drop_list_item(item, view);
        if (court_item)
            _drop_list_item(court_item, view);
        for (QLayoutItem *item : std::as_const(unused))
            _drop_list_item(item, view);
        _build_cards_in_sight(clock);
        if (card_work_pending())
            m_card_work->start();
    };

    // The groups: the tournaments of the matches that pass the tournament
    // and category filters, in the order of their first matches, each with
    // the rows of its matches that pass the court filter too. The court
    // filter leaves a group without cards, not without its header.
    QStringList groups;
    QHash<QString, qsizetype> group_of;
    QList<QList<qsizetype>> rows_of_group;
    for (qsizetype row = 0; row < matches.size(); ++row) {
        const Match &match = matches.at(row);
        if (filters.tournament && match.tournament.name != *filters.tournament)
            continue;
        if (filters.category && match.category != *filters.category)
            continue;
        auto group = group_of.constFind(match.tournament.name);
        if (group == group_of.cend()) {
            group = group_of.insert(match.tournament.name, groups.size());
            groups.append(match.tournament.name);
            rows_of_group.append(QList<qsizetype>());
        }
        if (!filters.court || match.court == *filters.court)
            rows_of_group[*group].append(row);
    }

    if (groups.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Nenhuma partida encontrada para esta data."), _content);
        empty->setObjectName(QStringLiteral("EmptyState"));
        empty->setAlignment(Qt::AlignCenter);
        keep_contents_margins(empty, QMargins(0, 40, 0, 40));
        _content_layout->addWidget(empty);
        _content_layout->add_stretch();
        finish();
        return;
    }

    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QString text = groups.at(g).toUpper();
        if (QLayoutItem *header = old_headers.take(text)) {
            _content_layout->put_back(header);
        } else {
            // A long name is cut with "…" rather than widening the list.
            auto *label = new ElidedLabel(text, _content);
            label->setObjectName(QStringLiteral("TournamentGroupHeader"));
            // Its height counts in finding the cards in sight.
            label->ensurePolished();
            _content_layout->addWidget(label);
        }
        if (g == 0)
            _add_court_bar_to_list(std::exchange(court_item, nullptr));

        for (const qsizetype row : std::as_const(rows_of_group.at(g))) {
            const Match &match = matches.at(row);
            const QString color = filters.category ? QString() : category_color(match.category);
            if (QLayoutItem *card = kept_card(match, color)) {
                _content_layout->put_back(card);
            } else {
                _add_card_slot(row, color);
                // The first card ever is built at once: its height sizes the slots.
                if (m_card_heights.isEmpty())
                    _build_card_at(m_pending_cards.size() - 1);
            }
        }
        if (rows_of_group.at(g).isEmpty()) {
            auto *none = new QLabel(QStringLiteral("Nenhuma partida encontrada para esta quadra."), _content);
            none->setObjectName(QStringLiteral("EmptyState"));
            none->setAlignment(Qt::AlignCenter);
            keep_contents_margins(none, QMargins(0, 20, 0, 20));
            _content_layout->addWidget(none);
        }
    }
    _content_layout->add_stretch();
    finish();
}

void MatchListView::show_loading_placeholder()
{
    _clear_list();
    m_placeholder_shown = true;
    auto *container = new QWidget(_content);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 60, 0, 0);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *spinner = new SpinnerWidget(44, ACCENT, container);
    spinner->set_backdrop({QStringLiteral("QScrollArea")});
    row->addWidget(spinner);
    row->addStretch();
    layout->addLayout(row);
    auto *text = new QLabel(QStringLiteral("Carregando partidas…"), container);
    text->setObjectName(QStringLiteral("EmptyState"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    _content_layout->addWidget(container);
    _content_layout->add_stretch();
}

void MatchListView::show_blank()
{
    _clear_list();
    _content_layout->add_stretch();
}

void MatchListView::court_bar_updated()
{
    m_court_bar_wanted = !m_court_bar->isHidden();
}

void MatchListView::complete_card_work()
{
    m_card_work->stop();
    while (!m_pending_cards.isEmpty())
        _build_card_at(0);
    const QList<QPointer<QWidget>> retired = std::exchange(m_retired, {});
    m_retired_hidden = 0;
    for (const QPointer<QWidget> &widget : retired)
        delete widget.data();
    m_matches = {};
    _content_layout->place_waiting();
}

bool MatchListView::card_work_pending() const
{
    return !m_pending_cards.isEmpty() || !m_retired.isEmpty() || _content_layout->has_waiting_items();
}

bool MatchListView::viewportEvent(QEvent *event)
{
    // More of the list comes into sight.
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        _on_list_moved();
    return QScrollArea::viewportEvent(event);
}

void MatchListView::_clear_list()
{
    m_placeholder_shown = false;
    m_pending_cards.clear();
    m_matches = {};
    const QRect view = _list_view();
    while (QLayoutItem *item = _content_layout->takeAt(0))
        _drop_list_item(item, view);
}

void MatchListView::_drop_list_item(QLayoutItem *item, const QRect &view)
{
    if (QWidget *widget = item->widget()) {
        if (widget == m_court_bar)
            m_court_bar->setParent(m_court_park);
        else
            _retire(widget, view);
    }
    delete item;
}

void MatchListView::_retire(QWidget *widget, const QRect &view)
{
    // Only what is in sight is hidden at once; the rest over the next turns,
    // or as soon as the list moves onto it.
    if (widget->geometry().intersects(view))
        _content_layout->hide_child(*widget);
    m_retired.append(widget);
    if (!m_card_work->isActive())
        m_card_work->start();
}

void MatchListView::_add_court_bar_to_list(QLayoutItem *item)
{
    if (item)
        _content_layout->put_back(item);
    else
        _content_layout->addWidget(m_court_bar);
    if (m_court_bar_wanted)
        _content_layout->show_child(*m_court_bar);
    else
        _content_layout->hide_child(*m_court_bar);
}

int MatchListView::_card_height_guess(const Match &match) const
{
    const bool live = match.status == MatchStatus::LIVE;
    return m_card_heights.value(live, m_card_heights.value(!live, 0));
}

void MatchListView::_add_card_slot(qsizetype row, const QString &color)
{
    const Match &match = m_matches.at(row);
    // Unlike the card, a spacer gets no spacing beside it: the slot stands
    // for the card and the spacing before it, so the list has its final
    // height from the start.
    auto *slot = new QSpacerItem(0, _card_height_guess(match) + _content_layout->spacing(), QSizePolicy::Minimum,
                                 QSizePolicy::Fixed);
    _content_layout->addItem(slot);
    m_pending_cards.append({slot, row, color});
}

void MatchListView::_build_card_at(qsizetype pending_index)
{
    const PendingCard pending = m_pending_cards.takeAt(pending_index);
    const int index = _content_layout->indexOf(pending.slot);
    if (index < 0)
        return;
    delete _content_layout->takeAt(index);
    const Match &match = m_matches.at(pending.row);
    auto *card = new MatchCard(match, m_flag_cache, m_watchlist, pending.color, _content);
    // Polished first: the layout measures and places it as it comes in.
    card->ensurePolished();
    _content_layout->insert_widget(index, card);
    m_card_heights.insert(match.status == MatchStatus::LIVE, card->sizeHint().height());
    // Shown now rather than by the layout's queued call, so that its cost
    // falls in this turn.
    if (_content->isVisible())
        _content_layout->show_child(*card);
}

bool MatchListView::_build_cards_in_sight(const QElapsedTimer &clock)
{
    if (m_pending_cards.isEmpty() || !isVisible())
        return true;
    // The slots in sight, top to bottom, where the layout puts them.
    const QRect view = _list_view();
    const int end = view.top() + view.height();
    bool built = false;
    for (int i = _content_layout->index_at(view.top());
         i < _content_layout->count() && _content_layout->item_rect(i).top() < end; ++i) {
        QSpacerItem *slot = _content_layout->itemAt(i)->spacerItem();
        if (!slot)
            continue;
        for (qsizetype p = 0; p < m_pending_cards.size(); ++p) {
            if (m_pending_cards.at(p).slot != slot)
                continue;
            // The turn's share is spent: the next turn goes on. One card
            // at least, so that every turn shows more of the view.
            if (built && clock.nsecsElapsed() >= CARD_WORK_BUDGET_NS)
                return false;
            _build_card_at(p);
            built = true;
            break;
        }
    }
    return true;
}

QRect MatchListView::_list_view() const
{
    return QRect(0, verticalScrollBar()->value(), _content->width(), viewport()->height());
}

void MatchListView::_hide_retired(const QElapsedTimer *clock)
{
    if (clock) {
        while (m_retired_hidden < m_retired.size() && clock->nsecsElapsed() < CARD_WORK_BUDGET_NS) {
            if (QWidget *widget = m_retired.at(m_retired_hidden))
                _content_layout->hide_child(*widget);
            ++m_retired_hidden;
        }
        return;
    }
    const QRect view = _list_view();
    for (const QPointer<QWidget> &widget : std::as_const(m_retired)) {
        if (widget && !widget->isHidden() && widget->geometry().intersects(view))
            _content_layout->hide_child(*widget);
    }
}

void MatchListView::_delete_first_retired()
{
    delete m_retired.takeFirst().data();
    m_retired_hidden = std::max<qsizetype>(0, m_retired_hidden - 1);
}

void MatchListView::_on_list_moved()
{
    // What is in sight, and a view's height above and below it, is placed
    // where it belongs before it is painted.
    const QRect view = _list_view();
    _content_layout->set_band(view.adjusted(0, -view.height(), 0, view.height()));
    _hide_retired(nullptr);
    QElapsedTimer clock;
    clock.start();
    if (!_build_cards_in_sight(clock))
        m_card_work->start();
}

void MatchListView::_do_card_work()
{
    // The cards in sight first, then the old widgets still shown are
    // hidden, then the other cards are built top to bottom, an old one
    // deleted after each (the memory it leaves serves the next), then the
    // old ones left deleted, then the items out of sight placed.
    QElapsedTimer clock;
    clock.start();
    if (_build_cards_in_sight(clock)) {
        _hide_retired(&clock);
        while (clock.nsecsElapsed() < CARD_WORK_BUDGET_NS) {
            const bool built = !m_pending_cards.isEmpty();
            if (built)
                _build_card_at(0);
            if (m_retired_hidden > 0)
                _delete_first_retired();
            else if (!built)
                break;
        }
        if (clock.nsecsElapsed() < CARD_WORK_BUDGET_NS)
            _content_layout->place_waiting(&clock, CARD_WORK_BUDGET_NS);
    }
    // The cards keep their own records.
    if (m_pending_cards.isEmpty())
        m_matches = {};
    if (card_work_pending() && !m_card_work->isActive())
        m_card_work->start();
}
