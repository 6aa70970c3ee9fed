#pragma once

#include <QHash>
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

// The players seen so far, full name -> upper-case country code (possibly
// empty), persisted in ~/.corvane/known_players.json; starts from the seed
// list beside the program. It keeps the most recently seen MAX_PLAYERS
// players, and no more than its file can hold in MAX_FILE_BYTES, so that a
// scoreboard that keeps inventing names never makes the file too big to
// read; the seed's players always stay.
class PlayerCache final
{
public:
    static constexpr qsizetype MAX_PLAYERS = 5000;
    static constexpr qint64 MAX_FILE_BYTES = 4 * 1024 * 1024;

    PlayerCache();
    // Starts from the given seed file instead of the one beside the program.
    explicit PlayerCache(const QString &seed_path);
    Q_DISABLE_COPY_MOVE(PlayerCache)

    // Folds the players in; saves once when anything changed.
    void merge(const QMap<QString, QString> &players);
    QMap<QString, QString> all() const;

private:
    void save() const;
    void put(const QString &name, const QString &code);
    // Drops the players seen least recently (those of the file before the
    // ones seen since), the seed's excepted, until the bounds hold; true
    // when any went.
    bool forget_beyond_bounds();
    bool beyond_bounds() const;

    QString m_seed_path;
    QMap<QString, QString> m_players;
    // Names whose stored value was not a text; the next merge that names
    // them treats them as new.
    QSet<QString> m_without_code;
    // The merge that last named each player (the file's players: none).
    QHash<QString, quint64> m_last_seen;
    quint64 m_merges = 0;
    // What the players take in the file.
    qint64 m_file_bytes = 0;
};
