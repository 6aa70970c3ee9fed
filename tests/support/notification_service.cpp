#include "notification_service.h"

uint NotificationService::Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                                 const QString &summary, const QString &body, const QStringList &actions,
                                 const QVariantMap &hints, int expire_timeout)
{
    hold();
    calls.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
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
    setDelayedReply(true);
    ++unanswered;
}
