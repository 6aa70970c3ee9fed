#include "core/single_instance.h"

#include "core/instance_channel.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Qt binds the socket under a temporary name a few characters longer than
// the path and then renames it; both must fit in a socket address (104
// bytes on some systems, 108 on Linux).
constexpr qsizetype MAX_SOCKET_PATH = 90;

QByteArray folder_hash(const QString &folder)
{
    return QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(16);
}

} // namespace

QString instance_socket_name(const QString &profile_folder)
{
    const QString folder = QDir::cleanPath(QDir(profile_folder).absolutePath());
    const QString hash = QString::fromLatin1(folder_hash(folder));
#ifdef Q_OS_WIN
    return QStringLiteral("corvane-%1-%2").arg(QString::fromLatin1(folder_hash(qEnvironmentVariable("USERNAME"))), hash);
#else
    const QString in_folder = folder + QStringLiteral("/instance.sock");
    if (QFile::encodeName(in_folder).size() <= MAX_SOCKET_PATH)
        return in_folder;
    return QDir::tempPath() + QStringLiteral("/corvane-%1-%2").arg(::geteuid()).arg(hash);
#endif
}

SingleInstance::SingleInstance(const QString &profile_folder, QObject *parent)
    : QObject(parent)
    , m_folder(profile_folder)
    , m_socket_name(instance_socket_name(profile_folder))
    , m_lock(profile_folder + QStringLiteral("/instance.lock"))
{
    // Only a lock whose process has ended is left behind: a running
    // instance keeps its lock however long it runs.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a start that takes the lock next
    // makes its own socket, which this one's removal must not take away.
    m_channel.reset();
    m_lock.unlock();
}

SingleInstance::Claim SingleInstance::claim(Listening listening)
{
    if (!QDir().mkpath(m_folder))
        return Claim::Unguarded;
    if (!take_lock())
        return m_lock.error() == QLockFile::LockFailedError ? Claim::AlreadyRunning : Claim::Unguarded;
    if (listening == Listening::Now)
        listen();
    return Claim::First;
}

bool SingleInstance::take_lock()
{
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError)
        return false;
    // A lock file that names no process cannot be checked. Once it is old
    // enough not to be one that another start is writing right now, it is
    // what a crash left, and would otherwise keep every later start out.
    qint64 pid = 0;
    QString host;
    QString app;
    const QFileInfo info(m_folder + QStringLiteral("/instance.lock"));
    if (m_lock.getLockInfo(&pid, &host, &app) ||
        qAbs(info.lastModified().msecsTo(QDateTime::currentDateTime())) < UNREADABLE_LOCK_AGE_MS)
        return false;
    m_lock.removeStaleLockFile();
    return m_lock.tryLock(0);
}

void SingleInstance::listen()
{
    if (m_listen_tried || !m_lock.isLocked())
        return;
    m_listen_tried = true;
    // Should listening fail, this instance runs unreachable, and later
    // starts still end at the lock.
    QString error;
    m_channel = open_instance_channel(&error);
    if (!m_channel) {
        std::fprintf(stderr, "corvane: later starts cannot reach this one: %s\n", qPrintable(error));
        return;
    }
    m_channel->listen(m_socket_name, m_request_timeout_ms, [this] { emit show_requested(); });
}

bool SingleInstance::ask_to_show(int timeout_ms) const
{
    QString error;
    const std::unique_ptr<InstanceChannel> channel = open_instance_channel(&error);
    if (!channel) {
        std::fprintf(stderr, "corvane: cannot reach the running instance: %s\n", qPrintable(error));
        return false;
    }
    return channel->ask_to_show(m_socket_name, timeout_ms);
}
