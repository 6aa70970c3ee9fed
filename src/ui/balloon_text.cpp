#include "ui/balloon_text.h"

#ifdef CORVANE_DESKTOP_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#endif

namespace balloon_text {

#ifdef CORVANE_DESKTOP_DBUS

namespace {

// A desktop that does not answer within this leaves the window waiting no
// longer.
constexpr int CALL_TIMEOUT_MS = 500;

bool has_reply(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

} // namespace

bool body_is_markup()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Qt makes its tray icon a status notifier item when the watcher knows a
    // host to show it; otherwise Qt draws the balloons itself.
    QDBusMessage host = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    host << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage has_host = bus.call(host, QDBus::Block, CALL_TIMEOUT_MS);
    if (!has_reply(has_host) || !has_host.arguments().constFirst().value<QDBusVariant>().variant().toBool())
        return false;
    const QDBusMessage capabilities = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities")),
        QDBus::Block, CALL_TIMEOUT_MS);
    // A server that does not say is taken to read markup: escaping costs at
    // most an entity shown in place of a rare character.
    if (!has_reply(capabilities))
        return true;
    return capabilities.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
}

#else

bool body_is_markup()
{
    return false;
}

#endif

QString body(const QString &message, bool is_markup)
{
    return is_markup ? message.toHtmlEscaped() : message;
}

} // namespace balloon_text
