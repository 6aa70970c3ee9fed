#pragma once

#include <QString>
#include <QWidget>

class NotificationHistory;
struct HistoryEntry;
class QPushButton;
class QVBoxLayout;

// The side panel listing the notification history, newest first, with a
// delete button per entry and a button that clears everything.
class NotificationHistoryPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationHistoryPanel)

public:
    explicit NotificationHistoryPanel(NotificationHistory &history, QWidget *parent = nullptr);

    // Rebuilds the list from the store.
    void refresh();
    // Marks every entry read, reports 0 unread and rebuilds.
    void mark_all_read();

signals:
    void closed();
    void unread_changed(int count);

private:
    void _rebuild();
    void _clear_all();
    void _delete_entry(const QString &id);
    QWidget *_make_row(const HistoryEntry &entry);

    NotificationHistory &m_history;
    QPushButton *m_clear_btn = nullptr;
    QVBoxLayout *m_list_layout = nullptr;
};

// "05/03 14:07" for a local ISO date-time; the text's first 16 characters
// when it is not one.
QString history_time_text(const QString &timestamp);
// The row title: the player in bold, an em dash, then the event's label. The
// name and the label are escaped, so a name never becomes markup.
QString history_title_html(const QString &player_name, const QString &event_type);
