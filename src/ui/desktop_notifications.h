#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

// One notification for the desktop's own notification service.
struct DesktopNotice {
    QString app_name;
    // The installed menu entry's name, which is also the application icon's
    // name in the desktop's icon theme.
    QString desktop_id;
    // The application icon's picture, for a desktop without the installed icon.
    QImage icon;
    QString title;
    // Plain text.
    QString message;
    int timeout_ms = 5000;
};

// Hands notices to the desktop's notification service. show() returns at
// once; where the desktop has no such service (no session bus, no owner of
// the service, an error or no answer in time) it calls `unavailable`
// instead, on the GUI thread and possibly later. GUI thread only.
class DesktopNotifications
{
public:
    virtual ~DesktopNotifications() = default;
    virtual void show(const DesktopNotice &notice, std::function<void()> unavailable) = 0;
};

// The freedesktop.org notification service on the session bus (or on the bus
// at bus_address) where the system has D-Bus, waiting at most answer_ms for
// each of its answers; elsewhere a stand-in for which the service is never
// there.
std::unique_ptr<DesktopNotifications> make_desktop_notifications(const QString &bus_address = {},
                                                                 int answer_ms = 3000);
