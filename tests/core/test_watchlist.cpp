/*
 * Drives the two stores through real files in a temporary home and checks both what they hold in
 * memory and the exact bytes they leave on disk. A typical test puts a file in place, constructs
 * the store so that it loads it, changes the store and then reads the file back. The order
 * matters: the home has to exist before the store, and a starting file has to be written before
 * the store that should load it. Expected texts are written with LF and converted to the
 * platform's line breaks before they are compared.
 */
#include "core/watchlist.h"

#include "core/assets.h"
#include "core/store_file.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// The tests plant and read back files under these two names, so they have to match the names the
// stores themselves use.
const QString WATCHLIST = QStringLiteral("watchlist.json");
const QString KNOWN = QStringLiteral("known_players.json");

QByteArray platform_text(const QByteArray &lf_text)
{
    return with_line_breaks(lf_text, platform_line_break());
}

// Reads the seed list separately from PlayerCache, so the first-run test has something independent
// to compare with. get<std::string>() throws on a value that is not text; the seed layout test
// checks that each value is one.
QMap<QString, QString> seed_players()
{
    const StoreRead seed = read_json_file(assets_dir() + QStringLiteral("/seed_players.json"));
    QMap<QString, QString> players;
    for (auto it = seed.value.cbegin(); it != seed.value.cend(); ++it)
        players.insert(to_qstring(it.key()), to_qstring(it.value().get<std::string>()));
    return players;
}

// Sets the file's modification time into the past, so a rewrite would show.
void age_file(const QString &path)
{
    // ReadWrite keeps the content, where WriteOnly would truncate it, and setFileTime needs an
    // open file. A failing QVERIFY here marks the test as failed but returns only from this
    // helper, not from the calling test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
}

// Builds a new QFileInfo for each call, because an existing one may answer from its cached file
// details and hide a rewrite.
QDateTime mtime(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. Renaming one of such a pair without the
// other breaks the link. Tests share no store object: each builds its own, so they do not depend
// on the order they run in.
class TestWatchlist final : public QObject
{
    Q_OBJECT

private slots:
    // ---- WatchlistStore

    void a_first_run_has_an_empty_watchlist_and_writes_nothing()
    {
        TempHome home;
        WatchlistStore watchlist;
        QVERIFY(watchlist.all().isEmpty());
        QVERIFY(!watchlist.contains(QStringLiteral("Jannik Sinner")));
        QVERIFY(!QDir(home.store_dir()).exists());
    }

    // Only an array yields names. Valid JSON of another kind and bytes that cannot be parsed both
    // give an empty list rather than an error.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("array with a duplicate")
            << QByteArray(R"(["Iga Swiatek", "Jannik Sinner", "Iga Swiatek"])")
            << QStringList{QStringLiteral("Iga Swiatek"), QStringLiteral("Jannik Sinner")};
        QTest::newRow("elements that are not texts are dropped")
            << QByteArray(R"(["Coco Gauff", 7, null, ["x"], {"a": 1}])") << QStringList{QStringLiteral("Coco Gauff")};
        QTest::newRow("object") << QByteArray(R"({"Coco Gauff": true})") << QStringList{};
        QTest::newRow("string") << QByteArray(R"("Coco Gauff")") << QStringList{};
        QTest::newRow("null") << QByteArray("null") << QStringList{};
        // The byte E3 starts a three-byte sequence in UTF-8, but a plain "o" follows it, so the
        // file is invalid as a whole and no name is taken from it.
        QTest::newRow("not UTF-8") << QByteArray("[\"Jo\xE3o Fonseca\"]") << QStringList{};
        // The text after the mark is a valid list, so the mark alone is what makes the file
        // unreadable.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[\"Coco Gauff\"]") << QStringList{};
        QTest::newRow("cut short") << QByteArray(R"(["Coco Gauff", )") << QStringList{};
    }

    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, names);
        TempHome home;
        home.write_store_file(WATCHLIST, file);
        WatchlistStore watchlist;
        QCOMPARE(watchlist.all(), QSet<QString>(names.cbegin(), names.cend()));
    }

    void names_are_compared_exactly()
    {
        // Case, diacritics and a trailing space each make a different name. The last add therefore
        // yields a second entry instead of merging with the first.
        TempHome home;
        WatchlistStore watchlist;
        watchlist.add(QStringLiteral("Iga Swiatek"));
        QVERIFY(watchlist.contains(QStringLiteral("Iga Swiatek")));
        QVERIFY(!watchlist.contains(QStringLiteral("iga swiatek")));
        QVERIFY(!watchlist.contains(QStringLiteral("Iga \u015awi\u0105tek")));
        QVERIFY(!watchlist.contains(QStringLiteral("Iga Swiatek ")));
        watchlist.add(QStringLiteral("iga swiatek"));
        QCOMPARE(watchlist.all().size(), 2);
    }

    void the_file_is_sorted_by_code_point_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QByteArray>("file");
        // The names are added in an order that differs from the expected one, so the file is right
        // only if the store sorts: B is U+0042, b is U+0062 and a-acute is U+00E1.
        QTest::newRow("b, B and a-acute") << QStringList{QStringLiteral("b"), QStringLiteral("\u00e1"), QStringLiteral("B")}
                                          << QByteArray("[\n  \"B\",\n  \"b\",\n  \"\xC3\xA1\"\n]");
        // UTF-16 order would put the surrogate pair of U+1D400 before U+FB01.
        QTest::newRow("outside the BMP after U+FB01")
            << QStringList{QString::fromUcs4(U"\U0001D400 x"), QStringLiteral("\uFB01 y")}
            << QByteArray("[\n  \"\xEF\xAC\x81 y\",\n  \"\xF0\x9D\x90\x80 x\"\n]");
        // The accented capital is U+00C1, above both A (U+0041) and a (U+0061), so it comes last
        // instead of beside its plain letter as a locale-aware sort would put it.
        QTest::newRow("real names") << QStringList{QStringLiteral("\u00c1lex de Minaur"), QStringLiteral("Alex de Minaur"),
                                                   QStringLiteral("alex de minaur")}
                                    << QByteArray("[\n  \"Alex de Minaur\",\n  \"alex de minaur\",\n  \"\xC3\x81lex de Minaur\"\n]");
    }

    void the_file_is_sorted_by_code_point()
    {
        QFETCH(QStringList, added);
        QFETCH(QByteArray, file);
        TempHome home;
        WatchlistStore watchlist;
        for (const QString &name : added)
            watchlist.add(name);
        QCOMPARE(home.read_store_file(WATCHLIST), platform_text(file));
    }

    void add_and_remove_always_rewrite_the_file()
    {
        TempHome home;
        // The starting file is compact and unsorted. Adding a name it already holds leaves the set
        // as it was, so the sorted, indented text can only come from a rewrite.
        home.write_store_file(WATCHLIST, R"(["Coco Gauff","Aryna Sabalenka"])");
        const QByteArray expected = platform_text("[\n  \"Aryna Sabalenka\",\n  \"Coco Gauff\"\n]");
        {
            // The block ends this store before the compact file is put back, and the second store
            // then loads that file afresh.
            WatchlistStore watchlist;
            watchlist.add(QStringLiteral("Coco Gauff"));
            QCOMPARE(home.read_store_file(WATCHLIST), expected);
        }
        home.write_store_file(WATCHLIST, R"(["Coco Gauff","Aryna Sabalenka"])");
        WatchlistStore watchlist;
        // Removing a name that is not listed changes nothing in memory, yet still has to write the
        // file.
        watchlist.remove(QStringLiteral("Nobody"));
        QCOMPARE(home.read_store_file(WATCHLIST), expected);
        watchlist.remove(QStringLiteral("Coco Gauff"));
        watchlist.remove(QStringLiteral("Aryna Sabalenka"));
        // Removing the last name leaves a file with an empty array, not a deleted file. It has no
        // line breaks, so there is nothing to convert for the platform.
        QCOMPARE(home.read_store_file(WATCHLIST), QByteArray("[]"));
    }

    void all_is_a_snapshot()
    {
        TempHome home;
        WatchlistStore watchlist;
        watchlist.add(QStringLiteral("Coco Gauff"));
        // QSet shares its data until one side changes. The copy has to keep its single name while
        // the store goes on to gain one and lose one.
        const QSet<QString> before = watchlist.all();
        watchlist.add(QStringLiteral("Iga Swiatek"));
        watchlist.remove(QStringLiteral("Coco Gauff"));
        QCOMPARE(before, QSet<QString>{QStringLiteral("Coco Gauff")});
    }

    void a_failed_save_keeps_the_change()
    {
        TempHome home;
        // A plain file takes the path where the store directory belongs, so the directory cannot
        // be created and the save fails. The store must still load without trouble and keep the
        // added name in memory.
        QFile blocker(home.store_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        WatchlistStore watchlist;
        watchlist.add(QStringLiteral("Coco Gauff"));
        QVERIFY(watchlist.contains(QStringLiteral("Coco Gauff")));
    }

    // ---- PlayerCache

    void a_first_run_starts_from_the_seed_and_writes_nothing()
    {
        TempHome home;
        const QMap<QString, QString> seed = seed_players();
        // Without this bound, a seed that could not be read would give two empty maps, and the
        // comparison below would pass without testing anything.
        QVERIFY2(seed.size() > 100, "the seed list beside the test program is missing or short");
        PlayerCache cache;
        QCOMPARE(cache.all(), seed);
        QVERIFY(!QDir(home.store_dir()).exists());

        // A player the seed already has, with its code: still nothing to write.
        const QString first = seed.firstKey();
        cache.merge({{first, seed.first()}});
        QVERIFY(!QDir(home.store_dir()).exists());
        // A new player writes the whole map, seed included.
        cache.merge({{QStringLiteral("Novo Jogador"), QString()}});
        QMap<QString, QString> expected = seed;
        // The null QString is read back from the file as an empty text; QString compares the two
        // as equal.
        expected.insert(QStringLiteral("Novo Jogador"), QString());
        // With a seed path that does not exist, the players of this second cache can come only
        // from the file just written.
        PlayerCache reloaded(QStringLiteral("/nonexistent/seed.json"));
        QCOMPARE(reloaded.all(), expected);
    }

    void the_seed_is_sorted_in_the_store_layout_with_upper_case_codes()
    {
        const QByteArray bytes = read_file(assets_dir() + QStringLiteral("/seed_players.json"));
        const StoreRead seed = parse_store_bytes(bytes);
        QVERIFY(seed.ok());
        QVERIFY(seed.value.is_object());
        // Parsing and writing the seed again must reproduce it byte for byte, with LF on every
        // platform. A seed edited by hand with other spacing fails here.
        QCOMPARE(serialize_store(seed.value, LineBreak::Lf), bytes);
        QStringList names;
        for (auto it = seed.value.cbegin(); it != seed.value.cend(); ++it) {
            names.append(to_qstring(it.key()));
            // Checked before the get below, which would throw on another type; the key is the
            // failure message, so it names the entry at fault.
            QVERIFY2(it.value().is_string(), it.key().c_str());
            const QString code = to_qstring(it.value().get<std::string>());
            // An empty code is refused in the seed, although merge accepts one for a new player.
            QVERIFY2(code.size() == 3 && code == code.toUpper(), it.key().c_str());
        }
        // The order of the keys is checked separately from the layout, using the same code-point
        // order the store files have.
        QCOMPARE(names, sorted_by_code_point(names));
    }

    // The rows draw one line: a file that parses is used in place of the seed even when it is not
    // an object and so gives no players, while a file that is absent or cannot be read falls back
    // to the seed.
    void known_players_load_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<QByteArray>("seed"); // empty: no seed file
        QTest::addColumn<QStringList>("names");
        const QByteArray seed = R"({"Seed Player": "BRA"})";
        QTest::newRow("file wins over the seed") << QByteArray(R"({"Stored Player": "ARG"})") << seed
                                                 << QStringList{QStringLiteral("Stored Player")};
        QTest::newRow("array: empty, seed unused") << QByteArray(R"(["Stored Player"])") << seed << QStringList{};
        QTest::newRow("null: empty, seed unused") << QByteArray("null") << seed << QStringList{};
        QTest::newRow("invalid file: the seed") << QByteArray("{") << seed << QStringList{QStringLiteral("Seed Player")};
        QTest::newRow("byte-order mark: the seed")
            << QByteArray("\xEF\xBB\xBF{\"Stored Player\": \"ARG\"}") << seed << QStringList{QStringLiteral("Seed Player")};
        // Trailing spaces are legal in JSON, so the padded text stays valid and only its size, one
        // byte over the bound, can make the cache turn it down.
        QByteArray oversized = R"({"Stored Player": "ARG"})";
        oversized.append(qsizetype(MAX_STORE_BYTES) + 1 - oversized.size(), ' ');
        QTest::newRow("larger than the size bound: the seed") << oversized << seed
                                                              << QStringList{QStringLiteral("Seed Player")};
        // The object itself is one level and holds MAX_STORE_DEPTH arrays inside each other, which
        // makes the nesting one level deeper than the limit.
        QTest::newRow("nested past the limit: the seed")
            << R"({"Stored Player": )" + QByteArray(MAX_STORE_DEPTH, '[') + QByteArray(MAX_STORE_DEPTH, ']') + "}" << seed
            << QStringList{QStringLiteral("Seed Player")};
        QTest::newRow("no file: the seed") << QByteArray() << seed << QStringList{QStringLiteral("Seed Player")};
        QTest::newRow("no file, seed not an object") << QByteArray() << QByteArray(R"(["Seed Player"])") << QStringList{};
        QTest::newRow("no file, broken seed") << QByteArray() << QByteArray("{\"Seed\xFF\": \"\"}") << QStringList{};
        QTest::newRow("no file, no seed") << QByteArray() << QByteArray() << QStringList{};
    }

    void known_players_load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, seed);
        QFETCH(QStringList, names);
        TempHome home;
        if (!file.isEmpty())
            home.write_store_file(KNOWN, file);
        const QString seed_path = home.path() + QStringLiteral("/seed.json");
        // The file object lives only inside this block; its destructor closes the file and flushes
        // the seed before the cache reads it.
        if (!seed.isEmpty()) {
            QFile out(seed_path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(seed);
        }
        PlayerCache cache(seed_path);
        QCOMPARE(cache.all().keys(), names);
        // Loading must not write. A file that was refused keeps its bytes, and in the rows without
        // a file there must still be nothing to read.
        QCOMPARE(home.read_store_file(KNOWN), file);
    }

    // The stored player starts with the code ESP. An empty code means the caller does not know it,
    // so ESP stays and nothing is written; "esp" differs from ESP, so it replaces it and the file
    // is written.
    void merge_rule_data()
    {
        QTest::addColumn<QString>("given_code");
        QTest::addColumn<QString>("stored_code");
        QTest::addColumn<bool>("written");
        QTest::newRow("an empty code keeps the known one") << QString() << QStringLiteral("ESP") << false;
        QTest::newRow("the same code changes nothing") << QStringLiteral("ESP") << QStringLiteral("ESP") << false;
        QTest::newRow("a different code replaces it") << QStringLiteral("AND") << QStringLiteral("AND") << true;
        QTest::newRow("codes compare exactly") << QStringLiteral("esp") << QStringLiteral("esp") << true;
    }

    void merge_rule()
    {
        QFETCH(QString, given_code);
        QFETCH(QString, stored_code);
        QFETCH(bool, written);
        TempHome home;
        const QByteArray before = R"({"Carlos Alcaraz":"ESP"})";
        home.write_store_file(KNOWN, before);
        age_file(home.store_file(KNOWN));
        // The time is read back from the file instead of computed, since the file system may round
        // what was set.
        const QDateTime old_time = mtime(home.store_file(KNOWN));

        // The braces matter: with QString() in their place, the line would declare a function and
        // no cache.
        PlayerCache cache(QString{});
        cache.merge({{QStringLiteral("Carlos Alcaraz"), given_code}});
        QCOMPARE(cache.all().value(QStringLiteral("Carlos Alcaraz")), stored_code);
        if (written) {
            QCOMPARE(home.read_store_file(KNOWN),
                     platform_text("{\n  \"Carlos Alcaraz\": \"" + stored_code.toUtf8() + "\"\n}"));
        } else {
            QCOMPARE(home.read_store_file(KNOWN), before);
            QCOMPARE(mtime(home.store_file(KNOWN)), old_time);
        }
    }

    void a_new_name_is_stored_even_with_an_empty_code()
    {
        TempHome home;
        PlayerCache cache(QString{});
        // Merging no players must not even create the store directory.
        cache.merge({});
        QVERIFY(!QDir(home.store_dir()).exists());
        cache.merge({{QStringLiteral("Jo\u00e3o Fonseca"), QString()}, {QStringLiteral("Jannik Sinner"), QStringLiteral("ITA")}});
        // The fallback "absent" tells a player stored with an empty code from one that is not in
        // the map; a plain value() would return an empty text for both.
        QCOMPARE(cache.all().value(QStringLiteral("Jo\u00e3o Fonseca"), QStringLiteral("absent")), QString());
        QCOMPARE(home.read_store_file(KNOWN),
                 platform_text("{\n  \"Jannik Sinner\": \"ITA\",\n  \"Jo\xC3\xA3o Fonseca\": \"\"\n}"));
    }

    void an_array_file_is_replaced_by_an_object_at_the_first_merge()
    {
        TempHome home;
        home.write_store_file(KNOWN, R"(["Carlos Alcaraz"])");
        PlayerCache cache(QString{});
        // The names in an array are not carried over; the cache starts empty, and the merge then
        // writes only the players it was given.
        QVERIFY(cache.all().isEmpty());
        cache.merge({{QStringLiteral("Carlos Alcaraz"), QStringLiteral("ESP")}});
        QCOMPARE(home.read_store_file(KNOWN), platform_text("{\n  \"Carlos Alcaraz\": \"ESP\"\n}"));
    }

    void a_value_that_is_not_text_counts_as_unknown()
    {
        TempHome home;
        home.write_store_file(KNOWN, R"({"Carlos Alcaraz": null, "Jannik Sinner": 5})");
        PlayerCache cache(QString{});
        QCOMPARE(cache.all().value(QStringLiteral("Carlos Alcaraz"), QStringLiteral("absent")), QString());
        // Merging with an empty code stores the name as if new and writes a
        // proper text for it.
        cache.merge({{QStringLiteral("Carlos Alcaraz"), QString()}});
        // An empty code normally causes no write, as the merge rule shows; here it does, because
        // the stored null was not a text. The other player was not part of the merge, yet its 5
        // also becomes an empty text, since the whole map is written.
        QCOMPARE(home.read_store_file(KNOWN),
                 platform_text("{\n  \"Carlos Alcaraz\": \"\",\n  \"Jannik Sinner\": \"\"\n}"));
        // Now an empty code that was known is replaced by a real one, while the other player's
        // empty code stays as it is.
        cache.merge({{QStringLiteral("Jannik Sinner"), QStringLiteral("ITA")}, {QStringLiteral("Carlos Alcaraz"), QString()}});
        QCOMPARE(home.read_store_file(KNOWN),
                 platform_text("{\n  \"Carlos Alcaraz\": \"\",\n  \"Jannik Sinner\": \"ITA\"\n}"));
    }

    // A scoreboard that keeps inventing names: the cache keeps the players
    // seen most recently, as many as its bounds allow, and the seed's
    // players always; its file stays far below what a store may read.
    void known_players_stay_bounded_data()
    {
        QTest::addColumn<int>("file_players");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("per_refresh");
        QTest::addColumn<int>("name_length");
        // Four refreshes bring 12,000 invented names, which presses on the bound for players. The
        // last refresh must survive whole, so MAX_PLAYERS has to leave room for its 3,000 names,
        // the steady player and the three seed players: 3,004 in all.
        QTest::newRow("thousands of new names each refresh") << 0 << 4 << 3000 << 0;
        // Only 320 names, but each has over 20,000 characters, about 6.4 million together, so the
        // bound on file size is the one pressed. The 40 names of the last refresh, a little over
        // 800,000 bytes, must still fit.
        QTest::newRow("long names") << 0 << 8 << 40 << 20000;
        QTest::newRow("a file of more players than the bound") << 6000 << 1 << 10 << 0;
    }

    void known_players_stay_bounded()
    {
        QFETCH(int, file_players);
        QFETCH(int, refreshes);
        QFETCH(int, per_refresh);
        QFETCH(int, name_length);
        TempHome home;
        const QString seed_path = home.path() + QStringLiteral("/seed.json");
        QFile seed_file(seed_path);
        QVERIFY(seed_file.open(QIODevice::WriteOnly));
        seed_file.write(R"({"Beatriz Haddad Maia": "BRA", "Jannik Sinner": "ITA", "Zeynep Sonmez": "TUR"})");
        seed_file.close();
        const QStringList seed = {QStringLiteral("Beatriz Haddad Maia"), QStringLiteral("Jannik Sinner"),
                                  QStringLiteral("Zeynep Sonmez")};
        // A file that can be read is used instead of the seed, so the seed's names are written
        // into it as well. That puts the file at 6,003 players before the first merge.
        if (file_players > 0) {
            Json stored = Json::object();
            for (const QString &name : seed)
                stored[to_utf8(name)] = "BRA";
            for (int i = 0; i < file_players; ++i)
                stored[to_utf8(QStringLiteral("Stored %1").arg(i))] = "ARG";
            QVERIFY(write_store(KNOWN, stored));
        }

        // This player comes with the same code in each refresh. Nothing about it changes after the
        // first, but being seen again has to count as recent, or the newer names would push it
        // out.
        const QString steady = QStringLiteral("Steady Player");
        // The refresh and the index are both part of the name, so no invented name comes twice;
        // the padding sets how many bytes each one takes.
        const auto invented = [name_length](int refresh, int i) {
            return QStringLiteral("Invented %1-%2 ").arg(refresh).arg(i) + QString(name_length, QLatin1Char('x'));
        };
        PlayerCache cache(seed_path);
        for (int refresh = 0; refresh < refreshes; ++refresh) {
            QMap<QString, QString> players{{steady, QStringLiteral("FRA")}};
            for (int i = 0; i < per_refresh; ++i)
                players.insert(invented(refresh, i), QStringLiteral("USA"));
            cache.merge(players);
        }

        const QMap<QString, QString> known = cache.all();
        QVERIFY2(known.size() <= PlayerCache::MAX_PLAYERS, qPrintable(QString::number(known.size())));
        const qint64 file_bytes = QFileInfo(home.store_file(KNOWN)).size();
        QVERIFY2(file_bytes <= PlayerCache::MAX_FILE_BYTES, qPrintable(QString::number(file_bytes)));
        for (const QString &name : seed)
            QVERIFY2(known.contains(name), qPrintable(name));
        QVERIFY(known.contains(steady));
        // The newest names must all be kept. Together with the checks above, this means that room
        // is made by dropping names from earlier refreshes or from the file.
        for (int i = 0; i < per_refresh; ++i)
            QVERIFY(known.contains(invented(refreshes - 1, i)));
        // What is left is what the file holds.
        QCOMPARE(PlayerCache(seed_path).all(), known);
    }

    void known_players_are_sorted_by_code_point()
    {
        TempHome home;
        PlayerCache cache(QString{});
        // The argument is a QMap, which orders its keys by UTF-16 units and so hands over U+1D400
        // before U+FB01. Writing the players in map order would fail the comparison.
        cache.merge({{QStringLiteral("\u00e1"), QString()}, {QStringLiteral("b"), QString()}, {QStringLiteral("B"), QString()},
                     {QString::fromUcs4(U"\U0001D400"), QString()}, {QStringLiteral("\uFB01"), QString()}});
        QCOMPARE(home.read_store_file(KNOWN),
                 platform_text("{\n  \"B\": \"\",\n  \"b\": \"\",\n  \"\xC3\xA1\": \"\",\n  \"\xEF\xAC\x81\": \"\",\n"
                               "  \"\xF0\x9D\x90\x80\": \"\"\n}"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWatchlist)
#include "test_watchlist.moc"
