#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringView>
#include <QTimer>

#include <functional>
#include <optional>

class SettingsStore;

// What the user asks of the mute, from the tray menu or the command line.
struct MuteRequest {
    enum class Kind {
        For,           // for a number of minutes from now
        UntilTomorrow, // until 08:00 of the next day, local time
        Off,           // notifications on again
    };
    Kind kind = Kind::Off;
    int minutes = 0; // Kind::For only: 1 to MAX_MUTE_MINUTES
};

// The longest mute one can ask for by minutes: a week.
inline constexpr int MAX_MUTE_MINUTES = 7 * 24 * 60;
// "Until tomorrow" ends at this hour of the next day.
inline constexpr int MUTE_TOMORROW_HOUR = 8;

// A mute's length as the command line writes it: a number of minutes (1 to
// MAX_MUTE_MINUTES, digits only) or "tomorrow". Anything else gives nothing.
std::optional<MuteRequest> parse_mute_length(QStringView text);

// The mute's end as the user reads it: "14:30" when that is the next 14:30
// (the end is less than a day away), else with the date in front, in that
// format ("05/01 14:30").
QString mute_end_text(const QDateTime &until, const QDateTime &now, const QString &date_format = QStringLiteral("dd/MM"));

// Keeps notifications quiet until a given time. While it lasts, events still
// reach the history and the bell, but no banner, balloon or desktop
// notification; the events held back meanwhile are counted, and told in one
// notification when it ends. The end is kept in settings.json under
// "muted_until" (an ISO 8601 date-time with its offset, null when not muted),
// so a restart or a crash stays muted until then; a value that does not
// parse, has no offset or lies in the past means not muted.
class NotificationMute final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationMute)

public:
    // Local time now; tests drive their own.
    using Clock = std::function<QDateTime()>;

    // While muted, the clock is read at least this often, so a mute ends on
    // time even when the wall clock jumps or the machine wakes from sleep.
    static constexpr int CHECK_MS = 60 * 1000;

    explicit NotificationMute(SettingsStore &settings, Clock clock = {}, QObject *parent = nullptr);

    bool is_muted() const { return m_until.isValid(); }
    // When the mute ends, in local time; invalid when not muted.
    QDateTime until() const { return m_until; }
    QDateTime now() const { return m_clock(); }

    // Mutes from now (ending on a whole minute, never earlier than asked),
    // moves the end of a running mute, or ends it.
    void apply(const MuteRequest &request);

    // An event kept quiet by the mute.
    void hold_back() { ++m_held_back; }
    int held_back() const { return m_held_back; }

    // Seam for tests: how often, at most, the clock is read.
    void set_check_interval_ms(int ms);

signals:
    // Muted, the end moved, or the mute ended.
    void changed();
    // The mute ended, its time having come or the user having lifted it,
    // with the number of events held back while it lasted.
    void ended(int held_back);

private:
    void mute_until(const QDateTime &until);
    void end();
    void check();
    void arm();

    SettingsStore &m_settings;
    Clock m_clock;
    QDateTime m_until;
    int m_held_back = 0;
    int m_check_ms = CHECK_MS;
    QTimer m_timer;
};
