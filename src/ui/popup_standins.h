#pragma once

// Minimal stand-ins for children of the popup that are built in their own
// modules: the live ticker, the in-window banner and the three side panels.
// Each offers exactly the interface the popup uses, so the window can be
// built and tested before those modules are in; each is replaced by the real
// widget of the same role without changing the popup's logic.

#include "api/models.h"

#include <QWidget>

class NotificationHistory;
class PlayerCache;
struct NotificationEvent;

// The strip under the header that the collapsed window shows while matches
// are live: fixed 46 high, hidden at construction, height_changed when it
// goes from no match to some or back.
class TickerStandIn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TickerStandIn)

public:
    explicit TickerStandIn(QWidget *parent = nullptr);

    void set_matches(const MatchList &matches);
    bool has_matches() const { return !m_matches.isEmpty(); }

signals:
    void height_changed();

private:
    MatchList m_matches;
};

// The in-window banner: queues events.
class BannerStandIn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BannerStandIn)

public:
    explicit BannerStandIn(QWidget *parent = nullptr);

    void enqueue(const NotificationEvent &event);
    int queued() const { return m_queued; }

private:
    int m_queued = 0;
};

// A side panel: a close signal, and the store operations the popup calls.
class PanelStandIn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelStandIn)

public:
    PanelStandIn(const QString &object_name, NotificationHistory *history, PlayerCache *players,
                 QWidget *parent = nullptr);

    void refresh() {}
    void mark_all_read();
    void update_players(const MatchList &matches);

signals:
    void closed();
    void unread_changed(int count);
    void auto_hide_mode_changed(const QString &mode);

private:
    NotificationHistory *m_history = nullptr;
    PlayerCache *m_players = nullptr;
};
