#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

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
// through the socket to show its window, and ends. A lock left behind by an
// instance that died is taken over.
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
    // A lock file that cannot be read (cut short by a crash while it was
    // written) counts as left behind once it is this old.
    static constexpr int UNREADABLE_LOCK_AGE_MS = 5000;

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
    // nothing, even after a failure.
    void listen();

    // From a later start: asks the running instance to show its window.
    // True when it confirmed within the time-out.
    bool ask_to_show(int timeout_ms) const;

    // How long a later start waits for that answer. The running instance
    // answers from its event loop, which a slow start-up or a busy moment
    // (a cold disk, a loaded machine) can hold for a second or more; a
    // healthy one answers in milliseconds, so only a hung one costs the wait.
    static constexpr int ANSWER_TIMEOUT_MS = 5000;

    // Seam for tests.
    void set_request_timeout_ms(int ms) { m_request_timeout_ms = ms; }

signals:
    // Another start asked for the window.
    void show_requested();

private:
    bool take_lock();

    QString m_folder;
    QString m_socket_name;
    QLockFile m_lock;
    std::unique_ptr<InstanceChannel> m_channel;
    bool m_listen_tried = false; // once per instance, whatever came of it
    int m_request_timeout_ms = REQUEST_TIMEOUT_MS;
};
