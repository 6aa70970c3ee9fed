/*
 * Drives a NotificationHistoryPanel over a real NotificationHistory and checks that rows, read
 * marks, unread counts and stored entries stay in step. The panel tests create the TempHome first,
 * then the store, then the panel, so destruction takes the panel before the store it shows.
 * Buttons are found by object name and clicked with the mouse, and a QSignalSpy catches what the
 * panel emits. After a change flush_deletes has to run before rows are looked up again, since
 * replaced rows may still be children until then. The time and title texts are tested without a
 * panel.
 */
#include "ui/notification_history_panel.h"

#include "core/notification_history.h"
#include "core/notifier.h"
#include "temp_home.h"
#include "ui/icons.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

NotificationEvent event_for(const QString &type, const QString &player, const QString &detail)
{
    NotificationEvent event;
    event.event_type = type;
    event.player_name = player;
    event.match.home_player = Player{player, player, QStringLiteral("BRA"), std::nullopt};
    event.detail = detail;
    return event;
}

// Lets the removed rows go and the new ones show, as the event loop would.
void flush_deletes()
{
    QCoreApplication::processEvents();
    // processEvents does not reliably carry out deleteLater when called outside a running event
    // loop, so the pending deletions are sent explicitly, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The result follows the order of the child objects, not their place on screen, so index 0 is the
// newest entry only as long as the panel creates its rows newest first.
QList<QWidget *> rows_of(const QWidget &panel)
{
    return panel.findChildren<QWidget *>(QStringLiteral("HistoryRow"));
}

// Gives the text a reader would see: an escaped "&lt;i&gt;" comes back as "<i>", whereas an
// unescaped tag would vanish.
QString plain(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

QImage image_of(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestNotificationHistoryPanel final : public QObject
{
    Q_OBJECT

private slots:
    void time_text_data();
    void time_text();
    void title_escapes_the_player_name();
    void empty_history_shows_the_empty_state();
    void rows_follow_the_store_newest_first();
    void delete_reports_the_remaining_unread();
    void deleting_the_only_entry_shows_the_empty_state();
    void clear_all_empties_the_store();
    void close_button_emits_closed();

private:
    // A history of three events at fixed local times, newest "deuce" first.
    std::unique_ptr<NotificationHistory> three_events();
};

std::unique_ptr<NotificationHistory> TestNotificationHistoryPanel::three_events()
{
    // The clock is shared with the lambda given to the store, so it stays valid after this
    // function returns. It starts ten minutes back and moves on 60 seconds between pushes, which
    // puts the entries 600, 540 and 480 seconds before now.
    auto now = std::make_shared<QDateTime>(QDateTime::currentDateTime().addSecs(-600));
    auto history = std::make_unique<NotificationHistory>([now] { return *now; });
    history->push(event_for(QStringLiteral("started"), QStringLiteral("Bia Souza"), QStringLiteral("Final")));
    *now = now->addSecs(60);
    // A type without a title or icon of its own, so one row covers the fallback to the raw type
    // name and the bell.
    history->push(event_for(QStringLiteral("tiebreak"), QStringLiteral("Carla Dias"), QStringLiteral("x")));
    *now = now->addSecs(60);
    history->push(event_for(QStringLiteral("deuce"), QStringLiteral("Duda Melo"), QStringLiteral("40-40")));
    return history;
}

void TestNotificationHistoryPanel::time_text_data()
{
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << "2026-03-05T14:07:09" << "05/03 14:07";
    // The last day of the year makes day and month impossible to mix up, and the early hour needs
    // its leading zeros.
    QTest::newRow("just after midnight") << "2026-12-31T00:05:00" << "31/12 00:05";
    // Text that does not parse is cut to its first 16 characters, and "à" counts as one of them.
    QTest::newRow("not a date-time") << "ontem à tarde, por volta das três" << "ontem à tarde, p";
    QTest::newRow("short garbage") << "abc" << "abc";
    // February 30 has the right form but does not exist, so it takes the same fallback: 16
    // characters drop the ":00" of the seconds.
    QTest::newRow("impossible date") << "2026-02-30T10:00:00" << "2026-02-30T10:00";
}

void TestNotificationHistoryPanel::time_text()
{
    QFETCH(QString, timestamp);
    QFETCH(QString, expected);
    QCOMPARE(history_time_text(timestamp), expected);
}

void TestNotificationHistoryPanel::title_escapes_the_player_name()
{
    const QString html = history_title_html(QStringLiteral("<i>Bia</i> & Co"), QStringLiteral("started"));
    QVERIFY(html.startsWith(QStringLiteral("<b>")));
    QCOMPARE(plain(html), QStringLiteral("<i>Bia</i> & Co \u2014 Partida iniciada"));
    // An unknown type is shown as it stands, so it needs escaping just as the name does.
    QCOMPARE(plain(history_title_html(QStringLiteral("Ana"), QStringLiteral("tie<break>"))),
             QStringLiteral("Ana \u2014 tie<break>"));
}

void TestNotificationHistoryPanel::empty_history_shows_the_empty_state()
{
    TempHome home;
    NotificationHistory history;
    NotificationHistoryPanel panel(history);
    panel.show();
    QSignalSpy unread(&panel, &NotificationHistoryPanel::unread_changed);

    // What the popup does on opening.
    panel.refresh();
    panel.mark_all_read();
    flush_deletes();

    // Refreshing and marking read together announce the count once, and they do so even when there
    // was nothing to mark.
    QCOMPARE(unread.size(), 1);
    QCOMPARE(unread.at(0).at(0).toInt(), 0);
    auto *empty = panel.findChild<QLabel *>(QStringLiteral("EmptyState"));
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("Nenhuma notificação."));
    QVERIFY(empty->isVisible());
    QVERIFY(!panel.findChild<QPushButton *>(QStringLiteral("ClearAllBtn"))->isVisible());
    QVERIFY(rows_of(panel).isEmpty());
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("WatchlistTitle"))->text(), QStringLiteral("Notificações"));
}

void TestNotificationHistoryPanel::rows_follow_the_store_newest_first()
{
    TempHome home;
    const auto history = three_events();
    NotificationHistoryPanel panel(*history);
    panel.show();

    // No refresh is called before this, so the panel must build its rows when it is constructed.
    const QList<QWidget *> rows = rows_of(panel);
    QCOMPARE(rows.size(), 3);
    // Row i is compared with entry i, which ties the order on screen to the order of the store.
    const QList<HistoryEntry> entries = history->entries();
    const QStringList titles = {QStringLiteral("Duda Melo \u2014 Iguais"), QStringLiteral("Carla Dias \u2014 tiebreak"),
                                QStringLiteral("Bia Souza \u2014 Partida iniciada")};
    const QStringList aliases = {QStringLiteral("ev_break"), QStringLiteral("bell"), QStringLiteral("ev_started")};
    for (int i = 0; i < 3; ++i) {
        QWidget *row = rows.at(i);
        QCOMPARE(row->property("unread").toBool(), true);
        auto *title = row->findChild<QLabel *>(QStringLiteral("HistoryTitle"));
        QCOMPARE(title->textFormat(), Qt::RichText);
        QCOMPARE(plain(title->text()), titles.at(i));
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("HistoryDetail"))->text(), entries.at(i).detail);
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("HistoryTime"))->text(),
                 history_time_text(entries.at(i).timestamp));
        QCOMPARE(image_of(row->findChild<QLabel *>(QStringLiteral("HistoryIcon"))->pixmap()),
                 image_of(icon(aliases.at(i), QStringLiteral("#8892A4"), 14).pixmap(14, 14)));
        auto *del = row->findChild<QPushButton *>(QStringLiteral("HistoryDeleteBtn"));
        QCOMPARE(del->toolTip(), QStringLiteral("Apagar notificação"));
        QCOMPARE(del->size(), QSize(22, 22));
    }
    QVERIFY(panel.findChild<QPushButton *>(QStringLiteral("ClearAllBtn"))->isVisible());

    // Opening marks everything read; the rows follow at once.
    panel.mark_all_read();
    // Rows built before the marking could still carry unread = true, so they must be gone before
    // the check below.
    flush_deletes();
    QCOMPARE(history->unread_count(), 0);
    for (QWidget *row : rows_of(panel))
        QCOMPARE(row->property("unread").toBool(), false);
}

void TestNotificationHistoryPanel::delete_reports_the_remaining_unread()
{
    TempHome home;
    const auto history = three_events();
    NotificationHistoryPanel panel(*history);
    panel.show();
    QSignalSpy unread(&panel, &NotificationHistoryPanel::unread_changed);

    // Taken before the click, because afterwards index 1 belongs to another entry. It matches the
    // middle row, Carla Dias.
    const QString deleted_id = history->entries().at(1).id;
    QWidget *middle = rows_of(panel).at(1);
    QTest::mouseClick(middle->findChild<QPushButton *>(QStringLiteral("HistoryDeleteBtn")), Qt::LeftButton);
    flush_deletes();

    QCOMPARE(unread.size(), 1);
    // All three entries were unread and one is deleted, so 2 remain.
    QCOMPARE(unread.at(0).at(0).toInt(), 2);
    const QList<QWidget *> rows = rows_of(panel);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(plain(rows.at(0)->findChild<QLabel *>(QStringLiteral("HistoryTitle"))->text()),
             QStringLiteral("Duda Melo \u2014 Iguais"));
    QCOMPARE(plain(rows.at(1)->findChild<QLabel *>(QStringLiteral("HistoryTitle"))->text()),
             QStringLiteral("Bia Souza \u2014 Partida iniciada"));

    // The file lost exactly that entry.
    NotificationHistory reread;
    QCOMPARE(reread.entries().size(), 2);
    for (const HistoryEntry &entry : reread.entries())
        QVERIFY(entry.id != deleted_id);
}

void TestNotificationHistoryPanel::deleting_the_only_entry_shows_the_empty_state()
{
    TempHome home;
    NotificationHistory history;
    history.push(event_for(QStringLiteral("ended"), QStringLiteral("Bia Souza"), QString()));
    NotificationHistoryPanel panel(history);
    panel.show();
    QSignalSpy unread(&panel, &NotificationHistoryPanel::unread_changed);

    // The click may destroy the row together with its button, so no pointer to either is kept.
    QTest::mouseClick(rows_of(panel).at(0)->findChild<QPushButton *>(QStringLiteral("HistoryDeleteBtn")),
                      Qt::LeftButton);
    flush_deletes();

    QCOMPARE(unread.size(), 1);
    QCOMPARE(unread.at(0).at(0).toInt(), 0);
    QVERIFY(rows_of(panel).isEmpty());
    QVERIFY(panel.findChild<QLabel *>(QStringLiteral("EmptyState")));
    QVERIFY(!panel.findChild<QPushButton *>(QStringLiteral("ClearAllBtn"))->isVisible());
}

void TestNotificationHistoryPanel::clear_all_empties_the_store()
{
    TempHome home;
    const auto history = three_events();
    NotificationHistoryPanel panel(*history);
    panel.show();
    QSignalSpy unread(&panel, &NotificationHistoryPanel::unread_changed);

    // This pointer is used again after the click, so the panel must hide the button rather than
    // delete and rebuild it.
    auto *clear = panel.findChild<QPushButton *>(QStringLiteral("ClearAllBtn"));
    QCOMPARE(clear->text(), QStringLiteral("Limpar tudo"));
    QTest::mouseClick(clear, Qt::LeftButton);
    flush_deletes();

    QCOMPARE(unread.size(), 1);
    QCOMPARE(unread.at(0).at(0).toInt(), 0);
    QVERIFY(rows_of(panel).isEmpty());
    QVERIFY(!clear->isVisible());
    // A temporary store reads the file afresh, so clearing must have reached the disk as well.
    QVERIFY(NotificationHistory().entries().isEmpty());
}

void TestNotificationHistoryPanel::close_button_emits_closed()
{
    TempHome home;
    NotificationHistory history;
    NotificationHistoryPanel panel(history);
    panel.show();
    QSignalSpy closed(&panel, &NotificationHistoryPanel::closed);
    // findChild returns one match, so this relies on the close button being the one found under
    // that name.
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("HeaderBtn")), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
}

QTEST_MAIN(TestNotificationHistoryPanel)
#include "test_notification_history_panel.moc"
