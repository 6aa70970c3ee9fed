/*
 * Checks the settings panel from the outside: what it shows for a given settings file and what a
 * click writes back. Each test sets up a TempHome, then a SettingsStore, then a SettingsPanel on
 * that store, finds the widgets by object name and visible text, and compares them with
 * settings.json or with a second store that reads it afresh. The order of these three locals
 * matters, since the store has to open with the home in place, and destruction runs in reverse, so
 * the panel goes before its store.
 */
#include "ui/settings_panel.h"

#include "core/autostart.h"
#include "core/settings.h"
#include "temp_home.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Finds the caption anywhere below the row. Callers use the result without a null check, so every
// widget named SettingsRow must contain a SettingsLabel.
QLabel *label_of(QWidget *row)
{
    return row->findChild<QLabel *>(QStringLiteral("SettingsLabel"));
}

// Looks a checkbox up by the exact caption of its row, so a changed caption needs the same change
// in the tables below. Returns null when no row has that caption, or when the matching row holds
// no checkbox of the expected name.
QCheckBox *box_for(const QWidget &panel, const QString &label)
{
    for (QWidget *row : panel.findChildren<QWidget *>(QStringLiteral("SettingsRow"))) {
        if (label_of(row)->text() == label)
            return row->findChild<QCheckBox *>(QStringLiteral("SettingsCheckbox"));
    }
    return nullptr;
}

// Returns the first segment button with this exact text, or null when there is none.
QPushButton *segment(const QWidget &panel, const QString &text)
{
    for (QPushButton *button : panel.findChildren<QPushButton *>(QStringLiteral("SegmentBtn"))) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Collects every segment whose dynamic property "active" is true; a button without the property
// counts as inactive. Returning a list rather than one name lets a test notice two active segments
// at once, or none.
QStringList active_segments(const QWidget &panel)
{
    QStringList active;
    for (QPushButton *button : panel.findChildren<QPushButton *>(QStringLiteral("SegmentBtn"))) {
        if (button->property("active").toBool())
            active.append(button->text());
    }
    return active;
}

// Parses the file as it is now, bypassing SettingsStore, so a test sees what was really written.
// Malformed text makes parse() throw instead of giving an empty object.
nlohmann::ordered_json stored_file(const TempHome &home)
{
    return nlohmann::ordered_json::parse(home.read_store_file(QStringLiteral("settings.json")).toStdString());
}

} // namespace

class TestSettingsPanel final : public QObject
{
    Q_OBJECT

private slots:
    void rows_in_order();
    void defaults_without_a_settings_file_data();
    void defaults_without_a_settings_file();
    void initial_state_follows_the_stored_file();
    void each_box_writes_its_own_key_data();
    void each_box_writes_its_own_key();
    void auto_start_box_leaves_the_settings_alone();
    void segment_click_stores_and_signals_every_time();
    void scrolls_only_vertically();
};

void TestSettingsPanel::rows_in_order()
{
    TempHome home;
    SettingsStore settings;
    SettingsPanel panel(settings);

    // findChildren() lists children in the order they were added to their parents, so these lists
    // compare the order in which the panel was built as well as the texts.
    QStringList sections;
    for (QLabel *label : panel.findChildren<QLabel *>(QStringLiteral("SettingsSection")))
        sections.append(label->text());
    QCOMPARE(sections, (QStringList{QStringLiteral("GERAL"), QStringLiteral("NOTIFICAÇÕES"),
                                    QStringLiteral("TIPOS DE EVENTO"), QStringLiteral("JANELA")}));

    QStringList rows;
    // Caption and description are joined into one string, so a description attached to the wrong
    // row fails the comparison too.
    for (QWidget *row : panel.findChildren<QWidget *>(QStringLiteral("SettingsRow")))
        rows.append(label_of(row)->text() + QStringLiteral(" | ")
                    + row->findChild<QLabel *>(QStringLiteral("SettingsDesc"))->text());
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("Iniciar com o Windows | Abre o Corvane automaticamente ao ligar o computador"),
                       QStringLiteral("Notificar no aplicativo | Banner animado dentro do Corvane"),
                       QStringLiteral("Notificar no sistema | Notificação na bandeja do Windows"),
                       QStringLiteral("Partida iniciada | Quando uma partida começa"),
                       QStringLiteral("Game encerrado | A cada game concluído no set atual"),
                       QStringLiteral("Set encerrado | Quando um set é concluído"),
                       QStringLiteral("Partida encerrada | Fim de partida ou retirada"),
                       QStringLiteral("Partida suspensa/adiada | Chuva, suspensão ou adiamento"),
                       QStringLiteral("Partida retomada | Quando retorna após suspensão"),
                       QStringLiteral("Iguais | Quando o game chega a 40\u201340"),
                       QStringLiteral("Break point | Receptor com oportunidade de break"),
                       QStringLiteral("Janela reduzida | Esconde a janela em um filete; passe o mouse para revelar"),
                   }));
    QStringList segments;
    for (QPushButton *button : panel.findChildren<QPushButton *>(QStringLiteral("SegmentBtn")))
        segments.append(button->text());
    QCOMPARE(segments, (QStringList{QStringLiteral("Desativado"), QStringLiteral("Fixar no topo"),
                                    QStringLiteral("Aba lateral")}));
    // The caption is a label of its own in the row; text on the checkbox would show it a second
    // time.
    for (QCheckBox *box : panel.findChildren<QCheckBox *>(QStringLiteral("SettingsCheckbox")))
        QVERIFY(box->text().isEmpty());
}

void TestSettingsPanel::defaults_without_a_settings_file_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("checked");
    // This state comes from the system and not from the settings, so the expected value is asked
    // for when the table is built. Plain literals are stored by Qt Test as QString, which is why
    // they fit the QString column.
    QTest::newRow("auto-start as the system says") << "Iniciar com o Windows" << autostart::is_enabled();
    QTest::newRow("in-app on") << "Notificar no aplicativo" << true;
    QTest::newRow("system off") << "Notificar no sistema" << false;
    QTest::newRow("started") << "Partida iniciada" << true;
    QTest::newRow("game off") << "Game encerrado" << false;
    QTest::newRow("set") << "Set encerrado" << true;
    QTest::newRow("ended") << "Partida encerrada" << true;
    QTest::newRow("postponed") << "Partida suspensa/adiada" << true;
    QTest::newRow("resumed") << "Partida retomada" << true;
    QTest::newRow("deuce") << "Iguais" << true;
    QTest::newRow("break point") << "Break point" << true;
}

void TestSettingsPanel::defaults_without_a_settings_file()
{
    QFETCH(QString, label);
    QFETCH(bool, checked);
    TempHome home;
    SettingsStore settings;
    SettingsPanel panel(settings);

    // Checked before use, since box_for() gives null for a caption that is not on the panel.
    QCheckBox *box = box_for(panel, label);
    QVERIFY(box);
    QCOMPARE(box->isChecked(), checked);
    QCOMPARE(active_segments(panel), QStringList{QStringLiteral("Desativado")});
    // Building the panel wrote nothing.
    QVERIFY(!QFile::exists(home.store_file(QStringLiteral("settings.json"))));
}

void TestSettingsPanel::initial_state_follows_the_stored_file()
{
    TempHome home;
    // The four notification values are the opposite of their defaults, so a panel that ignored the
    // file would fail on each of them. The key for "Iguais" is left out on purpose of the test:
    // its box must fall back to the default, checked.
    home.write_store_file(QStringLiteral("settings.json"),
                          R"({"notify_in_app": false, "notify_system": true, "notify_event_set": false,
                              "notify_event_game": true, "auto_hide_mode": "side"})");
    // The raw bytes are kept, so even a rewrite with the same values in another layout would be
    // noticed.
    const QByteArray before = home.read_store_file(QStringLiteral("settings.json"));
    {
        // The inner scope destroys the panel and the store before the file is compared, so a write
        // during their destruction would be caught as well.
        SettingsStore settings;
        SettingsPanel panel(settings);
        QVERIFY(!box_for(panel, QStringLiteral("Notificar no aplicativo"))->isChecked());
        QVERIFY(box_for(panel, QStringLiteral("Notificar no sistema"))->isChecked());
        QVERIFY(!box_for(panel, QStringLiteral("Set encerrado"))->isChecked());
        QVERIFY(box_for(panel, QStringLiteral("Game encerrado"))->isChecked());
        QVERIFY(box_for(panel, QStringLiteral("Iguais"))->isChecked());
        QCOMPARE(active_segments(panel), QStringList{QStringLiteral("Aba lateral")});
    }
    QCOMPARE(home.read_store_file(QStringLiteral("settings.json")), before);

    // An unknown mode selects no segment at all; the panel does not fall back to showing
    // "Desativado" as active.
    home.write_store_file(QStringLiteral("settings.json"), R"({"auto_hide_mode": "diagonal"})");
    SettingsStore settings;
    SettingsPanel panel(settings);
    QVERIFY(active_segments(panel).isEmpty());
}

void TestSettingsPanel::each_box_writes_its_own_key_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    // The auto-start box has no row here because it has no key in the settings file; the next test
    // but one covers it.
    QTest::newRow("in-app") << "Notificar no aplicativo" << "notify_in_app";
    QTest::newRow("system") << "Notificar no sistema" << "notify_system";
    QTest::newRow("started") << "Partida iniciada" << "notify_event_started";
    QTest::newRow("game") << "Game encerrado" << "notify_event_game";
    QTest::newRow("set") << "Set encerrado" << "notify_event_set";
    QTest::newRow("ended") << "Partida encerrada" << "notify_event_ended";
    QTest::newRow("postponed") << "Partida suspensa/adiada" << "notify_event_postponed";
    QTest::newRow("resumed") << "Partida retomada" << "notify_event_resumed";
    QTest::newRow("deuce") << "Iguais" << "notify_event_deuce";
    QTest::newRow("break point") << "Break point" << "notify_event_break_point";
}

void TestSettingsPanel::each_box_writes_its_own_key()
{
    QFETCH(QString, label);
    QFETCH(QString, key);
    TempHome home;
    SettingsStore settings;
    SettingsPanel panel(settings);
    // Size and show first, so that the layout has run and box->rect() has its final size when its
    // centre is taken for the click.
    panel.resize(500, 1200);
    panel.show();

    // No file yet: a second store holds the defaults.
    const SettingsStore defaults;
    QCheckBox *box = box_for(panel, label);
    // The starting state is the default, so the rows cover both directions: "notify_in_app" goes
    // from true to false and back, "notify_system" from false to true and back.
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QCOMPARE(box->isChecked(), !before);

    // Written to the file at once, and only this key changed from its default.
    const auto file = stored_file(home);
    // at() throws when the key is missing, so this also proves that the key was written.
    QCOMPARE(file.at(key.toStdString()).get<bool>(), !before);
    // Works whether the file holds the whole set of settings or only a few: each other key that is
    // present must equal its default.
    for (auto it = file.begin(); it != file.end(); ++it) {
        if (it.key() != key.toStdString())
            QVERIFY2(it.value() == defaults.value(QString::fromStdString(it.key())), it.key().c_str());
    }
    // A new store must read the same value back, which shows that the written form is one the
    // store itself understands.
    SettingsStore reread;
    QCOMPARE(reread.value(key).get<bool>(), !before);

    // Returning to the default must write that value out; dropping the key from the file would
    // make at() throw here.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QCOMPARE(stored_file(home).at(key.toStdString()).get<bool>(), before);
}

void TestSettingsPanel::auto_start_box_leaves_the_settings_alone()
{
    TempHome home;
    SettingsStore settings;
    SettingsPanel panel(settings);
    panel.show();
    QCheckBox *box = box_for(panel, QStringLiteral("Iniciar com o Windows"));
    // click() toggles the present state, so the check below needs a box that starts unchecked,
    // that is, a system where auto-start is off.
    box->click();
    // The box keeps the user's choice even where nothing was registered.
    QCOMPARE(box->isChecked(), true);
    QVERIFY(!QFile::exists(home.store_file(QStringLiteral("settings.json"))));
    // The second click puts the box back to the state it had at the start.
    box->click();
}

void TestSettingsPanel::segment_click_stores_and_signals_every_time()
{
    TempHome home;
    SettingsStore settings;
    SettingsPanel panel(settings);
    panel.resize(500, 1200);
    panel.show();
    QSignalSpy changed(&panel, &SettingsPanel::auto_hide_mode_changed);
    // The panel stores the mode before anyone hears of it.
    QString stored_when_signalled;
    // The slot runs inside the mouse click, as sender and receiver share a thread. It opens a new
    // store at that moment, so it sees only what has already been saved and not what the panel's
    // own store holds in memory.
    connect(&panel, &SettingsPanel::auto_hide_mode_changed, this,
            [&] { stored_when_signalled = SettingsStore().auto_hide_mode(); });

    QPushButton *top = segment(panel, QStringLiteral("Fixar no topo"));
    QTest::mouseClick(top, Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("top"));
    QCOMPARE(stored_when_signalled, QStringLiteral("top"));
    QCOMPARE(active_segments(panel), QStringList{QStringLiteral("Fixar no topo")});

    // Clicking the segment that is already active must signal again, with the same mode, and leave
    // it the only active one.
    QTest::mouseClick(top, Qt::LeftButton);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("top"));
    QCOMPARE(active_segments(panel), QStringList{QStringLiteral("Fixar no topo")});

    QTest::mouseClick(segment(panel, QStringLiteral("Aba lateral")), Qt::LeftButton);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(2).at(0).toString(), QStringLiteral("side"));
    QCOMPARE(active_segments(panel), QStringList{QStringLiteral("Aba lateral")});
    // Read through a new store, so the last mode is known to be saved and not just held by the
    // panel.
    QCOMPARE(SettingsStore().auto_hide_mode(), QStringLiteral("side"));
}

void TestSettingsPanel::scrolls_only_vertically()
{
    TempHome home;
    SettingsStore settings;
    SettingsPanel panel(settings);
    // 240 px is too low for all the rows, which forces the vertical scroll bar to have a range.
    panel.resize(500, 240);
    panel.show();
    // Lets pending layout and resize events run, so that the scroll range and the widths below are
    // final.
    QCoreApplication::processEvents();

    auto *scroll = panel.findChild<QScrollArea *>(QStringLiteral("WatchlistScroll"));
    QVERIFY(scroll);
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A maximum of 0 would mean that there is nothing to scroll.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QCOMPARE(scroll->widget()->objectName(), QStringLiteral("SettingsContent"));
    // With the horizontal bar switched off, anything wider than the viewport could not be reached,
    // so the content has to fit its width.
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestSettingsPanel)
#include "test_settings_panel.moc"
