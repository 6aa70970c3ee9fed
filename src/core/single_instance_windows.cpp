#include "core/single_instance.h"

#include "core/single_instance_platform.h"

QString single_instance_platform::socket_name(const QString &folder)
{
    // A pipe, named after the user and the folder.
    return QStringLiteral("corvane-%1-%2").arg(short_hash(qEnvironmentVariable("USERNAME")), short_hash(folder));
}

// Windows refuses to delete a file that a process holds open, and the
// running instance holds its lock file open for as long as it runs (which
// also keeps it from being touched). A lock file that can be deleted has no
// holder, whatever process or machine it names and however old it is: it is
// taken over at once. One that cannot be deleted is held.
bool SingleInstance::take_lock()
{
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError)
        return false;
    return m_lock.removeStaleLockFile() && m_lock.tryLock(0);
}

// The held file itself tells that the lock is alive.
void SingleInstance::keep_lock_fresh() {}
