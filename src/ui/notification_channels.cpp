/*
 * Sends each event to the history first, then either to the mute or to the popup and the tray. The
 * end of the mute comes back as a signal carrying a count, which sum_up() turns into one line for
 * the popup and the tray. The five objects are held by reference and not owned, so they must
 * outlive this one.
 */
#include "ui/notification_channels.h"

#include "branding.h"
#include "core/mute.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "ui/popup.h"
#include "ui/tray.h"

QString held_back_summary(int count)
{
    return count == 1 ? QStringLiteral("1 notificação enquanto silenciado")
                      : QStringLiteral("%1 notificações enquanto silenciado").arg(count);
}

NotificationChannels::NotificationChannels(NotificationHistory &history, PopupWindow &popup, SettingsStore &settings,
                                           TennisTrayIcon &tray, NotificationMute &mute, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_popup(popup)
    , m_settings(settings)
    , m_tray(tray)
    , m_mute(mute)
{
    connect(&m_mute, &NotificationMute::ended, this, &NotificationChannels::sum_up);
}

void NotificationChannels::deliver(const NotificationEvent &event)
{
    m_history.push(event);
    if (m_mute.is_muted()) {
        m_mute.hold_back();
        // on_notification(), which otherwise does the bell's counting, is not reached while muted,
        // so the bell is counted here.
        if (m_popup.isVisible())
            m_popup.count_unread_notification();
        return;
    }
    if (m_popup.isVisible())
        m_popup.on_notification(event);
    if (m_settings.notify_system())
        m_tray.show_toast(QString::fromLatin1(APP_NAME), compose_message(event));
}

void NotificationChannels::sum_up(int held_back)
{
    if (held_back <= 0)
        return;
    const QString text = held_back_summary(held_back);
    if (m_popup.isVisible())
        m_popup.show_summary(text);
    if (m_settings.notify_system())
        m_tray.show_toast(QString::fromLatin1(APP_NAME), text);
}
