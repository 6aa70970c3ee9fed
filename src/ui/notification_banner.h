#pragma once

#include "core/notifier.h"

#include <QHash>
#include <QQueue>
#include <QString>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;

// Milliseconds from the start of a banner's opening to the start of its
// closing, and of each opening or closing slide.
inline constexpr int DISPLAY_MS = 4000;
inline constexpr int BANNER_ANIM_MS = 200;
inline constexpr int BANNER_OPEN_HEIGHT = 40;
inline constexpr int ICON_PX = 14;

// Event type -> icon alias; other types use "bell" (see event_icon_alias).
extern const QHash<QString, QString> EVENT_ICON;
// Event type -> the short label of the history list.
extern const QHash<QString, QString> LABELS;

QString event_icon_alias(const QString &event_type);
// The label of the type, or the type itself when it has none.
QString event_label(const QString &event_type);

// The strip inside the popup that slides open for one notification at a time
// and closes again; events that arrive meanwhile wait and follow in order,
// MAX_QUEUED of them at most. Those that find the queue full (and all that
// come after them until it has played) are not shown one by one: one
// summary line ("e mais 12 notificações") follows the queued ones. The
// history and the tray keep every event.
class NotificationBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationBanner)
    Q_PROPERTY(int banner_height READ banner_height WRITE set_banner_height)

public:
    static constexpr int MAX_QUEUED = 3;

    explicit NotificationBanner(QWidget *parent = nullptr);

    void enqueue(const NotificationEvent &event);
    // A line of our own (a summary) with the icon of that alias, queued
    // like an event, whatever the queue holds.
    void enqueue_line(const QString &icon_alias, const QString &text);
    // The events counted for the summary line and not shown one by one.
    int not_shown() const { return m_not_shown; }
    // "e mais 12 notificações", "e mais 1 notificação".
    static QString summary_text(int count);

    int banner_height() const { return height(); }
    void set_banner_height(int value) { setFixedHeight(value); }

    bool is_showing() const { return m_showing; }
    qsizetype queued() const { return m_queue.size(); }

    // Shortens the slide and the display time; tests use it.
    void set_timings(int animation_ms, int display_ms);

    // Hiding the banner from outside (the collapsed window does) holds it
    // hidden: queued events keep playing, unseen, until it is shown again.
    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void _set_visible_self(bool visible);
    // The event's icon in the theme's tint.
    void _draw_icon();

    void _show_next();
    void _open(const QString &icon_alias, const QString &text);
    void _start_hide();
    void _on_anim_done();

    struct Line {
        QString icon_alias;
        QString text;
    };
    QQueue<Line> m_queue;
    int m_not_shown = 0;
    bool m_showing = false;
    bool m_held_hidden = false;
    bool m_own_change = false;
    int m_display_ms = DISPLAY_MS;
    QLabel *m_icon = nullptr;
    QString m_icon_alias;
    QLabel *m_text = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    QTimer *m_hide_timer = nullptr;
};
