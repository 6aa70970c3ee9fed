/*
 * Plays the desktop's notification service on a private bus and keeps each Notify call for the
 * test to read. start() exports the object but does not claim the service name; own_name() does
 * that, so a test decides when the service appears or goes away.
 */
#include "notification_service.h"

uint NotificationService::Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                                 const QString &summary, const QString &body, const QStringList &actions,
                                 const QVariantMap &hints, int expire_timeout)
{
    hold();
    calls.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
    // Taken after the append, so the first id is 1; 0 is no valid notification id.
    return static_cast<uint>(calls.size());
}

QStringList NotificationService::GetCapabilities()
{
    hold();
    return capabilities;
}

QString NotificationService::GetServerInformation(QString &vendor, QString &version, QString &spec_version)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("test-notifications");
}

void NotificationService::hold()
{
    if (answers)
        return;
    // QtDBus now drops the slot's return value and the caller gets no reply, though Notify still
    // records the call.
    setDelayedReply(true);
    ++unanswered;
}

namespace {

const QString CONNECTION = QStringLiteral("notification-service");
const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

TestDesktop::~TestDesktop()
{
    if (!m_connection)
        return;
    m_connection->unregisterObject(PATH);
    // Dropped first, since the named connection closes only when no QDBusConnection refers to it.
    m_connection.reset();
    QDBusConnection::disconnectFromBus(CONNECTION);
}

bool TestDesktop::start(QString *why)
{
    if (!bus.start(why))
        return false;
    m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), CONNECTION));
    if (!m_connection->isConnected() || !m_connection->registerObject(PATH, &service, QDBusConnection::ExportAllSlots)) {
        *why = QStringLiteral("cannot export the notification service on the private bus");
        return false;
    }
    return true;
}

bool TestDesktop::own_name(bool own)
{
    return m_connection && (own ? m_connection->registerService(SERVICE) : m_connection->unregisterService(SERVICE));
}
