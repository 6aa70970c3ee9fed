#pragma once

#include <QObject>
#include <QString>

class NotificationHistory;
class NotificationMute;
class PopupWindow;
class SettingsStore;
class TennisTrayIcon;
struct NotificationEvent;

// "1 notificação enquanto silenciado", "3 notificações enquanto silenciado".
QString held_back_summary(int count);

// Where each notification event goes, in this order: to the history, which
// records every one; to the popup when it is visible, which counts it on the
// bell and shows a banner when it is expanded and in-app notifications are
// on; to the tray, as a desktop notification or a balloon titled "Corvane",
// when system notifications are on. While the mute lasts only the history
// and the bell hear of it; when the mute ends, one notification through the
// same channels sums up what it held back (none when it held nothing).
class NotificationChannels final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationChannels)

public:
    NotificationChannels(NotificationHistory &history, PopupWindow &popup, SettingsStore &settings,
                         TennisTrayIcon &tray, NotificationMute &mute, QObject *parent = nullptr);

    void deliver(const NotificationEvent &event);

private:
    void sum_up(int held_back);

    NotificationHistory &m_history;
    PopupWindow &m_popup;
    SettingsStore &m_settings;
    TennisTrayIcon &m_tray;
    NotificationMute &m_mute;
};
