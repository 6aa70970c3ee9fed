#include "core/single_instance.h"

#include "core/instance_channel.h"
#include "core/single_instance_platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Qt binds the socket under a temporary name a few characters longer than
// the path and then renames it; both must fit in a socket address (104
// bytes on some systems, 108 on Linux).
constexpr qsizetype MAX_SOCKET_PATH = 90;

// Whether a lock file that Qt could not tell stale, last modified then, has
// no live holder.
bool lock_is_abandoned(const QLockFile &lock, const QDateTime &modified, const QString &socket_name)
{
    const qint64 age_ms = qAbs(modified.msecsTo(QDateTime::currentDateTime()));
    qint64 pid = 0;
    QString host;
    QString app;
    // A lock file that names no process cannot be checked. Once it is old
    // enough not to be one that another start is writing right now, it is
    // what a crash left, and would otherwise keep every later start out.
    if (!lock.getLockInfo(&pid, &host, &app))
        return age_ms >= SingleInstance::UNREADABLE_LOCK_AGE_MS;
    // Qt could not tell its holder gone: another machine's process (a
    // restored or shared home folder), or one of this machine that lives.
    // A live instance touches its lock every hour and takes connections.
    if (age_ms < SingleInstance::ABANDONED_LOCK_AGE_S * 1000)
        return false;
    QString error;
    const std::unique_ptr<InstanceChannel> channel = open_instance_channel(&error);
    return !channel || !channel->answers(socket_name, SingleInstance::PROBE_TIMEOUT_MS);
}

} // namespace

QString single_instance_platform::socket_name(const QString &folder)
{
    const QString in_folder = folder + QStringLiteral("/instance.sock");
    if (QFile::encodeName(in_folder).size() <= MAX_SOCKET_PATH)
        return in_folder;
    return QDir::tempPath() + QStringLiteral("/corvane-%1-%2").arg(::geteuid()).arg(short_hash(folder));
}

// A lock file stays where it is while its holder runs, and a process that
// died leaves it behind: what it says and when it was last touched tell
// whether it is still held.
bool SingleInstance::take_lock()
{
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError)
        return false;
    const QDateTime modified = QFileInfo(m_lock_path).lastModified();
    if (!lock_is_abandoned(m_lock, modified, m_socket_name))
        return false;
    // Only the file that was judged: a start that took it over meanwhile
    // has written a new one.
    if (QFileInfo(m_lock_path).lastModified() != modified)
        return false;
    m_lock.removeStaleLockFile();
    return m_lock.tryLock(0);
}

void SingleInstance::keep_lock_fresh()
{
    // Its modification time alone; what it says stays the lock's.
    connect(&m_lock_refresh, &QTimer::timeout, this, [path = m_lock_path] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    });
    m_lock_refresh.start();
}
