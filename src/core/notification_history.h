#pragma once

#include "core/held_saves.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

struct NotificationEvent;

struct HistoryEntry {
    QString id;
    QString event_type;
    QString player_name;
    QString detail;
    QString timestamp; // local time, YYYY-MM-DDTHH:MM:SS
    bool read = false;

    bool operator==(const HistoryEntry &) const = default;
};

// The last notifications that reached the user, newest first, persisted in
// ~/.corvane/notification_history.json.
class NotificationHistory final
{
public:
    // The local time of day, injectable for tests.
    using Clock = std::function<QDateTime()>;

    NotificationHistory();
    explicit NotificationHistory(Clock clock);
    Q_DISABLE_COPY_MOVE(NotificationHistory)

    void push(const NotificationEvent &event);
    void mark_all_read();
    void delete_entry(const QString &id);
    void clear();
    QList<HistoryEntry> entries() const;
    int unread_count() const;

    // While held (HeldSaves), changes are saved once when the hold ends:
    // the events of one refresh are written with one save.
    void hold_saves();
    void release_saves();

private:
    void load();
    // After loading: keeps, in file order, the entries stamped later than
    // seven days ago, and of those the first ten, as a push would; true when
    // that dropped any.
    bool keep_what_a_push_would();
    void save();

    Clock m_clock;
    QList<HistoryEntry> m_entries;
    SaveHolds m_save_holds;
};
