#pragma once

#include "api/models.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class FlagCache;
class PlayerCache;
class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class WatchlistStore;

// The side panel in which the user picks favourite players: the favourites
// first, then every other known player, each with a flag and a star that
// moves the player between the two lists. A search field narrows the list
// of other players.
class WatchlistPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchlistPanel)

public:
    WatchlistPanel(WatchlistStore &watchlist, PlayerCache &player_cache, FlagCache &flag_cache,
                   QWidget *parent = nullptr);

    // Folds the players of the matches into the known players, then rebuilds
    // the list for the current search text (a hidden panel when it shows).
    void update_players(const MatchList &matches);

    // Rebuilds the list for a search text (what typing does).
    void rebuild(const QString &search_text);

    // A long list is built as it is scrolled: a rebuild makes the first rows
    // (more than a screenful), and each time the view comes within a screen
    // of the end the next rows follow. Typing into a list of thousands of
    // players so never waits for thousands of rows to be made and destroyed.
    // Rows are made in blocks, hidden until complete, so that the list's
    // layout runs once per block instead of once per row.
    static constexpr int FIRST_ROWS = 30;
    static constexpr int ROWS_PER_STEP = 60;
    // True while rows of the last rebuild are still to be built.
    bool is_filling() const;

signals:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One line of the list: a section label, a player row or the empty state.
    struct Item {
        enum Kind { Section, Row, Empty } kind = Row;
        QString text;
        QString code;
        bool favourite = false;
    };

    QList<Item> _items_for(const QString &search_text) const;
    void _rebuild(const QString &search_text, int first_rows);
    void _rebuild_keeping_view();
    void _rebuild_reusing(const QString &search_text, int max_rows);
    void _fill(int max_rows);
    void _fill_if_near_end();
    void _insert(QWidget *widget);
    void _remove(QWidget *widget);
    QWidget *_make_block();
    QWidget *_make_label(const Item &item);
    QWidget *_make_row(const Item &item, QWidget *parent);
    void _toggle(const QString &name, bool favourite);
    void _delete_some_removed();

    WatchlistStore &m_watchlist;
    PlayerCache &m_player_cache;
    FlagCache &m_flag_cache;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_list_layout = nullptr;
    QList<Item> m_items;
    // The widget of each item built so far (m_items up to m_next_item): a
    // label, or a row inside one of the list's blocks.
    QList<QWidget *> m_built;
    qsizetype m_next_item = 0;
    int m_rows_built = 0;
    // Removed blocks, deleted a few per turn of the event loop so that
    // dropping a long list does not stall the next keystroke.
    QList<QPointer<QWidget>> m_removed;
    QTimer *m_delete_timer = nullptr;
    // The known players changed while the panel was hidden.
    bool m_stale = false;
};

// Every named player of the matches (home, away and both partners) with the
// country code of their last occurrence, empty when they have none.
QMap<QString, QString> players_of(const MatchList &matches);
