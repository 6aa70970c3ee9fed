// The instance channel on Qt's local sockets: a socket file (a pipe on
// Windows) that only this user may open, a one-line request and a one-line
// answer. On Linux this file is the loadable module of the channel.
#include "core/instance_channel.h"
#include "core/local_peer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {

// Longer lines are no request of ours.
constexpr qint64 MAX_LINE = 64;
// Pause between two tries to reach an instance that holds the lock but
// does not listen yet (it took the lock a moment ago).
constexpr int CONNECT_RETRY_MS = 20;

// A local server's error in plain words: Qt's texts begin with the name of
// its function ("QLocalServer::listen: "), and name by number the system's
// errors it has no words for ("Unknown error 24"), which the system has.
QString plain_error(const QLocalServer &server)
{
    static const QRegularExpression qt_text(QStringLiteral("^\\w+::\\w+: (Unknown error (\\d+)$)?"));
    const QString text = server.errorString();
    const QRegularExpressionMatch match = qt_text.match(text);
    if (!match.hasMatch())
        return text;
    return match.capturedLength(2) > 0 ? qt_error_string(match.captured(2).toInt()) : text.mid(match.capturedEnd());
}

class LocalInstanceChannel final : public InstanceChannel
{
public:
    LocalInstanceChannel()
    {
        QObject::connect(&m_check, &QTimer::timeout, &m_check, [this] { keep_listening(); });
    }
    ~LocalInstanceChannel() override { delete m_server; }
    Q_DISABLE_COPY_MOVE(LocalInstanceChannel)

    bool listen(Listener listener) override
    {
        delete m_server;
        m_listener = std::move(listener);
        m_server = new QLocalServer;
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this] { on_new_connection(); });
        m_check.setInterval(m_listener.check_ms);
        m_check.start();
        m_listening = true;
        return try_to_listen();
    }

    std::optional<QByteArray> ask(const QString &name, const QByteArray &request, int timeout_ms) override
    {
        const QDeadlineTimer deadline(timeout_ms);
        QLocalSocket socket;
        for (;;) {
            socket.connectToServer(name);
            if (socket.waitForConnected(int(deadline.remainingTime())))
                break;
            if (deadline.hasExpired())
                return std::nullopt;
            QThread::msleep(CONNECT_RETRY_MS);
        }
        if (!peer_is_this_user(socket.socketDescriptor()))
            return std::nullopt;
        socket.write(request + '\n');
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return std::nullopt;
        while (!socket.canReadLine()) {
            if (socket.bytesAvailable() > MAX_LINE || !socket.waitForReadyRead(int(deadline.remainingTime())))
                return std::nullopt;
        }
        return socket.readLine(MAX_LINE + 1).trimmed();
    }

    bool answers(const QString &name, int timeout_ms) override
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        return socket.waitForConnected(timeout_ms) && peer_is_this_user(socket.socketDescriptor());
    }

private:
    bool try_to_listen()
    {
        // The lock is the caller's, so a socket still there was left by an
        // instance that died.
        QLocalServer::removeServer(m_listener.name);
        if (m_server->listen(m_listener.name)) {
            tell(true, {});
            return true;
        }
        tell(false, QStringLiteral("cannot listen on %1: %2")
                        .arg(QDir::toNativeSeparators(m_listener.name), plain_error(*m_server)));
        return false;
    }

    void keep_listening()
    {
        if (m_server->isListening())
            return;
        if (m_listening)
            tell(false, QStringLiteral("the socket stopped listening: %1").arg(plain_error(*m_server)));
        try_to_listen();
    }

    void tell(bool listening, const QString &why)
    {
        if (listening == m_listening)
            return;
        m_listening = listening;
        if (m_listener.state_changed)
            m_listener.state_changed(listening, why);
    }

    void on_new_connection()
    {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peer_is_this_user(socket->socketDescriptor())) {
                socket->abort();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { on_request(socket); });
            QTimer::singleShot(m_listener.request_timeout_ms, socket, [socket] { socket->abort(); });
        }
    }

    void on_request(QLocalSocket *socket)
    {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > MAX_LINE)
                socket->abort();
            return;
        }
        const QByteArray request = socket->readLine(MAX_LINE + 1).trimmed();
        const QByteArray answer = m_listener.answer ? m_listener.answer(request) : QByteArray();
        if (!answer.isEmpty()) {
            socket->write(answer + '\n');
            socket->flush();
        }
        socket->disconnectFromServer();
    }

    Listener m_listener;
    QLocalServer *m_server = nullptr; // its sockets are its children
    QTimer m_check;
    // As last told: a first failure is told, a first success is not.
    bool m_listening = true;
};

} // namespace

extern "C" Q_DECL_EXPORT InstanceChannel *corvane_make_instance_channel()
{
    return new LocalInstanceChannel;
}
