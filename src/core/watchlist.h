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
    void save() const;

    QSet<QString> m_names;
};

// Every player seen so far, full name -> upper-case country code (possibly
// empty), persisted in ~/.corvane/known_players.json; starts from the seed
// list beside the program.
class PlayerCache final
{
public:
    PlayerCache();
    // Starts from the given seed file instead of the one beside the program.
    explicit PlayerCache(const QString &seed_path);
    Q_DISABLE_COPY_MOVE(PlayerCache)

    // Folds the players in; saves once when anything changed.
    void merge(const QMap<QString, QString> &players);
    QMap<QString, QString> all() const;

private:
    void save() const;

    QMap<QString, QString> m_players;
    // Names whose stored value was not a text; the next merge that names
    // them treats them as new.
    QSet<QString> m_without_code;
};
