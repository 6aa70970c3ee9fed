#pragma once

#include "core/held_saves.h"

#include "api/models.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class SettingsStore;
class WatchlistStore;

// One change in a watched player's match that reaches the user.
// event_type is one of "started", "game", "set", "ended", "postponed",
// "resumed", "deuce", "break_point".
struct NotificationEvent {
    QString event_type;
    QString player_name;
    Match match;
    QString detail;
};

Q_DECLARE_METATYPE(NotificationEvent)

// The one-line Portuguese sentence shown for an event (tray balloon, banner).
QString compose_message(const NotificationEvent &event);

// Small rules on one match, shared by the engine and the messages.
namespace notifier {

// Home player, away player, then the home and away partners when present.
QStringList _players_in_match(const Match &match);
// Both current-game point values are 40 (absent counts as 0).
bool _is_deuce(const Match &match);
// The receiver has at least 40 and more than the server; false without a server.
bool _is_break_point(const Match &match);
// Completed sets as "6–4 3–6", or "–" when there is none.
QString _score_str(const Match &match);
// Last word of the short name (or of the full name when the short name is
// blank); empty when both are blank.
QString _surname(const Player &player);
// 1 -> "1º", 6 -> "6º".
QString _ordinal(int number);

} // namespace notifier

// The matches whose start was already announced, with the local time of the
// announcement, persisted in ~/.corvane/notified_started.json so that a
// restart does not announce a running match again. Entries older than three
// days are dropped when the cache is built.
class NotifiedStartCache final
{
public:
    // Local time now; tests drive their own.
    using Clock = std::function<QDateTime()>;

    static constexpr int NOTIFIED_STARTED_MAX_AGE_DAYS = 3;

    explicit NotifiedStartCache(Clock clock = {});
    Q_DISABLE_COPY_MOVE(NotifiedStartCache)

    bool seen(std::int64_t match_id) const;
    // Remembers the id with the current local time and saves at once.
    void mark(std::int64_t match_id);
    // Drops the id and saves; writes nothing when the id is unknown.
    void forget(std::int64_t match_id);

    // Remembered ids (decimal text) in the order they entered.
    QStringList ids() const { return m_order; }

    // While held (HeldSaves), changes are saved once when the hold ends:
    // the starts of one refresh are written with one save.
    void hold_saves();
    void release_saves();

private:
    void _load();
    void _save();

    Clock m_clock;
    QStringList m_order;
    QHash<QString, QString> m_stamps;
    SaveHolds m_save_holds;
};

// Compares each refreshed list of matches with the previous one and emits an
// event for every change in a watched player's match that the settings allow.
class NotificationEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationEngine)

public:
    NotificationEngine(WatchlistStore &watchlist, SettingsStore &settings, QObject *parent = nullptr);
    ~NotificationEngine() override;

signals:
    void event_fired(const NotificationEvent &event);

public slots:
    void process(const MatchList &matches);

private:
    void _emit(const QString &event_type, const QString &player_name, const Match &match,
               const QString &detail);
    void _compare(const Match &prev, const Match &cur, const QString &player_name);

    WatchlistStore &m_watchlist;
    SettingsStore &m_settings;
    // The previous list (shared, not copied) and each id's place in it.
    MatchList m_previous;
    QHash<std::int64_t, qsizetype> m_previous_index;
    NotifiedStartCache m_started;
};
