#pragma once

#include <QIcon>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>

// The tennis ball of the tray and of the windows, painted at run time on a
// transparent 32 x 32 canvas (of 32 x 32 logical pixels at a device pixel
// ratio). For a live count above 0 a red badge shows the count, capped at 9
// ("9" for 10 and more).
QImage tray_image(int live_count, qreal device_pixel_ratio = 1.0);
// The ball without badge: the application's window icon.
QIcon app_icon();
// The same ball drawn on a transparent side x side canvas (the picture of the
// installed application icon and of desktop notifications).
QImage app_icon_image(int side);
// The tray icon for a live count: app_icon()'s picture when the count is 0.
// Both carry the picture at the screens' device pixel ratio too.
QIcon tray_icon(int live_count);

class DesktopNotifications;
class NotificationMute;
class PopupWindow;
class QAction;
class QMenu;

// The application's presence in the notification area: the ball with the
// live count, a click that opens or hides the popup, a small menu and the
// balloons of notification events. Given the mute, the menu mutes
// notifications for a while ("Silenciar notificações") and the tooltip
// tells until when.
class TennisTrayIcon final : public QSystemTrayIcon
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TennisTrayIcon)

public:
    // A toggle this soon after the popup hid itself on losing activation
    // counts as "the popup was visible": the click that deactivated it was
    // the click on this icon.
    static constexpr int TOGGLE_GRACE_MS = 300;
    // Without a notification area at start-up the icon keeps looking for one.
    static constexpr int RETRY_INTERVAL_MS = 2000;
    static constexpr int RETRY_ATTEMPTS = 30;

    explicit TennisTrayIcon(PopupWindow &popup, NotificationMute *mute = nullptr, QObject *parent = nullptr);
    ~TennisTrayIcon() override;

    void update_live_count(int count);
    // A notification through the desktop's notification service where it
    // runs (the app's name and icon, shown for about 5 s), else a balloon of
    // this icon.
    void show_toast(const QString &title, const QString &message);
    // Opens the popup when it is hidden, hides it when it is visible.
    void toggle_popup();
    // Opens the popup as toggle_popup() does when it is hidden (expanded,
    // near the icon), also from the collapsed bar, and brings it to the
    // front; an open popup stays where it is.
    void open_popup();

    // Shows the icon now when a notification area exists, else retries every
    // interval for the given number of attempts.
    void show_when_available();
    bool is_waiting_for_tray() const { return m_retry.isActive(); }

    // Seams for tests.
    void set_tray_check(std::function<bool()> available) { m_tray_available = std::move(available); }
    void set_retry(int interval_ms, int attempts);
    void set_toggle_grace_ms(int ms) { m_grace_ms = ms; }
    void set_desktop_notifications(std::unique_ptr<DesktopNotifications> notifications);
    void set_balloon(std::function<void(const QString &title, const QString &message)> balloon)
    {
        m_balloon = std::move(balloon);
    }
    QMenu *menu() const { return m_menu.get(); }

private:
    void _on_activated(QSystemTrayIcon::ActivationReason reason);
    void _retry_show();
    void _add_mute_menu();
    void _show_mute();

    PopupWindow &m_popup;
    NotificationMute *m_mute = nullptr;
    std::unique_ptr<QMenu> m_menu;
    // Seen only while muted: "Reativar notificações" and the line below it.
    QAction *m_unmute = nullptr;
    QAction *m_unmute_separator = nullptr;
    QTimer m_retry;
    int m_attempts_left = 0;
    int m_shown_count = 0; // the count the icon's badge shows

    int m_retry_attempts = RETRY_ATTEMPTS;
    int m_grace_ms = TOGGLE_GRACE_MS;
    std::function<bool()> m_tray_available;
    std::unique_ptr<DesktopNotifications> m_desktop;
    std::function<void(const QString &, const QString &)> m_balloon;
};
