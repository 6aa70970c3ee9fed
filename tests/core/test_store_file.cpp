/*
 * Pins down how store files are laid out, parsed, refused and replaced, and how the stores built
 * on them behave when a save fails. Tests that touch the disk first make a TempHome and then reach
 * its files both through the store functions and directly, so that the two views can be compared.
 * Process limits held by scoped objects stand in for a full disk or scarce memory; they apply to
 * the whole process, so the blocks that hold them are kept short. One adapter interface lets a
 * single test drive six different stores through the same failure and recovery. A separate child
 * program is killed at random moments to show that a save is never seen half done.
 */
#include "core/store_file.h"

#include "core/cache.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"

#include "message_capture.h"
#include "png_bytes.h"
#include "store_writer_content.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using Json = nlohmann::ordered_json;

namespace {

// The settings file after the user turned system notifications on.
Json example_settings()
{
    // The order of these assignments is part of the test data: the object keeps insertion order,
    // and the layout test compares its text byte for byte with a file. Swapping two lines fails
    // that test.
    Json s = Json::object();
    s["notify_in_app"] = true;
    s["notify_system"] = true;
    s["theme"] = "dark";
    s["notify_event_started"] = true;
    s["notify_event_game"] = false;
    s["notify_event_set"] = true;
    s["notify_event_ended"] = true;
    s["notify_event_postponed"] = true;
    s["notify_event_resumed"] = true;
    s["notify_event_deuce"] = true;
    s["notify_event_break_point"] = true;
    s["auto_hide_mode"] = "off";
    return s;
}

// The example settings file after the user turned system notifications on.
const QByteArray EXAMPLE_SETTINGS_TEXT = read_file(test_data_dir() + QStringLiteral("/settings_system_on.json"));

// Nested arrays, `levels` deep.
QByteArray nested(int levels)
{
    // nested(2) gives "[[]]". The innermost array is empty, so the number of levels is exactly the
    // argument.
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

// A valid store file of exactly `size` bytes: an array padded with spaces.
QByteArray padded_array(qint64 size)
{
    // Needs a size of at least 2: with 1, the closing bracket would overwrite the opening one.
    // Spaces between brackets are plain JSON whitespace, so the value is an empty array however
    // large the file is.
    QByteArray bytes(qsizetype(size), ' ');
    bytes[0] = '[';
    bytes[bytes.size() - 1] = ']';
    return bytes;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang answers through __has_feature, which has to be tested in a nested #if because a
// preprocessor without it cannot parse the call. The macros further down cover compilers that
// announce sanitizers that way. Both definitions are identical, so reaching both is no
// redefinition error.
#define CORVANE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_SANITIZED 1
#endif

#ifdef Q_OS_UNIX
// Lowers the soft limit of one resource of the process for the lifetime of
// the object; the old limit comes back at its end. Needs no privileges.
class SoftLimit final
{
public:
    using Resource = decltype(RLIMIT_FSIZE);

    // Leaves m_active false when either system call fails, so a caller has to ask active() before
    // it relies on the limit.
    SoftLimit(Resource resource, qint64 value)
        : m_resource(resource)
    {
        if (::getrlimit(resource, &m_old) != 0)
            return;
        // Starting from a copy keeps the hard limit as it is. An unprivileged process may raise
        // its soft limit again only up to the hard one, so lowering both would make the restore in
        // the destructor fail.
        rlimit lowered = m_old;
        lowered.rlim_cur = rlim_t(value);
        m_active = ::setrlimit(resource, &lowered) == 0;
    }
    ~SoftLimit()
    {
        if (m_active)
            ::setrlimit(m_resource, &m_old);
    }
    // A copy would restore the old limit a second time, possibly while another object still counts
    // on the lowered one.
    Q_DISABLE_COPY_MOVE(SoftLimit)

    bool active() const { return m_active; }

private:
    Resource m_resource;
    rlimit m_old = {};
    bool m_active = false;
};
#endif

// Caps the address space of the process, for its lifetime, at what it uses
// now plus a margin: a read that would take a gigabyte then fails with
// std::bad_alloc at once instead of passing slowly. Sanitizer builds reserve
// terabytes of shadow memory and run without the cap.
class AddressSpaceCap final
{
public:
    // Without /proc, or in a sanitized build, m_limit stays empty and the code under the cap
    // simply runs uncapped; nothing is reported.
    explicit AddressSpaceCap(qint64 margin)
    {
#if defined(Q_OS_LINUX) && !defined(CORVANE_SANITIZED)
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        // The first field of statm is the total size of the process in pages, hence the
        // multiplication: 50000 pages of 4096 bytes are 204800000 bytes. RLIMIT_AS limits the same
        // total, so the margin is what may still be added to it.
        const qint64 used = statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
        m_limit.emplace(RLIMIT_AS, used + margin);
#else
        Q_UNUSED(margin);
#endif
    }

private:
#ifdef Q_OS_UNIX
    // Optional because the limit is known only after statm has been read, and SoftLimit can be
    // neither copied nor moved into place; emplace() builds it here.
    std::optional<SoftLimit> m_limit;
#endif
};

// A file system that is full past `bytes` bytes of any file, for the
// process and the lifetime of the object: every write beyond that fails
// with EFBIG (SIGXFSZ, which would end the process, is ignored meanwhile).
// Holds for root too.
class FullDisk final
{
public:
#ifdef Q_OS_UNIX
    // With 16 bytes of room a write starting at offset 0 is cut short after 16 bytes and the next
    // one fails; with 0 bytes the first write already fails.
    explicit FullDisk(qint64 bytes)
        : m_old_handler(std::signal(SIGXFSZ, SIG_IGN))
        , m_limit(RLIMIT_FSIZE, bytes)
    {
    }
    ~FullDisk() { std::signal(SIGXFSZ, m_old_handler); }
    bool active() const { return m_limit.active(); }
#else
    // Accepts the argument and limits nothing. active() says so, and the test that needs a full
    // disk skips itself on such platforms.
    explicit FullDisk(qint64) {}
    bool active() const { return false; }
#endif
    Q_DISABLE_COPY_MOVE(FullDisk)

private:
#ifdef Q_OS_UNIX
    // Must stay declared before m_limit. Members are initialized in declaration order, so SIGXFSZ
    // is already ignored when the file size limit drops.
    void (*m_old_handler)(int);
    SoftLimit m_limit;
#endif
};

// One of the program's stores over the scratch profile, as a test drives
// it: change(n) makes its n-th change, holds(n) tells whether its memory has
// changes 1 to n (their last, for a store that each change replaces). Made
// anew, it loads what its file holds.
class StoreUnderTest
{
public:
    // Stores are owned through pointers to this base, so destroying one has to reach the adapter
    // and the store inside it.
    virtual ~StoreUnderTest() = default;
    virtual void change(int n) = 0;
    virtual bool holds(int n) = 0;
};

// Hides the type of a store behind StoreUnderTest. The two functions get the store passed in on
// each call instead of capturing it, so the adapter is its only owner and they can be written
// without state.
template <typename Store>
class StoreAdapter final : public StoreUnderTest
{
public:
    using Change = std::function<void(Store &, int)>;
    using Holds = std::function<bool(Store &, int)>;

    StoreAdapter(std::unique_ptr<Store> store, Change change, Holds holds)
        : m_store(std::move(store))
        , m_change(std::move(change))
        , m_holds(std::move(holds))
    {
    }
    void change(int n) override { m_change(*m_store, n); }
    bool holds(int n) override { return m_holds(*m_store, n); }

private:
    std::unique_ptr<Store> m_store;
    Change m_change;
    Holds m_holds;
};

// nth("Player", 3) gives "Player 3". Changing and checking both build names here, so they agree on
// what change n wrote.
QString nth(const char *what, int n)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(n);
}

// Whether the store knows the names of changes 1 to n.
template <typename Store>
typename StoreAdapter<Store>::Holds knows_each(std::function<bool(Store &, const QString &)> knows)
{
    // The predicate is captured by value because the returned function outlives this call.
    // Counting starts at 1: change 0, which only creates the starting file, is not checked, and n
    // = 0 is true for any store.
    return [knows](Store &store, int n) {
        for (int i = 1; i <= n; ++i) {
            if (!knows(store, nth("Player", i)))
                return false;
        }
        return true;
    };
}

// The flag of change n: a different image each time.
QByteArray nth_flag(int n)
{
    // The number goes into the first argument, so change 0 passes 24 and change 3 passes 27, and
    // the flag of one change cannot be mistaken for that of another.
    return png_bytes(24 + n, 16);
}

// Each call builds a fresh store object, which lets a test compare the memory of a running store
// with what a second one loads from the same file. Any kind not matched by name gets the flag
// cache. That one is written as "BRA" and read as "bra", so its check also needs lookups to
// disregard case, and it holds only the latest change.
std::unique_ptr<StoreUnderTest> store_under_test(const QString &kind)
{
    if (kind == QLatin1String("settings"))
        return std::make_unique<StoreAdapter<SettingsStore>>(
            std::make_unique<SettingsStore>(),
            [](SettingsStore &s, int n) { s.set(nth("Player", n), true); },
            knows_each<SettingsStore>([](SettingsStore &s, const QString &key) { return s.value(key) == Json(true); }));
    if (kind == QLatin1String("watchlist"))
        return std::make_unique<StoreAdapter<WatchlistStore>>(
            std::make_unique<WatchlistStore>(), [](WatchlistStore &s, int n) { s.add(nth("Player", n)); },
            knows_each<WatchlistStore>(&WatchlistStore::contains));
    if (kind == QLatin1String("known players"))
        return std::make_unique<StoreAdapter<PlayerCache>>(
            std::make_unique<PlayerCache>(QStringLiteral("/nonexistent/seed.json")),
            [](PlayerCache &s, int n) { s.merge({{nth("Player", n), QStringLiteral("BRA")}}); },
            knows_each<PlayerCache>([](PlayerCache &s, const QString &name) { return s.all().contains(name); }));
    if (kind == QLatin1String("history"))
        return std::make_unique<StoreAdapter<NotificationHistory>>(
            std::make_unique<NotificationHistory>(),
            [](NotificationHistory &s, int n) {
                NotificationEvent event;
                event.event_type = QStringLiteral("set");
                event.player_name = nth("Player", n);
                s.push(event);
            },
            knows_each<NotificationHistory>([](NotificationHistory &s, const QString &name) {
                // The search goes through all entries, so the check does not depend on where the
                // history puts a new one.
                const QList<HistoryEntry> entries = s.entries();
                return std::any_of(entries.cbegin(), entries.cend(),
                                   [&name](const HistoryEntry &e) { return e.player_name == name; });
            }));
    if (kind == QLatin1String("started matches"))
        return std::make_unique<StoreAdapter<NotifiedStartCache>>(
            std::make_unique<NotifiedStartCache>(), [](NotifiedStartCache &s, int n) { s.mark(n); },
            [](NotifiedStartCache &s, int n) {
                // This store is keyed by number and not by name, so it needs its own loop in place
                // of knows_each.
                for (int i = 1; i <= n; ++i) {
                    if (!s.seen(i))
                        return false;
                }
                return true;
            });
    // Every change replaces the one flag.
    return std::make_unique<StoreAdapter<FlagCache>>(
        std::make_unique<FlagCache>(), [](FlagCache &s, int n) { s.set(QStringLiteral("BRA"), nth_flag(n)); },
        [](FlagCache &s, int n) { return s.get(QStringLiteral("bra")) == nth_flag(n); });
}

} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data fills the
// table for the slot of the same name without the suffix, which then runs once per row and fetches
// its columns by name.
class TestStoreFile final : public QObject
{
    Q_OBJECT

private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("settings example") << QString::fromStdString(example_settings().dump()) << EXAMPLE_SETTINGS_TEXT;
        QTest::newRow("array of names") << QStringLiteral(R"(["Carlos Alcaraz","Jannik Sinner"])")
                                        << QByteArray("[\n  \"Carlos Alcaraz\",\n  \"Jannik Sinner\"\n]");
        QTest::newRow("empty array") << QStringLiteral("[]") << QByteArray("[]");
        QTest::newRow("empty object") << QStringLiteral("{}") << QByteArray("{}");
        QTest::newRow("non-ASCII written as is")
            << QStringLiteral(R"({"Beatriz Haddad Maia":"BRA","Jo\u00e3o Fonseca":"BRA","\u738b\u6b23\u745c":"CHN"})")
            << QByteArray("{\n  \"Beatriz Haddad Maia\": \"BRA\",\n  \"Jo\xC3\xA3o Fonseca\": \"BRA\",\n"
                          "  \"\xE7\x8E\x8B\xE6\xAC\xA3\xE7\x91\x9C\": \"CHN\"\n}");
        QTest::newRow("objects inside an array")
            << QStringLiteral(R"([{"id":"x","read":false},{"id":"y","tags":[]}])")
            << QByteArray("[\n  {\n    \"id\": \"x\",\n    \"read\": false\n  },\n"
                          "  {\n    \"id\": \"y\",\n    \"tags\": []\n  }\n]");
        // The input holds a backslash and an n, not a line break. The expected text keeps those
        // two characters, so the only real line breaks in a store file are those of the layout.
        QTest::newRow("line break inside a string stays escaped")
            << QStringLiteral(R"(["a\nb"])") << QByteArray("[\n  \"a\\nb\"\n]");
    }

    void layout()
    {
        QFETCH(QString, json);
        QFETCH(QByteArray, expected);
        const Json value = Json::parse(json.toStdString());
        QCOMPARE(serialize_store(value, LineBreak::Lf), expected);

        // The CRLF text can be derived by plain replacement only because breaks inside strings
        // stay escaped; a raw one would be changed along with the layout.
        QByteArray windows = expected;
        windows.replace("\n", "\r\n");
        QCOMPARE(serialize_store(value, LineBreak::CrLf), windows);
        // The closing bracket is the last character; no line break follows it.
        QVERIFY(!serialize_store(value, LineBreak::CrLf).endsWith('\n'));
    }

    void member_order_is_kept()
    {
        // Sorted keys would read alpha, mid, zeta, so this input shows any sorting on the way
        // through parser or writer.
        const StoreRead read = parse_store_bytes(R"({"zeta": 1, "alpha": 2, "mid": 3})");
        QVERIFY(read.ok());
        QCOMPARE(serialize_store(read.value, LineBreak::Lf),
                 QByteArray("{\n  \"zeta\": 1,\n  \"alpha\": 2,\n  \"mid\": 3\n}"));
    }

    void invalid_utf8_in_a_string_does_not_break_a_save()
    {
        TempHome home;
        // The byte 0xFF never occurs in UTF-8, and the JSON library's dump() throws on such a
        // string by default. The save has to succeed all the same, with U+FFFD in place of the
        // byte, since a file with the raw byte would be refused on reading.
        const Json value = Json::array({std::string("bad \xFF byte")});
        QVERIFY(write_store(QStringLiteral("names.json"), value));
        const StoreRead back = read_store(QStringLiteral("names.json"));
        QVERIFY(back.ok());
        QCOMPARE(to_qstring(back.value[0].get<std::string>()), QStringLiteral("bad \uFFFD byte"));
    }

    void write_creates_the_folder_and_read_gives_it_back()
    {
        TempHome home;
        // Shows that the scratch profile starts without the folder, so the write below is what
        // creates it.
        QVERIFY(!QDir(home.store_dir()).exists());
        QVERIFY(write_store(QStringLiteral("settings.json"), example_settings()));
        QCOMPARE(home.read_store_file(QStringLiteral("settings.json")),
                 serialize_store(example_settings(), platform_line_break()));
        const StoreRead back = read_store(QStringLiteral("settings.json"));
        QCOMPARE(back.status, StoreReadStatus::Ok);
        QVERIFY(back.value == example_settings());
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(home.store_dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.json")});
    }

    // On Windows the home folder ignores HOME, so CORVANE_HOME is what keeps
    // a scratch profile away from the user's own.
    void the_profile_follows_corvane_home_not_home()
    {
        TempHome home;
        QTemporaryDir other;
        // HOME now names a second, empty folder. A store that followed HOME would leave a .corvane
        // folder there, which the last check rules out.
        qputenv("HOME", QFile::encodeName(other.path()));
        QCOMPARE(store_folder(), home.store_dir());
        QVERIFY(write_store(QStringLiteral("settings.json"), example_settings()));
        QVERIFY(QFileInfo::exists(home.store_file(QStringLiteral("settings.json"))));
        QVERIFY(!QFileInfo::exists(other.path() + QStringLiteral("/.corvane")));
    }

    void an_empty_corvane_home_is_the_home_folder()
    {
        TempHome home;
        // The variable is set but empty, which must count as not given: joined as it stands, it
        // would give "/.corvane" at the root of the file system. Only paths are compared here;
        // nothing is written.
        qputenv("CORVANE_HOME", "");
        QCOMPARE(home_folder(), QDir::homePath());
        QCOMPARE(store_folder(), QDir::homePath() + QStringLiteral("/.corvane"));
    }

    void read_status_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<StoreReadStatus>("status");

        QTest::newRow("valid object") << QByteArray(R"({"a": true})") << StoreReadStatus::Ok;
        QTest::newRow("valid non-ASCII") << QByteArray("[\"Jo\xC3\xA3o\", \"\xF0\x9F\x8E\xBE\"]") << StoreReadStatus::Ok;
        // The text after the mark is valid JSON, so the mark alone causes the refusal.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\": true}") << StoreReadStatus::Invalid;
        QTest::newRow("stray 0xFF byte") << QByteArray("[\"a\xFF\"]") << StoreReadStatus::Invalid;
        // In UTF-8, E3 opens a sequence of three bytes, but the letter o that follows is no
        // continuation byte.
        QTest::newRow("Latin-1 text") << QByteArray("[\"Jo\xE3o\"]") << StoreReadStatus::Invalid;
        // C0 AF would decode to 2F, the slash, in two bytes where one is enough; UTF-8 allows only
        // the shortest form.
        QTest::newRow("overlong slash") << QByteArray("[\"\xC0\xAF\"]") << StoreReadStatus::Invalid;
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which is not a character of
        // its own.
        QTest::newRow("encoded surrogate") << QByteArray("[\"\xED\xA0\x80\"]") << StoreReadStatus::Invalid;
        // F4 90 80 80 would decode to U+110000, one past the last code point.
        QTest::newRow("above U+10FFFF") << QByteArray("[\"\xF4\x90\x80\x80\"]") << StoreReadStatus::Invalid;
        // The array is complete before the stray lead byte, so the bytes after the value have to
        // be checked as well.
        QTest::newRow("cut sequence at the end") << QByteArray("[\"a\"]\xC3") << StoreReadStatus::Invalid;
        QTest::newRow("not JSON") << QByteArray("settings") << StoreReadStatus::Invalid;
        // An existing file without content is Invalid; Missing is kept for a file that is not
        // there.
        QTest::newRow("empty file") << QByteArray() << StoreReadStatus::Invalid;
        QTest::newRow("trailing garbage") << QByteArray("[] []") << StoreReadStatus::Invalid;
        QTest::newRow("comment") << QByteArray("// x\n[]") << StoreReadStatus::Invalid;
        QTest::newRow("absurdly deep nesting") << QByteArray(5000, '[') + QByteArray(5000, ']') << StoreReadStatus::Invalid;
        QTest::newRow("nested to the limit") << nested(MAX_STORE_DEPTH) << StoreReadStatus::Ok;
        QTest::newRow("one level past the limit") << nested(MAX_STORE_DEPTH + 1) << StoreReadStatus::Invalid;
        // The object counts as a level too: one for it plus MAX_STORE_DEPTH arrays is one too
        // many. The members read before that point must not come back as a partial value.
        QTest::newRow("past the limit inside an object")
            << QByteArray(R"({"theme": "light", "x": )") + nested(MAX_STORE_DEPTH) + "}" << StoreReadStatus::Invalid;
    }

    void read_status()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(StoreReadStatus, status);
        TempHome home;
        home.write_store_file(QStringLiteral("x.json"), bytes);
        const StoreRead read = read_store(QStringLiteral("x.json"));
        QCOMPARE(read.status, status);
        if (!read.ok())
            QVERIFY(read.value.is_null());
    }

    void repeated_keys_read_as_the_json_library_reads_them_data()
    {
        QTest::addColumn<QByteArray>("text");
        // No expected text is written out, as the library's own parse supplies it. A repeated key
        // keeps its first place and takes its last value, so this reads as {"a": [true], "b": "z",
        // "c": null}.
        QTest::newRow("small objects")
            << QByteArray(R"({"a": 1, "b": {"x": [1, {"y": 2, "y": 3}]}, "a": [true], "c": null, "b": "z"})");
        // Large enough for the key index, with every tenth key repeated.
        QByteArray large = "{";
        // Where i ends in 9 the key number is halved: i = 9 writes k4 again and i = 29 writes k14
        // again, each long after its first use.
        for (int i = 0; i < 3000; ++i)
            large += "\"k" + QByteArray::number(i % 10 == 9 ? i / 2 : i) + "\": " + QByteArray::number(i) + ",";
        // The closing member takes up the comma left by the loop. It repeats the very first key,
        // and the k0 inside its value belongs to another object, so it must not count as a repeat
        // of the outer one.
        QTest::newRow("large object") << large + "\"k0\": {\"k0\": 1}}";
    }

    void repeated_keys_read_as_the_json_library_reads_them()
    {
        QFETCH(QByteArray, text);
        const StoreRead read = parse_store_bytes(text);
        QVERIFY(read.ok());
        QCOMPARE(serialize_store(read.value, LineBreak::Lf),
                 serialize_store(Json::parse(text.cbegin(), text.cend()), LineBreak::Lf));
    }

    // Files of absurd size or depth cost neither time nor memory: the parse
    // stops at the first level past the limit, a file over the size bound
    // is refused before it is read, and nothing but a regular file is read.
    // The address space is capped a little above what the test uses, so a
    // reader that takes memory in proportion to such a file fails here.
    void absurd_files_are_refused_without_reading_them_whole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<StoreReadStatus>("status");
        // The file is just small enough to pass the size check, so only the depth limit can stop
        // the parse early.
        QTest::newRow("brackets up to the size bound") << QStringLiteral("brackets") << StoreReadStatus::Invalid;
        QTest::newRow("exactly the size bound") << QStringLiteral("at bound") << StoreReadStatus::Ok;
        QTest::newRow("one byte over the size bound") << QStringLiteral("over bound") << StoreReadStatus::Invalid;
        QTest::newRow("a sparse file of 4 GiB") << QStringLiteral("sparse") << StoreReadStatus::Invalid;
#ifdef Q_OS_UNIX
        // A device and a pipe report no useful size, so the size bound cannot catch them. Reading
        // /dev/zero never ends, and opening a pipe that has no writer blocks, so a reader without
        // a check of the file type would hang here.
        QTest::newRow("a link to /dev/zero") << QStringLiteral("zero") << StoreReadStatus::Unreadable;
        QTest::newRow("a named pipe without writer") << QStringLiteral("fifo") << StoreReadStatus::Unreadable;
#endif
    }

    void absurd_files_are_refused_without_reading_them_whole()
    {
        QFETCH(QString, kind);
        QFETCH(StoreReadStatus, status);
        TempHome home;
        const QString name = QStringLiteral("x.json");
        const QString path = home.store_file(name);
        // Opening a file, linking and mkfifo do not create parent folders, so the folder has to
        // exist for the branches that bypass write_store_file.
        QVERIFY(QDir().mkpath(home.store_dir()));
        if (kind == QLatin1String("brackets")) {
            home.write_store_file(name, QByteArray(qsizetype(MAX_STORE_BYTES), '['));
        } else if (kind == QLatin1String("at bound")) {
            home.write_store_file(name, padded_array(MAX_STORE_BYTES));
        } else if (kind == QLatin1String("over bound")) {
            home.write_store_file(name, padded_array(MAX_STORE_BYTES + 1));
        } else if (kind == QLatin1String("sparse")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[");
            // Growing the file by resize leaves a hole, so 4294967296 bytes take almost no disk
            // space where the file system supports holes. The cast matters: 4 << 30 does not fit
            // in an int.
            QVERIFY(file.resize(qint64(4) << 30));
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        }
        const QDateTime modified = QFileInfo(path).lastModified();

        StoreRead read;
        {
            // The cap is measured after the file has been prepared, so the buffers used for that
            // do not eat into the margin of 268435456 bytes. The block ends right after the read,
            // and the checks run without the cap.
            const AddressSpaceCap cap(qint64(256) << 20);
            read = read_store(name);
        }
        QCOMPARE(read.status, status);
        if (kind == QLatin1String("at bound"))
            QVERIFY(read.value.is_array() && read.value.empty());
        else
            QVERIFY(read.value.is_null());
        // Reading leaves the file as it was.
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }

    void missing_and_unreadable_are_told_apart()
    {
        TempHome home;
        QCOMPARE(read_store(QStringLiteral("x.json")).status, StoreReadStatus::Missing);
        // Creates a folder under the file's own name: something is there, but it cannot be read as
        // a file.
        QVERIFY(QDir().mkpath(home.store_file(QStringLiteral("x.json"))));
        QCOMPARE(read_store(QStringLiteral("x.json")).status, StoreReadStatus::Unreadable);
    }

    void a_failed_write_is_reported_and_keeps_the_old_state_data()
    {
        QTest::addColumn<QString>("blocker");
        // Tests may run as root, where permissions do not stop a write; a
        // regular file where the folder belongs does.
        QTest::newRow("file in place of the folder") << QStringLiteral("folder");
        // Here the store folder can be used, so the write gets further than in the other row and
        // fails only when the file itself is to be put in place.
        QTest::newRow("folder in place of the file") << QStringLiteral("file");
    }

    void a_failed_write_is_reported_and_keeps_the_old_state()
    {
        QFETCH(QString, blocker);
        TempHome home;
        if (blocker == QLatin1String("folder")) {
            QFile file(home.store_dir());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
            file.close();
        } else {
            QVERIFY(QDir().mkpath(home.store_file(QStringLiteral("settings.json"))));
        }
        QVERIFY(!write_store(QStringLiteral("settings.json"), example_settings()));
        // The obstacle must survive as well: a failed save may not clear away what stands in its
        // path.
        if (blocker == QLatin1String("folder"))
            QCOMPARE(read_file(home.store_dir()), QByteArray("not a folder"));
        else
            QVERIFY(QFileInfo(home.store_file(QStringLiteral("settings.json"))).isDir());
    }

    // A full disk fails the saves of every store: its file stays byte for
    // byte as it was, no temporary file is left beside it, the store keeps
    // its changes in memory, and one line on standard error says so for
    // the whole run of failures. Once there is room, the next change saves
    // everything.
    void a_full_disk_keeps_every_store_file_data()
    {
        // "file" is the path below the home folder, used to look at the disk; "what" is the name
        // the warning uses. They differ most for the flag, which lies outside .corvane and is
        // reported with its folder.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("what");
        QTest::newRow("settings") << "settings" << ".corvane/settings.json" << "settings.json";
        QTest::newRow("watchlist") << "watchlist" << ".corvane/watchlist.json" << "watchlist.json";
        QTest::newRow("known players") << "known players" << ".corvane/known_players.json" << "known_players.json";
        QTest::newRow("notification history") << "history" << ".corvane/notification_history.json"
                                              << "notification_history.json";
        QTest::newRow("started matches") << "started matches" << ".corvane/notified_started.json"
                                         << "notified_started.json";
        QTest::newRow("flag cache") << "flag" << "AppData/Corvane/flags/bra.png" << "flags/bra.png";
    }

    void a_full_disk_keeps_every_store_file()
    {
#ifndef Q_OS_UNIX
        QSKIP("fills the disk with a file size limit");
#endif
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, what);
        TempHome home;
        const QString path = home.path() + QLatin1Char('/') + file;
        std::unique_ptr<StoreUnderTest> store = store_under_test(kind);
        // Change 0 is saved while there is room, so there is an old file for the failing saves to
        // preserve.
        store->change(0);
        const QByteArray before = read_file(path);
        QVERIFY(!before.isEmpty());
        // Hidden files are listed too, so a leftover temporary file shows up even if its name
        // starts with a dot.
        const QStringList files_before = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);

        MessageCapture messages;
        // Change 1 meets a limit of 0 bytes and change 2 one of 16. Each limit ends with its
        // round, but no save succeeds in between, so both failures belong to one run and give a
        // single warning.
        for (const qint64 room : {qint64(0), qint64(16)}) {
            // No room at all, and room for a few bytes: a write cut short.
            const FullDisk full(room);
            QVERIFY(full.active());
            store->change(room == 0 ? 1 : 2);
        }
        QCOMPARE(read_file(path), before);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), files_before);
        QVERIFY(store->holds(2));
        QCOMPARE(messages.warnings(), QStringList{QStringLiteral("corvane: cannot save %1: file too large").arg(what)});

        store->change(3);
        QVERIFY(read_file(path) != before);
        // A new store knows only what is on disk. Finding changes 1 to 3 there shows that the one
        // successful save also wrote the two that had failed; for the flag, only the third image
        // counts.
        QVERIFY(store_under_test(kind)->holds(3));
        // Saving again ended the run of failures: the next one is told.
        {
            const FullDisk full(0);
            store->change(4);
        }
        // One line for the first run of failures and one for the second; the successful save
        // between them made the store report again.
        QCOMPARE(messages.warnings().size(), 2);
    }

    void a_killed_save_leaves_the_old_or_the_new_file()
    {
        TempHome home;
        const Json a = store_writer_content('a');
        const Json b = store_writer_content('b');
        // Gives every round a whole file to find, even when the kill comes before the child has
        // finished a save. The file is not reset between rounds.
        QVERIFY(write_store(QStringLiteral("big.json"), a));
        int killed_while_saving = 0;
        for (int round = 0; round < 40; ++round) {
            QProcess child;
            child.start(QStringLiteral(CORVANE_STORE_WRITER_CHILD), {QStringLiteral("big.json")});
            QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
            // Waiting for the child's first output makes the delay below count from a running
            // program and not from the start of the process.
            QVERIFY(child.waitForReadyRead(10000));
            // A pause of 0 to 19999 microseconds, so that over 40 rounds the kill lands at
            // different points of a save.
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            child.kill();
            QVERIFY(child.waitForFinished(5000));
            // A killed process is reported as CrashExit. A child that quit on its own would exit
            // normally and leave the final count below 40.
            if (child.exitStatus() == QProcess::CrashExit)
                ++killed_while_saving;
            const StoreRead read = read_store(QStringLiteral("big.json"));
            QVERIFY2(read.ok(), qPrintable(QStringLiteral("round %1").arg(round)));
            // Valid JSON alone is not enough: the file has to equal one of the two contents in
            // full, so a mixture of both would fail.
            QVERIFY2(read.value == a || read.value == b, qPrintable(QStringLiteral("round %1").arg(round)));
        }
        // The child never stops on its own: every round ended with the kill.
        QCOMPARE(killed_while_saving, 40);
    }

    void code_point_order_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // The code points are 42 for B, 62 for b and E1 for the accented letter, in hexadecimal.
        // An order by language rules would put the accented letter first.
        QTest::newRow("case and accents") << QStringList{QStringLiteral("\u00e1"), QStringLiteral("b"), QStringLiteral("B")}
                                          << QStringList{QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("\u00e1")};
        // U+1F3BE is stored as a surrogate pair (0xD83C ...), which UTF-16
        // comparison would put before U+FF21.
        QTest::newRow("outside the BMP after U+E000..U+FFFF")
            << QStringList{QString::fromUcs4(U"\U0001F3BE"), QStringLiteral("\uFF21"), QStringLiteral("\uE000")}
            << QStringList{QStringLiteral("\uE000"), QStringLiteral("\uFF21"), QString::fromUcs4(U"\U0001F3BE")};
    }

    void code_point_order()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QCOMPARE(sorted_by_code_point(names), sorted);
    }

    void truth_and_text_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("truth");
        QTest::addColumn<QString>("text");
        // Null, zero, and empty text, arrays and objects count as false, everything else as true.
        // The text of a string is its content without quotes; other values give compact JSON.
        QTest::newRow("false") << "false" << false << "false";
        QTest::newRow("true") << "true" << true << "true";
        QTest::newRow("null") << "null" << false << "null";
        QTest::newRow("0") << "0" << false << "0";
        QTest::newRow("0.0") << "0.0" << false << "0.0";
        QTest::newRow("-1") << "-1" << true << "-1";
        // This is 2 to the power of 64 minus 1, too large for a signed 64-bit integer and not
        // exact as a double, so it must stay an unsigned integer to print unchanged.
        QTest::newRow("big unsigned") << "18446744073709551615" << true << "18446744073709551615";
        QTest::newRow("0.5") << "0.5" << true << "0.5";
        QTest::newRow("empty text") << "\"\"" << false << "";
        // Non-empty text is true whatever it says; the word is not interpreted.
        QTest::newRow("text false") << "\"false\"" << true << "false";
        QTest::newRow("empty array") << "[]" << false << "[]";
        // Only the number of elements counts: the single element is 0, which is false by itself,
        // yet the array is true.
        QTest::newRow("array") << "[0]" << true << "[0]";
        QTest::newRow("empty object") << "{}" << false << "{}";
        QTest::newRow("object") << R"({"a":null})" << true << R"({"a":null})";
    }

    void truth_and_text()
    {
        QFETCH(QString, json);
        QFETCH(bool, truth);
        QFETCH(QString, text);
        const Json value = Json::parse(json.toStdString());
        QCOMPARE(json_truth(value), truth);
        QCOMPARE(json_text(value), text);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStoreFile)
#include "test_store_file.moc"
