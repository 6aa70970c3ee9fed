#pragma once

#include "core/mute.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class InstanceChannel;

// The local socket of the instance that runs on a profile folder. On Unix a
// socket file in the folder itself, which only its user can write, when the
// path fits in a socket address; else a name in the temporary folder made
// of the user id and a hash of the folder's path. On Windows a pipe named
// after the user and a hash of the folder's path.
QString instance_socket_name(const QString &profile_folder);

// Keeps one running instance per profile folder (~/.corvane). The first
// start holds a lock file in the folder and listens on the folder's local
// socket; a later start finds the lock held, asks the running instance
// through the socket to show its window (or to mute its notifications), and
// ends. A lock left behind by an instance that died is taken over. On
// Windows, which keeps a held file from being deleted, so is every lock file
// that can be deleted; elsewhere so is one that has not been refreshed for a
// day and for which no instance answers (left by another machine that
// shares or once had the folder).
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Claim {
        First,          // this is the instance: the lock is ours, requests come in
        AlreadyRunning, // another running instance holds the lock
        Unguarded,      // the lock cannot be made (no folder, no permission): run alone
    };

    // A request not finished this long after it connected is dropped.
    static constexpr int REQUEST_TIMEOUT_MS = 2000;
    // Where a held lock file may be deleted (not on Windows): a lock file
    // that cannot be read (cut short by a crash while it was written) counts
    // as left behind once it is this old.
    static constexpr int UNREADABLE_LOCK_AGE_MS = 5000;
    // The socket is looked at this often, and listened on again once it can
    // be when it stopped.
    static constexpr int LISTEN_CHECK_MS = 2000;
    // There too, the running instance touches its lock file this often, so
    // that a lock untouched for ABANDONED_LOCK_AGE_S has no live holder,
    // wherever that was (the lock of another machine names a process that
    // cannot be checked from here).
    static constexpr int LOCK_REFRESH_MS = 60 * 60 * 1000;
    static constexpr qint64 ABANDONED_LOCK_AGE_S = 24 * 60 * 60;
    // How long an abandoned-looking lock's instance has to take a connection.
    static constexpr int PROBE_TIMEOUT_MS = 1000;

    explicit SingleInstance(const QString &profile_folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Listening {
        Now,   // claim() starts to listen
        Later, // the caller calls listen() once it is ready to (start-up: after the first frame)
    };

    // Takes the lock, creating the folder when missing, and starts to listen
    // now or leaves that to listen(). Meanwhile a later start waits for the
    // socket as long as its time-out allows.
    Claim claim(Listening listening = Listening::Now);
    // Listens for later starts, once the lock is ours; a second call does
    // nothing, even after a failure. Each time the socket stops or cannot
    // listen, and when it listens again, one line on stderr says so.
    void listen();

    // The running instance's answer to a mute request: applies it and gives
    // the mute's end after it (invalid when not muted). Set before listen();
    // without one, mute requests get no answer.
    using MuteHandler = std::function<QDateTime(const MuteRequest &)>;
    void set_mute_handler(MuteHandler handler) { m_mute_handler = std::move(handler); }

    // From a later start: asks the running instance to show its window.
    // True when it confirmed within the time-out.
    bool ask_to_show(int timeout_ms) const;
    // From a later start: asks the running instance to end, and waits
    // until it has let go of the lock, which this one then holds. True when
    // that happened within the time-out.
    bool ask_to_quit(int timeout_ms);
    // From a later start: passes a mute request on; the mute's end after it
    // (invalid when the mute is off), or nothing when no answer came.
    std::optional<QDateTime> ask_to_mute(const MuteRequest &request, int timeout_ms) const;
    // For a later start that got no answer: the lock file that keeps it out
    // and who holds it, as advice to remove it when no instance runs.
    QString lock_advice() const;

    // How long a later start waits for that answer. The running instance
    // answers from its event loop, which a slow start-up or a busy moment
    // (a cold disk, a loaded machine) can hold for a second or more; a
    // healthy one answers in milliseconds, so only a hung one costs the wait.
    static constexpr int ANSWER_TIMEOUT_MS = 5000;
    // How long a later start waits for the running instance to end (it
    // writes nothing on the way out), and how often it looks.
    static constexpr int QUIT_TIMEOUT_MS = 10000;
    static constexpr int QUIT_POLL_MS = 50;

    // Seams for tests.
    void set_request_timeout_ms(int ms) { m_request_timeout_ms = ms; }
    void set_listen_check_ms(int ms) { m_listen_check_ms = ms; }
    void set_lock_refresh_ms(int ms) { m_lock_refresh.setInterval(ms); }

signals:
    // Another start asked for the window.
    void show_requested();
    // Another start asked this instance to end (it waits for the end).
    void quit_requested();

private:
    // The system's own (single_instance_posix.cpp, single_instance_windows.cpp).
    bool take_lock();
    void keep_lock_fresh();

    QByteArray answer(const QByteArray &request);
    std::optional<QByteArray> ask(const QByteArray &request, int timeout_ms) const;

    QString m_folder;
    QString m_lock_path;
    QString m_socket_name;
    QLockFile m_lock;
    std::unique_ptr<InstanceChannel> m_channel;
    bool m_listen_tried = false; // once per instance, whatever came of it
    int m_request_timeout_ms = REQUEST_TIMEOUT_MS;
    int m_listen_check_ms = LISTEN_CHECK_MS;
    QTimer m_lock_refresh;
    MuteHandler m_mute_handler;
};
