#pragma once

#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// One call of Notify as the service received it.
struct NotifyCall {
    QString app_name;
    uint replaces_id = 0;
    QString app_icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expire_timeout = 0;
};

// The desktop's side: what a notification daemon offers on the bus, for
// tests to export on a private bus (PrivateBus) at
// /org/freedesktop/Notifications.
class NotificationService final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<NotifyCall> calls;
    QStringList capabilities;
    // A busy desktop: calls arrive and are never answered.
    bool answers = true;
    int unanswered = 0;

public slots:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expire_timeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &spec_version);

private:
    void hold();
};

// A desktop of the test's own: a private bus with a connection on it that
// exports the service at /org/freedesktop/Notifications. Whether the service
// owns its well-known name is the test's to say, so that it can come and go.
class TestDesktop final
{
public:
    TestDesktop() = default;
    ~TestDesktop();
    TestDesktop(const TestDesktop &) = delete;
    TestDesktop &operator=(const TestDesktop &) = delete;

    // Starts the bus and exports the service; false with the reason in *why.
    bool start(QString *why);
    // Takes or gives up org.freedesktop.Notifications; true when done.
    bool own_name(bool own);

    PrivateBus bus;
    NotificationService service;

private:
    std::unique_ptr<QDBusConnection> m_connection;
};
