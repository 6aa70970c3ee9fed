#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// The user's favourite players (full names, compared exactly), persisted in
// ~/.corvane/watchlist.json.
class WatchlistStore final
{
public:
    WatchlistStore();
    Q_DISABLE_COPY_MOVE(WatchlistStore)

    void add(const QString &name);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    // A snapshot: later changes do not alter it.
    QSet<QString> all() const;

private:
    QSet<QString> m_names;
};

// Every player seen so far, full name -> upper-case country code (possibly
// empty), persisted in ~/.corvane/known_players.json; starts from the seed
// list beside the program.
class PlayerCache final
{
public:
    PlayerCache();
    Q_DISABLE_COPY_MOVE(PlayerCache)

    // Folds the players in; saves once when anything changed.
    void merge(const QMap<QString, QString> &players);
    QMap<QString, QString> all() const;

private:
    QMap<QString, QString> m_players;
};
