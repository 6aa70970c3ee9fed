/*
 * Shows the stored notifications as a scrolling column of rows. Each change takes one path: the
 * store changes first, unread_changed reports the new count, then _rebuild throws all the rows
 * away and makes them again from the store. The panel keeps no copy of the entries between
 * rebuilds, so a change made elsewhere in the store stays unseen until refresh runs.
 */
#include "ui/notification_history_panel.h"

#include "core/notification_history.h"
#include "ui/frame_margins.h"
#include "ui/icons.h"
#include "ui/panel_header.h"
#include "ui/notification_banner.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString ICON_TINT = QStringLiteral("#8892A4");
const QString DELETE_TINT = QStringLiteral("#4A5568");

} // namespace

// No time zone conversion takes place: "2024-03-05T14:07:00Z" shows as 05/03 14:07 wherever the
// user is. An empty text is not a valid date and comes back empty.
QString history_time_text(const QString &timestamp)
{
    const QDateTime when = QDateTime::fromString(timestamp, Qt::ISODate);
    if (!when.isValid())
        return timestamp.left(16);
    return when.toString(QStringLiteral("dd/MM HH:mm"));
}

// event_label falls back to the raw type, so the escaping there also covers types without a label.
QString history_title_html(const QString &player_name, const QString &event_type)
{
    return QStringLiteral("<b>") + player_name.toHtmlEscaped() + QStringLiteral("</b> \u2014 ")
           + event_label(event_type).toHtmlEscaped();
}

NotificationHistoryPanel::NotificationHistoryPanel(NotificationHistory &history, QWidget *parent)
    : QWidget(parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("HistoryPanel"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    const PanelHeader header = make_panel_header(QStringLiteral("Notificações"), this);
    m_clear_btn = new QPushButton(QStringLiteral("Limpar tudo"), header.header);
    m_clear_btn->setObjectName(QStringLiteral("ClearAllBtn"));
    m_clear_btn->setCursor(Qt::PointingHandCursor);
    connect(m_clear_btn, &QPushButton::clicked, this, &NotificationHistoryPanel::_clear_all);
    // The header holds label, stretch and close button, so count() - 1 is 2 and the button lands
    // between the stretch and the close button.
    header.layout->insertWidget(header.layout->count() - 1, m_clear_btn);
    connect(header.close_button, &QPushButton::clicked, this, &NotificationHistoryPanel::closed);
    root->addWidget(header.header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("WatchlistScroll"));
    // Lets the list follow the scroll area's width and grow as rows are added.
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("WatchlistList"));
    m_list_layout = new QVBoxLayout(list);
    m_list_layout->setContentsMargins(0, 4, 0, 4);
    m_list_layout->setSpacing(0);
    scroll->setWidget(list);
    root->addWidget(scroll, 1);

    // Must come last: _rebuild uses m_clear_btn and m_list_layout without a null check.
    _rebuild();
}

void NotificationHistoryPanel::refresh()
{
    _rebuild();
}

void NotificationHistoryPanel::mark_all_read()
{
    m_history.mark_all_read();
    emit unread_changed(0);
    _rebuild();
}

void NotificationHistoryPanel::_clear_all()
{
    m_history.clear();
    emit unread_changed(0);
    _rebuild();
}

void NotificationHistoryPanel::_delete_entry(const QString &id)
{
    m_history.delete_entry(id);
    emit unread_changed(m_history.unread_count());
    _rebuild();
}

void NotificationHistoryPanel::_rebuild()
{
    // takeAt returns null once the layout is empty, which ends the loop. The stretch at the end is
    // an item without a widget.
    while (QLayoutItem *item = m_list_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A deleted row stays a child of the list until the event loop runs, so it is hidden
            // now. Deletion has to wait because the rebuild may be running inside the clicked
            // signal of a button in this very row.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete its widget.
        delete item;
    }

    const QList<HistoryEntry> entries = m_history.entries();
    m_clear_btn->setVisible(!entries.isEmpty());
    QWidget *list = m_list_layout->parentWidget();
    if (entries.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Nenhuma notificação."), list);
        empty->setObjectName(QStringLiteral("EmptyState"));
        empty->setAlignment(Qt::AlignCenter);
        keep_contents_margins(empty, QMargins(0, 30, 0, 0));
        m_list_layout->addWidget(empty);
    } else {
        for (const HistoryEntry &entry : entries)
            m_list_layout->addWidget(_make_row(entry));
    }
    // Keeps a short list at the top. The next rebuild takes it out with the rows, so stretches do
    // not pile up.
    m_list_layout->addStretch();
}

QWidget *NotificationHistoryPanel::_make_row(const HistoryEntry &entry)
{
    auto *row = new QWidget(m_list_layout->parentWidget());
    row->setObjectName(QStringLiteral("HistoryRow"));
    // Set before the row is first shown, so a style rule that selects on the property applies
    // without a re-polish.
    row->setProperty("unread", !entry.read);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 10, 8);
    layout->setSpacing(8);

    auto *event_icon = new QLabel(row);
    event_icon->setObjectName(QStringLiteral("HistoryIcon"));
    event_icon->setFixedSize(16, 16);
    event_icon->setPixmap(icon(event_icon_alias(entry.event_type), ICON_TINT, 14).pixmap(14, 14));
    layout->addWidget(event_icon);

    auto *texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    auto *title = new QLabel(row);
    title->setObjectName(QStringLiteral("HistoryTitle"));
    title->setTextFormat(Qt::RichText);
    title->setText(history_title_html(entry.player_name, entry.event_type));
    texts->addWidget(title);
    auto *detail = new QLabel(row);
    detail->setObjectName(QStringLiteral("HistoryDetail"));
    // By default QLabel guesses the format, and a detail that looks like markup would be rendered
    // as such.
    detail->setTextFormat(Qt::PlainText);
    detail->setText(entry.detail);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);

    auto *time = new QLabel(history_time_text(entry.timestamp), row);
    time->setObjectName(QStringLiteral("HistoryTime"));
    time->setTextFormat(Qt::PlainText);
    layout->addWidget(time);

    auto *delete_btn = new QPushButton(row);
    delete_btn->setObjectName(QStringLiteral("HistoryDeleteBtn"));
    delete_btn->setFixedSize(22, 22);
    delete_btn->setIcon(icon(QStringLiteral("close"), DELETE_TINT, 12));
    delete_btn->setIconSize(QSize(12, 12));
    delete_btn->setToolTip(QStringLiteral("Apagar notificação"));
    delete_btn->setCursor(Qt::PointingHandCursor);
    // The lambda needs its own copy: entry refers to an element of _rebuild's local list, which is
    // gone by the time of a click.
    const QString id = entry.id;
    connect(delete_btn, &QPushButton::clicked, this, [this, id] { _delete_entry(id); });
    layout->addWidget(delete_btn);
    return row;
}
