/*
 * Claims a profile folder through a lock file and lets later starts send one-line text requests to
 * the instance that holds it. On the running side, claim() takes the lock, listen() opens the
 * channel, and answer() turns each request into a signal or a call of the mute handler plus a
 * reply line. On the asking side, the ask_to_ methods send a request through ask() and compare the
 * reply with the same constants, so both ends must agree on them. The lock alone decides who runs;
 * the socket only carries requests.
 */
#include "core/single_instance.h"

#include "core/instance_channel.h"
#include "core/single_instance_platform.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

// The lines that a later start sends and the running instance answers.
const QByteArray SHOW_REQUEST = "show";
const QByteArray SHOWN_REPLY = "shown";
// The trailing space separates the word from its argument, here and in the "muted " reply; both
// ends cut off exactly this prefix.
const QByteArray MUTE_REQUEST = "mute ";
const QByteArray UNMUTE_REQUEST = "unmute";
const QByteArray MUTED_REPLY = "muted ";
const QByteArray UNMUTED_REPLY = "unmuted";
const QByteArray QUIT_REQUEST = "quit";
const QByteArray QUITTING_REPLY = "quitting";

// A request for 90 minutes becomes "mute 90". Off leaves the switch and becomes "unmute".
QByteArray mute_request_line(const MuteRequest &request)
{
    switch (request.kind) {
    case MuteRequest::Kind::For:
        return MUTE_REQUEST + QByteArray::number(request.minutes);
    case MuteRequest::Kind::UntilTomorrow:
        return MUTE_REQUEST + "tomorrow";
    case MuteRequest::Kind::Off:
        break;
    }
    return UNMUTE_REQUEST;
}

std::optional<MuteRequest> mute_request_of(const QByteArray &line)
{
    if (line == UNMUTE_REQUEST)
        return MuteRequest{MuteRequest::Kind::Off, 0};
    if (line.startsWith(MUTE_REQUEST))
        return parse_mute_length(QString::fromLatin1(line.mid(MUTE_REQUEST.size())));
    return std::nullopt;
}

// Qt writes a plain local time without its offset. Fixing the offset first adds one such as
// +02:00, so the reader gets the same instant whatever its own time zone.
QByteArray iso_with_offset(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate).toLatin1();
}

void say(const QString &line)
{
    std::fprintf(stderr, "corvane: %s\n", qPrintable(line));
}

} // namespace

QString single_instance_platform::short_hash(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(text), QCryptographicHash::Sha256).toHex().left(16));
}

// Relative and redundant spellings of a folder are reduced to one absolute path first, since both
// sides must arrive at the same name independently.
QString instance_socket_name(const QString &profile_folder)
{
    return single_instance_platform::socket_name(QDir::cleanPath(QDir(profile_folder).absolutePath()));
}

SingleInstance::SingleInstance(const QString &profile_folder, QObject *parent)
    : QObject(parent)
    , m_folder(profile_folder)
    , m_lock_path(profile_folder + QStringLiteral("/instance.lock"))
    , m_socket_name(instance_socket_name(profile_folder))
    , m_lock(m_lock_path)
{
    // Only a lock whose process has ended is left behind: a running
    // instance keeps its lock however long it runs.
    m_lock.setStaleLockTime(0);
    // This only sets the interval; the timer runs once keep_lock_fresh() starts it, after the lock
    // is taken.
    m_lock_refresh.setInterval(LOCK_REFRESH_MS);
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
    // LockFailedError means that somebody else holds the lock; any other error means that it could
    // not be made at all.
    if (!take_lock())
        return m_lock.error() == QLockFile::LockFailedError ? Claim::AlreadyRunning : Claim::Unguarded;
    keep_lock_fresh();
    if (listening == Listening::Now)
        listen();
    return Claim::First;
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
        say(QStringLiteral("later starts cannot reach this one: %1").arg(error));
        return;
    }
    InstanceChannel::Listener listener;
    listener.name = m_socket_name;
    listener.request_timeout_ms = m_request_timeout_ms;
    listener.check_ms = m_listen_check_ms;
    listener.answer = [this](const QByteArray &request) { return answer(request); };
    listener.state_changed = [](bool listening, const QString &why) {
        say(listening ? QStringLiteral("later starts can reach this one again")
                      : QStringLiteral("later starts cannot reach this one: %1").arg(why));
    };
    m_channel->listen(std::move(listener));
}

// An empty result means no answer: the request is unknown, or no mute handler is set.
QByteArray SingleInstance::answer(const QByteArray &request)
{
    if (request == SHOW_REQUEST) {
        emit show_requested();
        return SHOWN_REPLY;
    }
    if (request == QUIT_REQUEST) {
        emit quit_requested();
        return QUITTING_REPLY;
    }
    const std::optional<MuteRequest> mute = mute_request_of(request);
    if (!mute || !m_mute_handler)
        return {};
    const QDateTime until = m_mute_handler(*mute);
    return until.isValid() ? MUTED_REPLY + iso_with_offset(until) : UNMUTED_REPLY;
}

std::optional<QByteArray> SingleInstance::ask(const QByteArray &request, int timeout_ms) const
{
    QString error;
    const std::unique_ptr<InstanceChannel> channel = open_instance_channel(&error);
    if (!channel) {
        say(QStringLiteral("cannot reach the running instance: %1").arg(error));
        return std::nullopt;
    }
    return channel->ask(m_socket_name, request, timeout_ms);
}

bool SingleInstance::ask_to_show(int timeout_ms) const
{
    // A missing reply is an empty optional, which never equals the expected line, so it counts as
    // false.
    return ask(SHOW_REQUEST, timeout_ms) == SHOWN_REPLY;
}

bool SingleInstance::ask_to_quit(int timeout_ms)
{
    // Started before the request, so waiting for the answer uses up the same time: of 10000 ms, an
    // answer that takes 4000 leaves 6000 for polling.
    QDeadlineTimer deadline(timeout_ms);
    // The answer may be lost as the instance ends; the lock goes with the
    // end, which is what counts (a start that took the lock meanwhile is no
    // longer the instance that ran either).
    ask(QUIT_REQUEST, timeout_ms);
    // Success leaves the lock with this object but no socket open; the caller still has to call
    // listen(). The lock is tried at least once, even when the time is already spent.
    while (claim(Listening::Later) != Claim::First) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(QUIT_POLL_MS);
    }
    return true;
}

std::optional<QDateTime> SingleInstance::ask_to_mute(const MuteRequest &request, int timeout_ms) const
{
    const std::optional<QByteArray> reply = ask(mute_request_line(request), timeout_ms);
    if (reply == UNMUTED_REPLY)
        return QDateTime();
    if (!reply || !reply->startsWith(MUTED_REPLY))
        return std::nullopt;
    const QDateTime until = QDateTime::fromString(QString::fromLatin1(reply->mid(MUTED_REPLY.size())), Qt::ISODate);
    // An unreadable time gives nothing, because an invalid time would tell the caller that the
    // mute is off.
    return until.isValid() ? std::optional<QDateTime>(until.toLocalTime()) : std::nullopt;
}

QString SingleInstance::lock_advice() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    const QString holder = m_lock.getLockInfo(&pid, &host, &app)
        ? QStringLiteral(", held by process %1 on %2").arg(pid).arg(host.isEmpty() ? QStringLiteral("?") : host)
        : QString();
    // Both values go in with one call, so a percent sign and digit inside the path are not taken
    // for a placeholder.
    return QStringLiteral("if no Corvane runs on this profile, remove %1%2")
        .arg(QDir::toNativeSeparators(m_lock_path), holder);
}
