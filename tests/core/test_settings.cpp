/*
 * Checks a settings store from the outside: what its getters return after reading a settings file,
 * and which bytes a set leaves on disk. Nearly every test follows one path: make a TempHome, put a
 * file in its store folder if the case needs one, construct a SettingsStore, then compare getters
 * or the file. The order matters, because the store is given no path and must find its folder and
 * file already in place. Expected files are derived from one example file by replacing single
 * values, so most write tests compare whole files byte for byte, including key order and
 * indentation.
 */
#include "core/settings.h"

#include "core/store_file.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

const QString FILE_NAME = QStringLiteral("settings.json");

// Only the test of the defaults walks this list. A new event type has to be added here as well, or
// its default goes unchecked there.
const QStringList EVENT_TYPES = {QStringLiteral("started"), QStringLiteral("game"), QStringLiteral("set"),
                                 QStringLiteral("ended"), QStringLiteral("postponed"), QStringLiteral("resumed"),
                                 QStringLiteral("deuce"), QStringLiteral("break_point")};

// Expected texts are built with plain line feeds and converted last, so text replacements that
// span a line break must come before this call.
QByteArray platform_text(const QByteArray &lf_text)
{
    return with_line_breaks(lf_text, platform_line_break());
}

// The example settings file after the user turned system notifications on.
const QByteArray EXAMPLE_AFTER_SYSTEM_ON = read_file(test_data_dir() + QStringLiteral("/settings_system_on.json"));

} // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data supplies
// the rows for the slot it is named after. The tests share no fixture object, so they don't depend
// on the order they run in.
class TestSettings final : public QObject
{
    Q_OBJECT

private slots:
    void without_a_file_every_key_has_its_default_and_nothing_is_written()
    {
        TempHome home;
        SettingsStore settings;
        QCOMPARE(settings.notify_in_app(), true);
        QCOMPARE(settings.notify_system(), false);
        QCOMPARE(settings.theme(), QStringLiteral("dark"));
        QCOMPARE(settings.auto_hide_mode(), QStringLiteral("off"));
        // Of the listed types only "game" is off by default; "set" or "deuce", for example, must
        // report true.
        for (const QString &type : EVENT_TYPES)
            QCOMPARE(settings.notify_event(type), type != QLatin1String("game"));
        // An unknown event type counts as switched on, whereas the general lookup below gives null
        // for an unknown key.
        QVERIFY(settings.notify_event(QStringLiteral("no_such_event")));
        QVERIFY(settings.value(QStringLiteral("no_such_key")).is_null());
        // Not even the folder may appear: constructing the store and reading from it must leave
        // the disk untouched.
        QVERIFY(!QDir(home.store_dir()).exists());
    }

    // Each row holds the raw file bytes and the five values expected after loading them. A key the
    // row's file leaves out is expected at its default: true, false, "dark", "off" and false, in
    // column order.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("in_app");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("auto_hide");
        QTest::addColumn<bool>("game");

        const QString dark = QStringLiteral("dark");
        const QString off = QStringLiteral("off");
        QTest::newRow("only notify_system") << QByteArray(R"({"notify_system": true})") << true << true << dark << off << false;
        QTest::newRow("0 counts as false") << QByteArray(R"({"notify_in_app": 0})") << false << false << dark << off << false;
        QTest::newRow("empty text counts as false") << QByteArray(R"({"notify_in_app": ""})") << false << false << dark << off << false;
        QTest::newRow("empty array counts as false") << QByteArray(R"({"notify_in_app": []})") << false << false << dark << off << false;
        QTest::newRow("null counts as false") << QByteArray(R"({"notify_in_app": null})") << false << false << dark << off << false;
        QTest::newRow("a text counts as true") << QByteArray(R"({"notify_system": "no"})") << true << true << dark << off << false;
        QTest::newRow("game switched on") << QByteArray(R"({"notify_event_game": true})") << true << false << dark << off << true;
        QTest::newRow("light theme and side docking")
            << QByteArray(R"({"theme": "light", "auto_hide_mode": "side"})") << true << false << QStringLiteral("light")
            << QStringLiteral("side") << false;
        // Values are neither checked against known names nor replaced by defaults: the number 5
        // comes back as "5" and the boolean false as "false".
        QTest::newRow("non-text theme in its text form") << QByteArray(R"({"theme": 5, "auto_hide_mode": false})") << true
                                                         << false << QStringLiteral("5") << QStringLiteral("false") << false;
        // The object inside the array would turn system notifications on if it were used, so the
        // expected false shows that only an object at the top level counts.
        QTest::newRow("array") << QByteArray(R"([{"notify_system": true}])") << true << false << dark << off << false;
        QTest::newRow("null") << QByteArray("null") << true << false << dark << off << false;
        // The byte E9 opens a multi-byte UTF-8 sequence, but the "g" after it cannot continue one.
        // The whole file is then dropped and the theme falls back to "dark".
        QTest::newRow("not UTF-8") << QByteArray("{\"theme\": \"l\xE9ght\"}") << true << false << dark << off << false;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"notify_system\": true}") << true << false << dark
                                         << off << false;
        QTest::newRow("not JSON") << QByteArray("notify_system=true") << true << false << dark << off << false;
        QByteArray oversized = R"({"theme": "light"})";
        // Trailing spaces keep the JSON valid while bringing the file to exactly one byte over the
        // bound, so size is the only reason left to reject it. If it were accepted, the theme
        // would read "light".
        oversized.append(qsizetype(MAX_STORE_BYTES) + 1 - oversized.size(), ' ');
        QTest::newRow("larger than the size bound") << oversized << true << false << dark << off << false;
        // The outer object adds one level to MAX_STORE_DEPTH arrays, so the nesting is one deeper
        // than that constant. The brackets balance, which leaves depth as the only cause for the
        // defaults.
        QTest::newRow("nested past the limit")
            << R"({"theme": "light", "x": )" + QByteArray(MAX_STORE_DEPTH, '[') + QByteArray(MAX_STORE_DEPTH, ']') + "}"
            << true << false << dark << off << false;
    }

    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, in_app);
        QFETCH(bool, system);
        QFETCH(QString, theme);
        QFETCH(QString, auto_hide);
        QFETCH(bool, game);
        TempHome home;
        home.write_store_file(FILE_NAME, file);
        SettingsStore settings;
        QCOMPARE(settings.notify_in_app(), in_app);
        QCOMPARE(settings.notify_system(), system);
        QCOMPARE(settings.theme(), theme);
        QCOMPARE(settings.auto_hide_mode(), auto_hide);
        QCOMPARE(settings.notify_event(QStringLiteral("game")), game);
        // No row mentions this key, so it must stay at its default whatever the file holds.
        QCOMPARE(settings.notify_event(QStringLiteral("set")), true);
        // Loading never writes, not even over a bad file.
        QCOMPARE(home.read_store_file(FILE_NAME), file);
    }

    // One changed key is enough to write the full set, with untouched keys at their defaults.
    void set_writes_every_key_in_table_order()
    {
        TempHome home;
        SettingsStore settings;
        settings.set(QStringLiteral("notify_system"), true);
        QCOMPARE(home.read_store_file(FILE_NAME), platform_text(EXAMPLE_AFTER_SYSTEM_ON));
    }

    void a_partial_file_gains_the_missing_keys_at_the_next_set()
    {
        TempHome home;
        home.write_store_file(FILE_NAME, R"({"auto_hide_mode": "top", "notify_system": true})");
        SettingsStore settings;
        // "dark" is already the default, so this call changes no value and serves only to trigger
        // the write. The file's two keys were in reverse order and must come back in table order.
        settings.set(QStringLiteral("theme"), "dark");
        QByteArray expected = EXAMPLE_AFTER_SYSTEM_ON;
        expected.replace("\"auto_hide_mode\": \"off\"", "\"auto_hide_mode\": \"top\"");
        QCOMPARE(home.read_store_file(FILE_NAME), platform_text(expected));
    }

    // The known key "theme" moves from between the two unknown ones to its table position, "zeta"
    // and "alpha" keep their relative order, and a key first added by a set goes last. "alpha"
    // must survive although its value is null.
    void unknown_keys_follow_the_defaults_in_file_order()
    {
        TempHome home;
        home.write_store_file(FILE_NAME, R"({"zeta": [1, {"x": "\u00e9"}], "theme": "light", "alpha": null})");
        SettingsStore settings;
        settings.set(QStringLiteral("new_key"), "valor");
        const StoreRead back = read_store(FILE_NAME);
        QVERIFY(back.ok());
        std::vector<std::string> keys;
        for (auto it = back.value.begin(); it != back.value.end(); ++it)
            keys.push_back(it.key());
        const std::vector<std::string> expected = {"notify_in_app", "notify_system", "theme",
                                                   "notify_event_started", "notify_event_game", "notify_event_set",
                                                   "notify_event_ended", "notify_event_postponed",
                                                   "notify_event_resumed", "notify_event_deuce",
                                                   "notify_event_break_point", "auto_hide_mode", "zeta", "alpha",
                                                   "new_key"};
        QVERIFY(keys == expected);
        QVERIFY(back.value["zeta"] == Json::parse(R"([1, {"x": "\u00e9"}])"));
        QCOMPARE(json_text(back.value["theme"]), QStringLiteral("light"));
        QVERIFY(home.read_store_file(FILE_NAME).contains("\"x\": \"\xC3\xA9\""));
    }

    // Thousands of keys, the known ones among them out of order and two
    // keys repeated: the stored values win, a repeated key keeps its first
    // place and its last value, and the file comes back in the same layout.
    void a_file_of_many_keys_loads_and_keeps_its_order()
    {
        TempHome home;
        constexpr int EXTRA = 20000;
        const std::vector<std::pair<const char *, const char *>> known = {
            {"auto_hide_mode", "\"side\""}, {"notify_event_game", "true"}, {"theme", "\"light\""},
            {"notify_in_app", "false"}};
        QByteArray file = "{";
        for (int i = 0; i < EXTRA; ++i) {
            // This holds at i = 17, 5017, 10017 and 15017, which picks entries 0 to 3 of the known
            // list. Raising EXTRA above 20017 would reach i = 20017 and read past the end of the
            // list.
            if (i % 5000 == 17)
                file += QByteArray("\"") + known[std::size_t(i / 5000)].first + "\": " + known[std::size_t(i / 5000)].second + ",";
            // Names count down while values count up: the first key is k20000 with value 0, the
            // last k1 with value 19999. There is no k0, which is checked below.
            file += "\"k" + QByteArray::number(EXTRA - i) + "\": " + QByteArray::number(i) + ",";
        }
        // Repeated: an unknown key and a known one.
        file += "\"k" + QByteArray::number(EXTRA) + "\": \"again\", \"theme\": \"dark\"}";
        home.write_store_file(FILE_NAME, file);

        SettingsStore settings;
        QCOMPARE(settings.theme(), QStringLiteral("dark"));
        QCOMPARE(settings.auto_hide_mode(), QStringLiteral("side"));
        QCOMPARE(settings.notify_in_app(), false);
        QCOMPARE(settings.notify_event(QStringLiteral("game")), true);
        QVERIFY(settings.value(QStringLiteral("k1")) == Json(EXTRA - 1));
        QVERIFY(settings.value(QStringLiteral("k%1").arg(EXTRA)) == Json("again"));
        QVERIFY(settings.value(QStringLiteral("k0")).is_null());
        // Loading wrote nothing.
        QCOMPARE(home.read_store_file(FILE_NAME), file);

        // These sets cover the three cases: a known key, an unknown key already in the file, which
        // must keep its place, and a new key, which goes to the end.
        settings.set(QStringLiteral("notify_system"), true);
        settings.set(QStringLiteral("k1"), "changed");
        settings.set(QStringLiteral("added"), 1);
        QByteArray expected = EXAMPLE_AFTER_SYSTEM_ON;
        expected.replace("\"notify_in_app\": true", "\"notify_in_app\": false");
        expected.replace("\"notify_event_game\": false", "\"notify_event_game\": true");
        // Takes off the closing brace and leaves a comma, so the unknown keys can be appended. The
        // example file must end right at that brace, or leftover bytes would land before the next
        // key.
        expected.replace("\"auto_hide_mode\": \"off\"\n}", "\"auto_hide_mode\": \"side\",");
        for (int i = 0; i < EXTRA; ++i) {
            // The first key, k20000, carries the value of its later repeat, and the last, k1, the
            // value set above; the others keep their number.
            const QByteArray value = i == 0 ? QByteArray("\"again\"") : i == EXTRA - 1 ? QByteArray("\"changed\"") : QByteArray::number(i);
            expected += "\n  \"k" + QByteArray::number(EXTRA - i) + "\": " + value + ",";
        }
        expected += "\n  \"added\": 1\n}";
        QCOMPARE(home.read_store_file(FILE_NAME), platform_text(expected));
    }

    void every_set_rewrites_the_file_even_with_the_same_value()
    {
        TempHome home;
        home.write_store_file(FILE_NAME, R"({"theme": "dark"})");
        SettingsStore settings;
        // The value equals the stored one, yet the file must grow from one key to the full set,
        // which proves that a write took place.
        settings.set(QStringLiteral("theme"), "dark");
        QCOMPARE(home.read_store_file(FILE_NAME), platform_text(EXAMPLE_AFTER_SYSTEM_ON).replace(
                                                      "\"notify_system\": true", "\"notify_system\": false"));
    }

    void a_set_survives_a_restart()
    {
        TempHome home;
        {
            // The inner scope destroys the first store before the second is made, so the values
            // can reach the second one only through the file.
            SettingsStore settings;
            settings.set(QStringLiteral("notify_event_game"), true);
            settings.set(QStringLiteral("theme"), "light");
        }
        SettingsStore settings;
        QVERIFY(settings.notify_event(QStringLiteral("game")));
        QCOMPARE(settings.theme(), QStringLiteral("light"));
    }

    void a_failed_write_keeps_the_value_for_the_run()
    {
        TempHome home;
        // A regular file where the folder belongs: no save can succeed.
        QFile blocker(home.store_dir());
        // Opening for writing is what creates the blocking file, so it must happen before the set.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsStore settings;
        settings.set(QStringLiteral("notify_system"), true);
        QVERIFY(settings.notify_system());
        // The failed save must also leave the obstacle alone and not replace it with a folder.
        QVERIFY(QFileInfo(home.store_dir()).isFile());

        // Once the folder can be made again, the next set writes everything.
        QVERIFY(QFile::remove(home.store_dir()));
        // This call sets only the theme, to its default. That notify_system is true in the file
        // shows that the value from the failed save was kept and written now.
        settings.set(QStringLiteral("theme"), "dark");
        QCOMPARE(home.read_store_file(FILE_NAME), platform_text(EXAMPLE_AFTER_SYSTEM_ON));
    }
};

// Supplies a main function without a GUI application. The moc include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
