// The instance channel on Qt's local sockets: a socket file (a pipe on
// Windows) that only this user may open, a one-line request and a one-line
// answer. On Linux this file is the loadable module of the channel.
#include "core/instance_channel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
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
// Pause between two tries to reach an instance that holds the lock but
// does not listen yet (it took the lock a moment ago).
constexpr int CONNECT_RETRY_MS = 20;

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

class LocalInstanceChannel final : public InstanceChannel
{
public:
    LocalInstanceChannel() = default;
    ~LocalInstanceChannel() override { delete m_server; }
    Q_DISABLE_COPY_MOVE(LocalInstanceChannel)

    bool listen(const QString &name, int request_timeout_ms, std::function<void()> on_show) override
    {
        delete m_server;
        m_server = new QLocalServer;
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_on_show = std::move(on_show);
        QObject::connect(m_server, &QLocalServer::newConnection, m_server,
                         [this, request_timeout_ms] { on_new_connection(request_timeout_ms); });
        // The lock is the caller's, so a socket still there was left by an
        // instance that died.
        QLocalServer::removeServer(name);
        return m_server->listen(name);
    }

    bool ask_to_show(const QString &name, int timeout_ms) override
    {
        const QDeadlineTimer deadline(timeout_ms);
        QLocalSocket socket;
        for (;;) {
            socket.connectToServer(name);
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

private:
    void on_new_connection(int request_timeout_ms)
    {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peer_is_this_user(socket->socketDescriptor())) {
                socket->abort();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { on_request(socket); });
            QTimer::singleShot(request_timeout_ms, socket, [socket] { socket->abort(); });
        }
    }

    void on_request(QLocalSocket *socket)
    {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > MAX_LINE)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(MAX_LINE + 1).trimmed();
        if (line == SHOW_REQUEST) {
            if (m_on_show)
                m_on_show();
            socket->write(SHOWN_REPLY + '\n');
            socket->flush();
        }
        socket->disconnectFromServer();
    }

    QLocalServer *m_server = nullptr; // its sockets are its children
    std::function<void()> m_on_show;
};

} // namespace

extern "C" Q_DECL_EXPORT InstanceChannel *corvane_make_instance_channel()
{
    return new LocalInstanceChannel;
}
