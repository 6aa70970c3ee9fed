/*
 * Drives a TennisTrayIcon against a real PopupWindow and checks what it shows and what it does to
 * the popup. The tray is built on the popup and, if given, a NotificationMute, whose state decides
 * the mute submenu and the tooltip. Activations and menu entries end in the popup being toggled or
 * the controller fetching again. The tests emit the tray's signals and trigger its actions
 * directly, so they need no click on a real notification area. Before every test the popup,
 * controller, client and home folder are built anew on one another.
 */
#include "ui/tray.h"

#include "core/controller.h"
#include "core/mute.h"
#include "core/settings.h"
#include "day_client.h"
#include "temp_home.h"
#include "ui/popup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Renders at a fixed size and in one pixel format, because comparing two QImages takes size and
// format into account as well as the pixels.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The entries of a menu as one sees them, separators as "-" and submenus
// with their entries after a colon.
QStringList entries_of(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        // Hidden entries are left out, so the lift entry of the mute submenu appears in the result
        // just while a mute runs.
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else if (action->menu())
            entries << action->text() + QStringLiteral(": ") + entries_of(action->menu()).join(QStringLiteral(" | "));
        else
            entries << action->text();
    }
    return entries;
}

// Searches depth first and returns the first action with exactly this text, or null. Visibility is
// not looked at, so a caller that cares must check it on the result.
QAction *entry_named(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *inner = entry_named(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// One string for one menu entry: entries_of folds a whole submenu into its parent's text. In the
// muted form the entry that lifts the mute and a separator come first.
const QString NOT_MUTED_ENTRIES = QStringLiteral("Silenciar notificações: Por 1 hora | Por 3 horas | Até amanhã");
const QString MUTED_ENTRIES =
    QStringLiteral("Silenciar notificações: Reativar notificações | - | Por 1 hora | Por 3 horas | Até amanhã");

} // namespace

class TestTrayIcon final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menu_entries_in_order_data();
    void menu_entries_in_order();
    void mute_entries_data();
    void mute_entries();
    void a_mute_of_an_earlier_run_shows_at_once();
    void activation_reasons_data();
    void activation_reasons();
    void open_entry_toggles_like_a_click();
    void click_that_deactivated_the_popup_leaves_it_hidden();
    void open_popup_shows_it_expanded_from_every_state_data();
    void open_popup_shows_it_expanded_from_every_state();
    void refresh_entry_fetches_again();
    void live_count_badge_data();
    void live_count_badge();
    void waits_for_a_notification_area();

private:
    // Declared in the order they build on one another. Members are destroyed in reverse, so the
    // popup would go before the controller it refers to even without cleanup.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DayClient> m_client;
    std::unique_ptr<MatchController> m_controller;
    std::unique_ptr<PopupWindow> m_popup;
};

void TestTrayIcon::init()
{
    // The home folder comes first: a SettingsStore made in a test reads its file from there.
    m_home = std::make_unique<TempHome>();
    m_client = std::make_unique<DayClient>();
    m_controller = std::make_unique<MatchController>(*m_client);
    // The four null arguments are the places of the watchlist, the players, the history and the
    // settings. The tray tests run without them.
    m_popup = std::make_unique<PopupWindow>(*m_controller, nullptr, nullptr, nullptr, nullptr);
}

void TestTrayIcon::cleanup()
{
    // Reverse order of init: the popup refers to the controller and the controller to the client,
    // so neither may outlive what it was built on.
    m_popup.reset();
    m_controller.reset();
    m_client.reset();
    m_home.reset();
}

void TestTrayIcon::menu_entries_in_order_data()
{
    QTest::addColumn<bool>("with_mute");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("without a mute") << false
                                    << QStringList{QStringLiteral("Abrir"), QStringLiteral("-"),
                                                   QStringLiteral("Atualizar agora"), QStringLiteral("-"),
                                                   QStringLiteral("Fechar")};
    QTest::newRow("with the mute") << true
                                   << QStringList{QStringLiteral("Abrir"), QStringLiteral("-"),
                                                  QStringLiteral("Atualizar agora"), NOT_MUTED_ENTRIES,
                                                  QStringLiteral("-"), QStringLiteral("Fechar")};
}

void TestTrayIcon::menu_entries_in_order()
{
    QFETCH(bool, with_mute);
    QFETCH(QStringList, entries);
    SettingsStore settings;
    NotificationMute mute(settings);
    // Without a mute the tray gets a null pointer and must leave the submenu out altogether.
    TennisTrayIcon tray(*m_popup, with_mute ? &mute : nullptr);
    QCOMPARE(tray.toolTip(), QStringLiteral("Corvane"));
    QCOMPARE(tray.contextMenu(), tray.menu());
    QCOMPARE(entries_of(tray.menu()), entries);
}

void TestTrayIcon::mute_entries_data()
{
    // What was chosen, one after the other, at 13:29:41.
    QTest::addColumn<QStringList>("chosen");
    // An invalid QDateTime means that no mute is left at the end.
    QTest::addColumn<QDateTime>("until");
    QTest::addColumn<QString>("tooltip");

    const QDate today(2027, 1, 3);
    const QString hour = QStringLiteral("Por 1 hora");
    const QString tomorrow = QStringLiteral("Até amanhã");
    // The end is rounded up to a whole minute: 13:29:41 plus an hour is 14:29:41, so the mute runs
    // until 14:30.
    QTest::newRow("for an hour") << QStringList{hour} << QDateTime(today, QTime(14, 30))
                                 << QStringLiteral("Corvane — silenciado até 14:30");
    QTest::newRow("for three hours") << QStringList{QStringLiteral("Por 3 horas")} << QDateTime(today, QTime(16, 30))
                                     << QStringLiteral("Corvane — silenciado até 16:30");
    QTest::newRow("until tomorrow") << QStringList{tomorrow} << QDateTime(today.addDays(1), QTime(8, 0))
                                    << QStringLiteral("Corvane — silenciado até 08:00");
    // The last choice wins even when it ends earlier: 14:30 today replaces 08:00 tomorrow.
    QTest::newRow("until tomorrow, then shortened") << QStringList{tomorrow, hour} << QDateTime(today, QTime(14, 30))
                                                    << QStringLiteral("Corvane — silenciado até 14:30");
    QTest::newRow("for an hour, then lifted") << QStringList{hour, QStringLiteral("Reativar notificações")}
                                              << QDateTime() << QStringLiteral("Corvane");
}

void TestTrayIcon::mute_entries()
{
    QFETCH(QStringList, chosen);
    QFETCH(QDateTime, until);
    QFETCH(QString, tooltip);
    SettingsStore settings;
    const QDateTime now(QDate(2027, 1, 3), QTime(13, 29, 41));
    // A clock that stands still, copied into the lambda, makes the expected ends exact whatever
    // the time of the run.
    NotificationMute mute(settings, [now] { return now; });
    TennisTrayIcon tray(*m_popup, &mute);
    for (const QString &text : chosen) {
        QAction *entry = entry_named(tray.menu(), text);
        // Looked up anew for every choice and required to be visible, since entry_named also finds
        // hidden entries. The lift entry can thus be chosen only after a mute has begun.
        QVERIFY2(entry && entry->isVisible(), qPrintable(text));
        entry->trigger();
    }
    QCOMPARE(mute.until(), until);
    QCOMPARE(tray.toolTip(), tooltip);
    // Index 3 is the mute submenu, after the open entry, a separator and the refresh entry.
    QCOMPARE(entries_of(tray.menu()).at(3), until.isValid() ? MUTED_ENTRIES : NOT_MUTED_ENTRIES);
}

void TestTrayIcon::a_mute_of_an_earlier_run_shows_at_once()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Two days ahead, so the tooltip has to give the date too; an end at 08:00 tomorrow is shown
    // by its time alone.
    const QDateTime until = now.addSecs(2 * 24 * 3600);
    // Written before the SettingsStore is built, as an earlier run would have left it. The file
    // holds UTC while the tooltip shows local time, so the conversion back is tested too.
    m_home->write_store_file(QStringLiteral("settings.json"),
                             "{\"muted_until\": \"" + until.toUTC().toString(Qt::ISODate).toLatin1() + "\"}");
    SettingsStore settings;
    NotificationMute mute(settings);
    TennisTrayIcon tray(*m_popup, &mute);
    QCOMPARE(tray.toolTip(), QStringLiteral("Corvane — silenciado até ") + until.toString(QStringLiteral("dd/MM HH:mm")));
    QCOMPARE(entries_of(tray.menu()).at(3), MUTED_ENTRIES);
}

void TestTrayIcon::activation_reasons_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("toggles");

    QTest::newRow("click") << QSystemTrayIcon::Trigger << true;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << true;
    QTest::newRow("context menu") << QSystemTrayIcon::Context << false;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
}

void TestTrayIcon::activation_reasons()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, toggles);

    TennisTrayIcon tray(*m_popup);
    // Shown at start-up, then hidden: the popup has been collapsed before, which gives the check
    // for the expanded form below something to prove. After hide_popup the next toggle opens at
    // once, unlike after a deactivation.
    m_popup->show_at_startup();
    m_popup->hide_popup();

    emit tray.activated(reason);
    QCOMPARE(m_popup->isVisible(), toggles);
    if (toggles) {
        // The tray always opens the popup expanded.
        QVERIFY(!m_popup->is_collapsed());
        emit tray.activated(reason);
        QVERIFY(!m_popup->isVisible());
    }
}

void TestTrayIcon::open_entry_toggles_like_a_click()
{
    TennisTrayIcon tray(*m_popup);
    QAction *open = tray.menu()->actions().at(0);
    open->trigger();
    QVERIFY(m_popup->isVisible());
    open->trigger();
    QVERIFY(!m_popup->isVisible());
}

void TestTrayIcon::click_that_deactivated_the_popup_leaves_it_hidden()
{
    TennisTrayIcon tray(*m_popup);
    tray.toggle_popup();
    QVERIFY(m_popup->isVisible());

    // The click on the icon deactivates the popup first, then toggles.
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers straight to the popup and returns when it is handled, so the result can
    // be checked on the next line.
    QApplication::sendEvent(m_popup.get(), &deactivate);
    QVERIFY(!m_popup->isVisible());
    // Falls within the grace time after the deactivation, so the tray takes it for the same click
    // and does not reopen the popup.
    tray.toggle_popup();
    QVERIFY(!m_popup->isVisible());

    // Long after the deactivation a click opens it again.
    QApplication::sendEvent(m_popup.get(), &deactivate);
    // A grace time of zero stands for a long wait, without the test having to sleep.
    tray.set_toggle_grace_ms(0);
    tray.toggle_popup();
    QVERIFY(m_popup->isVisible());
}

void TestTrayIcon::open_popup_shows_it_expanded_from_every_state_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("never shown") << QStringLiteral("never");
    QTest::newRow("collapsed at start-up") << QStringLiteral("collapsed");
    QTest::newRow("hidden") << QStringLiteral("hidden");
    QTest::newRow("just hidden by losing activation") << QStringLiteral("deactivated");
    QTest::newRow("open and moved") << QStringLiteral("open");
}

// What another start of the program asks for: unlike a toggle, an open
// popup stays open, where it is.
void TestTrayIcon::open_popup_shows_it_expanded_from_every_state()
{
    QFETCH(QString, before);
    TennisTrayIcon tray(*m_popup);
    if (before != QLatin1String("never"))
        m_popup->show_at_startup();
    if (before == QLatin1String("hidden"))
        m_popup->hide_popup();
    if (before == QLatin1String("deactivated")) {
        tray.toggle_popup();
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(m_popup.get(), &deactivate);
        QVERIFY(!m_popup->isVisible());
    }
    if (before == QLatin1String("open")) {
        // The popup is already in view from start-up, so the first toggle hides it and the second
        // opens it.
        tray.toggle_popup();
        tray.toggle_popup();
        QVERIFY(m_popup->isVisible());
        // Moves it off the place where the tray put it, so an open_popup that places it again
        // would be noticed.
        m_popup->move(m_popup->pos() + QPoint(7, 9));
    }
    const QPoint open_at = m_popup->pos();

    // Must open the popup in the deactivated case as well, where a toggle at this moment would
    // leave it hidden.
    tray.open_popup();
    QVERIFY(m_popup->isVisible());
    QVERIFY(!m_popup->is_collapsed());
    if (before == QLatin1String("open"))
        QCOMPARE(m_popup->pos(), open_at);
}

void TestTrayIcon::refresh_entry_fetches_again()
{
    TennisTrayIcon tray(*m_popup);
    // Both spies are connected before the trigger, or the first loading signal could be missed.
    QSignalSpy loading(m_controller.get(), &MatchController::loading_state);
    QSignalSpy data(m_controller.get(), &MatchController::data_updated);
    tray.menu()->actions().at(2)->trigger();
    QTRY_VERIFY(data.count() >= 1);
    QVERIFY(!loading.isEmpty());
    QCOMPARE(loading.first().first().toBool(), true);
}

void TestTrayIcon::live_count_badge_data()
{
    // The counts of the refreshes, one after the other, and the badge after the last.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("shown");

    QTest::newRow("none") << QList<int>{0} << 0;
    QTest::newRow("one") << QList<int>{1} << 1;
    QTest::newRow("nine") << QList<int>{9} << 9;
    // The badge stops at nine, so a count of 12 is drawn as 9.
    QTest::newRow("twelve shows nine") << QList<int>{12} << 9;
    QTest::newRow("the same count again") << QList<int>{4, 4} << 4;
    QTest::newRow("twelve, then nine") << QList<int>{12, 9} << 9;
    // Twelve and nine give the same badge; the three after them must still replace it.
    QTest::newRow("twelve, nine, then three") << QList<int>{12, 9, 3} << 3;
    QTest::newRow("back to none") << QList<int>{2, 0} << 0;
}

void TestTrayIcon::live_count_badge()
{
    QFETCH(QList<int>, counts);
    QFETCH(int, shown);

    TennisTrayIcon tray(*m_popup);
    QCOMPARE(picture(tray.icon()), picture(app_icon()));
    for (const int count : counts)
        tray.update_live_count(count);
    QCOMPARE(picture(tray.icon()), tray_image(shown).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Without this check a tray_image that drew no badge at all would pass the comparison above.
    if (shown > 0)
        QVERIFY(picture(tray.icon()) != picture(app_icon()));
}

void TestTrayIcon::waits_for_a_notification_area()
{
    TennisTrayIcon tray(*m_popup);
    bool available = false;
    int checks = 0;
    // Captures by reference, so setting available later changes the answer of checks still to
    // come.
    tray.set_tray_check([&] {
        ++checks;
        return available;
    });
    tray.set_retry(5, 3);

    tray.show_when_available();
    QVERIFY(tray.is_waiting_for_tray());
    QVERIFY(!tray.isVisible());
    QTRY_VERIFY(!tray.is_waiting_for_tray());
    // One check at once and three retries make four, after which the tray gives up and stays
    // hidden.
    QCOMPARE(checks, 1 + 3);
    QVERIFY(!tray.isVisible());

    tray.show_when_available();
    // Set after the first check has failed, so it is a retry from the event loop that shows the
    // icon. This also proves that waiting can start again after giving up.
    available = true;
    QTRY_VERIFY(tray.isVisible());
    QVERIFY(!tray.is_waiting_for_tray());
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestTrayIcon)
#include "test_tray_icon.moc"
