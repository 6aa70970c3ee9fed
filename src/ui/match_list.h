#pragma once

#include "api/models.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <optional>

class FlagCache;
class ListLayout;
class MatchCard;
class WatchlistStore;

class QElapsedTimer;
class QLayoutItem;
class QSpacerItem;
class QTimer;

// Which matches the list shows; each filter applies only when set.
struct MatchFilters {
    std::optional<QString> tournament;
    std::optional<MatchCategory> category;
    std::optional<QString> court;
};

// The tournaments of the matches, in the order of their first matches.
QStringList tournament_names(const MatchList &matches);

// The scrolling list of the day's matches, grouped by tournament: a header
// per tournament, the court bar under the first one, and a card per match;
// or the empty texts, or the loading placeholder.
//
// A new list keeps the cards whose match and look are unchanged. The cards
// in sight are built first, as many in the list's own turn as its share of
// time allows (one at least), and the others over the following turns of
// the event loop, a few at a time, in slots of a card's height, so the list has
// its final height from the start; what was taken out is hidden and deleted
// the same way. Scrolling, resizing or showing the list builds what comes
// into sight there and then. The list's layout places only what changed,
// and of that only what is in or near sight at once; the rest as the view
// comes to it, or over the following turns.
class MatchListView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchListView)

public:
    // The court bar is the list's to place: under the first group header
    // while there is one, else out of sight. Whether it shows is its own
    // choice.
    MatchListView(FlagCache &flag_cache, WatchlistStore *watchlist, QWidget &court_bar,
                  QWidget *parent = nullptr);
    ~MatchListView() override;

    // The groups of the matches that pass the filters, in the order of
    // their first matches, or the empty day's text. With keep_cards false
    // every card is built afresh.
    void show_matches(const MatchList &matches, const MatchFilters &filters, bool keep_cards = true);
    void show_loading_placeholder();
    bool shows_loading_placeholder() const { return m_placeholder_shown; }
    // Nothing but the list's margins.
    void show_blank();
    // The court bar was updated: the list keeps its choice to be shown for
    // the times it puts the bar back.
    void court_bar_updated();

    // Builds the cards still waiting, deletes the ones taken out and places
    // every item, at once.
    void complete_card_work();
    // Cards waiting to be built or deleted, or items to be placed.
    bool card_work_pending() const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    // Empties the list; what it held is deleted over the next turns.
    void _clear_list();
    // With the court bar's old item, when it had one.
    void _add_court_bar_to_list(QLayoutItem *item = nullptr);
    // A widget taken out of the list: hidden at once when in the view (the
    // card work hides the others), deleted by the card work later.
    void _retire(QWidget *widget, const QRect &view);
    // An item taken out of the list and not put back: the court bar goes
    // back to its park, widgets are retired, spacers deleted.
    void _drop_list_item(QLayoutItem *item, const QRect &view);
    // The slot of a card not built yet, for the match at row of the list
    // shown: a spacer of the card's height.
    void _add_card_slot(qsizetype row, const QString &color);
    void _build_card_at(qsizetype pending_index);
    int _card_height_guess(const Match &match) const;
    // Builds the cards in sight within the turn's share of time, measured
    // from clock; false when some are left for the next turn.
    bool _build_cards_in_sight(const QElapsedTimer &clock);
    // The part of the list in sight, in the list's coordinates.
    QRect _list_view() const;
    // Hides the old widgets still shown: with a clock, in order while the
    // turn's share of time lasts; without, those in sight.
    void _hide_retired(const QElapsedTimer *clock);
    void _delete_first_retired();
    // More of the list comes into sight (scrolled, shown, resized).
    void _on_list_moved();
    void _do_card_work();

    FlagCache &m_flag_cache;
    WatchlistStore *m_watchlist = nullptr;
    QWidget *_content = nullptr;
    ListLayout *_content_layout = nullptr;

    QWidget *m_court_bar = nullptr;
    // Holds the court bar, out of sight, while it is not in the list.
    QWidget *m_court_park = nullptr;
    // The court bar's own choice to be shown, kept while it is parked.
    bool m_court_bar_wanted = false;

    // The matches last shown, while some of their cards wait to be built.
    MatchList m_matches;
    // A card of the list not built yet, top to bottom: its slot, the row
    // of its match and its stripe.
    struct PendingCard {
        QSpacerItem *slot = nullptr;
        qsizetype row = 0;
        QString color;
    };
    QList<PendingCard> m_pending_cards;
    // Taken out of the list, waiting to be deleted (those that were out of
    // sight also to be hidden).
    QList<QPointer<QWidget>> m_retired;
    // How many of the first ones are hidden.
    qsizetype m_retired_hidden = 0;
    QTimer *m_card_work = nullptr;
    bool m_placeholder_shown = false;
    // The height of the last card built, by whether it was live.
    QHash<bool, int> m_card_heights;
};
