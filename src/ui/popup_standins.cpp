/*
 * Fills the ticker, banner and panel roles with widgets that draw no content of their own, keep
 * just the matches or a count, and forward panel calls to the history and player stores when
 * given.
 */
#include "ui/popup_standins.h"

#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/watchlist.h"

#include <QMap>

TickerStandIn::TickerStandIn(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LiveTicker"));
    setFixedHeight(46);
    hide();
}

void TickerStandIn::set_matches(const MatchList &matches)
{
    // Taken before the list is replaced: going from two matches to three emits nothing, from two
    // to none does.
    const bool had = has_matches();
    m_matches = matches;
    if (had != has_matches())
        emit height_changed();
}

BannerStandIn::BannerStandIn(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NotificationBanner"));
    setFixedHeight(0);
}

void BannerStandIn::enqueue(const NotificationEvent &)
{
    ++m_queued;
}

PanelStandIn::PanelStandIn(const QString &object_name, NotificationHistory *history, PlayerCache *players,
                           QWidget *parent)
    : QWidget(parent)
    , m_history(history)
    , m_players(players)
{
    setObjectName(object_name);
}

void PanelStandIn::mark_all_read()
{
    if (m_history)
        m_history->mark_all_read();
    // Emitted without a history too, so a listener still hears 0.
    emit unread_changed(0);
}

void PanelStandIn::update_players(const MatchList &matches)
{
    if (!m_players)
        return;
    // Keyed by name: a player in several matches gives one entry, with the country code seen last.
    QMap<QString, QString> players;
    for (const Match &match : matches) {
        for (const Player &player : {match.home_player, match.away_player})
            players.insert(player.name, player.country_code);
    }
    m_players->merge(players);
}
