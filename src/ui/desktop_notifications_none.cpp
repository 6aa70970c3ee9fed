#include "ui/desktop_notifications.h"

// Systems without D-Bus (Windows): the tray's balloons are the notifications.

namespace {

class NoDesktopNotifications final : public DesktopNotifications
{
public:
    void show(const DesktopNotice &, std::function<void()> unavailable) override { unavailable(); }
};

} // namespace

std::unique_ptr<DesktopNotifications> make_desktop_notifications(const QString &, int)
{
    return std::make_unique<NoDesktopNotifications>();
}
