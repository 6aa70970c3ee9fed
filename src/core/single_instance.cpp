#include "core/single_instance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

const QByteArray SHOW_REQUEST = "show";
const QByteArray SHOWN_REPLY = "shown";
// Longer lines are no request of ours.
constexpr qint64 MAX_LINE = 64;
// Qt binds the socket under a temporary name a few characters longer than
// the path and then renames it; both must fit in a socket address (104
// bytes on some systems, 108 on Linux).
constexpr qsizetype MAX_SOCKET_PATH = 90;
// Pause between two tries to reach an instance that holds the lock but
// does not listen yet (it took the lock a moment ago).
constexpr int CONNECT_RETRY_MS = 20;

QByteArray folder_hash(const QString &folder)
{
    return QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(16);
}

// The process at the other end of a connected local socket runs as this
// user. On Linux the kernel tells; elsewhere the socket file's or the pipe's
// own access rights keep other users out.
bool peer_is_this_user(qintptr descriptor)
{
#ifdef Q_OS_LINUX
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
#else
    Q_UNUSED(descriptor);
    return true;
#endif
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
    delete m_server;
    m_server = nullptr;
    m_lock.unlock();
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!QDir().mkpath(m_folder))
        return Claim::Unguarded;
    if (!take_lock())
        return m_lock.error() == QLockFile::LockFailedError ? Claim::AlreadyRunning : Claim::Unguarded;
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::on_new_connection);
    // The lock is ours, so a socket still there was left by an instance
    // that died. Should listening fail all the same, this instance runs
    // unreachable, and later starts still end at the lock.
    QLocalServer::removeServer(m_socket_name);
    m_server->listen(m_socket_name);
}

void SingleInstance::on_new_connection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peer_is_this_user(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { on_request(socket); });
        QTimer::singleShot(m_request_timeout_ms, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::on_request(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MAX_LINE)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(MAX_LINE + 1).trimmed();
    if (line == SHOW_REQUEST) {
        emit show_requested();
        socket->write(SHOWN_REPLY + '\n');
        socket->flush();
    }
    socket->disconnectFromServer();
}

bool SingleInstance::ask_to_show(int timeout_ms) const
{
    const QDeadlineTimer deadline(timeout_ms);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(m_socket_name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(CONNECT_RETRY_MS);
    }
    if (!peer_is_this_user(socket.socketDescriptor()))
        return false;
    socket.write(SHOW_REQUEST + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > MAX_LINE || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(MAX_LINE + 1).trimmed() == SHOWN_REPLY;
}
