/*
 * Checks the notification history through the file it keeps: pushes, loading, expiry, deletion and
 * held saves. Each test works inside its own TempHome and gives the history a clock it can move,
 * so timestamps and cut-offs are exact. Expected results are checked twice over where it matters,
 * once through the entries in memory and once through the bytes on disk. Rows seeded on disk use a
 * compact layout that the store does not write, so unchanged bytes show that no save took place.
 */
#include "core/notification_history.h"

#include "core/notifier.h"
#include "core/store_file.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Must match the name the history itself uses. Under any other name the seeded files would not be
// loaded and the byte checks would look at the wrong file.
const QString FILE_NAME = QStringLiteral("notification_history.json");
// A whole second in local time. Timestamps are stored without fractions, so entries made from this
// value compare exactly with their stored text.
const QDateTime NOW(QDate(2026, 3, 15), QTime(12, 0, 0));

// Expected texts are written with \n. The store uses the platform's line break, so a byte
// comparison needs this conversion first.
QByteArray platform_text(const QByteArray &lf_text)
{
    return with_line_breaks(lf_text, platform_line_break());
}

// The match member stays default, because a history entry is checked here by its type, player and
// detail alone.
NotificationEvent make_event(const QString &type, const QString &player, const QString &detail)
{
    NotificationEvent e;
    e.event_type = type;
    e.player_name = player;
    e.detail = detail;
    return e;
}

// The layout the history stores: no fraction of a second and no zone. The T is quoted so that the
// format takes it as a literal character.
QByteArray stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toUtf8();
}

// A compact one-line row: never what the store writes, so a rewrite shows.
QByteArray row(const QByteArray &id, const QDateTime &time, const QByteArray &read = "false")
{
    // The read argument is pasted in without quotes, so a caller can put any JSON value there:
    // false, 0, null, [1], or a string that brings its own quotes.
    return R"({"id":")" + id + R"(","event_type":"set","player_name":"Iga Swiatek","detail":"6-4","timestamp":")" +
           stamp(time) + R"(","read":)" + read + "}";
}

// Keeps the order of the entries, so comparing two lists checks the order as well as the members.
QStringList ids(const QList<HistoryEntry> &entries)
{
    QStringList out;
    for (const HistoryEntry &e : entries)
        out.append(e.id);
    return out;
}

// A clock the test moves by hand.
struct TestClock {
    QDateTime now = NOW;
    // The function captures this and reads now at each call, so moving the clock later affects a
    // history that already exists. The TestClock must therefore outlive the history and stay at
    // its address.
    NotificationHistory::Clock fn()
    {
        return [this] { return now; };
    }
};

} // namespace

// In each test TempHome is declared before the history, so it is also destroyed after it and the
// folder outlasts the object that writes there.
class TestNotificationHistory final : public QObject
{
    Q_OBJECT

private slots:
    void a_push_makes_a_new_unread_entry_and_saves_it()
    {
        TempHome home;
        TestClock clock;
        NotificationHistory history(clock.fn());
        // Starting with no file gives an empty history and creates nothing, not even the store
        // folder. The first push makes both.
        QVERIFY(history.entries().isEmpty());
        QVERIFY(!QDir(home.store_dir()).exists());

        history.push(make_event(QStringLiteral("ended"), QStringLiteral("Jo\u00e3o Fonseca"), QStringLiteral("venceu")));
        const QList<HistoryEntry> entries = history.entries();
        QCOMPARE(entries.size(), 1);
        const HistoryEntry &e = entries.first();
        // A random UUID in lower case without braces: the third group starts with the version
        // digit 4 and the fourth with 8, 9, a or b.
        static const QRegularExpression v4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(v4.match(e.id).hasMatch(), qPrintable(e.id));
        QCOMPARE(e.event_type, QStringLiteral("ended"));
        QCOMPARE(e.player_name, QStringLiteral("Jo\u00e3o Fonseca"));
        QCOMPARE(e.detail, QStringLiteral("venceu"));
        QCOMPARE(e.timestamp, QStringLiteral("2026-03-15T12:00:00"));
        QVERIFY(!e.read);
        QCOMPARE(history.unread_count(), 1);

        QCOMPARE(home.read_store_file(FILE_NAME), platform_text("[\n"
                                                               "  {\n"
                                                               "    \"id\": \"" + e.id.toUtf8() + "\",\n"
                                                               "    \"event_type\": \"ended\",\n"
                                                               "    \"player_name\": \"Jo\xC3\xA3o Fonseca\",\n"
                                                               "    \"detail\": \"venceu\",\n"
                                                               "    \"timestamp\": \"2026-03-15T12:00:00\",\n"
                                                               "    \"read\": false\n"
                                                               "  }\n"
                                                               "]"));
        // A second history reads the same file, which shows that each member survives the round
        // trip, the id included.
        NotificationHistory reloaded(clock.fn());
        QCOMPARE(reloaded.entries(), entries);
    }

    void the_eleventh_push_drops_the_oldest()
    {
        TempHome home;
        TestClock clock;
        NotificationHistory history(clock.fn());
        // The details run from 0 to 10 and the limit is ten, so the push of 10 drops 0. Newest
        // first, the list then runs from 10 down to 1.
        for (int i = 0; i < 11; ++i) {
            history.push(make_event(QStringLiteral("game"), QStringLiteral("Coco Gauff"), QString::number(i)));
            clock.now = clock.now.addSecs(60);
        }
        const QList<HistoryEntry> entries = history.entries();
        QCOMPARE(entries.size(), 10);
        QCOMPARE(entries.first().detail, QStringLiteral("10"));
        QCOMPARE(entries.last().detail, QStringLiteral("1"));
        // The limit has to hold on disk too. Otherwise the dropped entry would come back at the
        // next start.
        const StoreRead file = read_store(FILE_NAME);
        QVERIFY(file.ok());
        QCOMPARE(file.value.size(), std::size_t(10));
    }

    // Held, the pushes of one refresh are written with one save when the
    // hold ends, and the history holds what the pushes one by one give.
    void held_saves_write_what_the_pushes_give_once()
    {
        TempHome home;
        TestClock clock;
        NotificationHistory one_by_one(clock.fn());
        // Twelve pushes go over the limit of ten, so the hold is also tested with entries being
        // dropped. The clock moves one second after each push, which gives the entries distinct
        // timestamps.
        const auto push_twelve = [&clock](NotificationHistory &history) {
            for (int i = 0; i < 12; ++i) {
                history.push(make_event(QStringLiteral("started"), QStringLiteral("Player %1").arg(i), QString()));
                clock.now = clock.now.addSecs(1);
            }
        };
        push_twelve(one_by_one);
        const QByteArray pushed = home.read_store_file(FILE_NAME);

        // Both runs need the same timestamps, so the clock goes back. The file must go as well, or
        // the second history would load the ten entries of the first run and the existence check
        // inside the hold would mean nothing.
        clock.now = NOW;
        QFile::remove(home.store_file(FILE_NAME));
        NotificationHistory held(clock.fn());
        {
            // Holds nest: the end of the inner one must not write, since the outer one is still
            // open. The save comes when the outer one is destroyed.
            const HeldSaves outer(held);
            {
                const HeldSaves inner(held);
                push_twelve(held);
            }
            // Still held by the outer hold.
            QVERIFY(!QFile::exists(home.store_file(FILE_NAME)));
        }
        // The same file but for the random ids.
        static const QRegularExpression id(QStringLiteral("\"id\": \"[0-9a-f-]{36}\""));
        // Ids are random for each push, so they are blanked in both texts before the comparison.
        // The remaining bytes must be equal.
        const auto without_ids = [](const QByteArray &file) {
            return QString::fromUtf8(file).replace(id, QStringLiteral("\"id\": \"\""));
        };
        QCOMPARE(without_ids(home.read_store_file(FILE_NAME)), without_ids(pushed));
        // Here the ids do count, since the file read back was written by this same history.
        QCOMPARE(NotificationHistory(clock.fn()).entries(), held.entries());
    }

    // The clock stands still between the pushes, so the timestamp cannot tell two entries apart.
    // Deletion goes by id, which is why the ids must differ.
    void two_pushes_in_one_second_share_the_timestamp_not_the_id()
    {
        TempHome home;
        TestClock clock;
        NotificationHistory history(clock.fn());
        history.push(make_event(QStringLiteral("deuce"), QStringLiteral("A"), QStringLiteral("first")));
        history.push(make_event(QStringLiteral("break_point"), QStringLiteral("A"), QStringLiteral("second")));
        const QList<HistoryEntry> entries = history.entries();
        // The later push comes first even with equal timestamps, so the order follows the pushes
        // and not a sort by time.
        QCOMPARE(entries[0].detail, QStringLiteral("second"));
        QCOMPARE(entries[0].timestamp, entries[1].timestamp);
        QVERIFY(entries[0].id != entries[1].id);
    }

    // Columns are the raw file, the ids expected after loading, and the unread count. A row with
    // no ids expected stands for a file that is refused as a whole.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("unread");

        // One hour old is far from the seven-day limit, so a row that goes missing here was
        // refused for its shape and not for its age.
        const QDateTime t = NOW.addSecs(-3600);
        const QByteArray full = row("a", t);
        // The row for b is sixty seconds older than the one for a and still stays first: loading
        // trusts the file's order and does not sort.
        QTest::newRow("rows stay in file order") << "[" + row("b", t) + "," + row("a", t.addSecs(60)) + "]"
                                                 << QStringList{"b", "a"} << 2;
        QTest::newRow("read omitted: unread")
            << QByteArray(R"([{"id":"a","event_type":"set","player_name":"X","detail":"","timestamp":")" + stamp(t) +
                          R"("}])")
            << QStringList{"a"} << 1;
        // The values 0 and null count as false, a non-empty string and a non-empty array as true.
        // Of the four rows, a and c are therefore unread, which gives 2.
        QTest::newRow("read by truth value") << "[" + row("a", t, "0") + "," + row("b", t, "\"x\"") + "," +
                                                    row("c", t, "null") + "," + row("d", t, "[1]") + "]"
                                             << QStringList{"a", "b", "c", "d"} << 2;
        // An element that is not an object costs only itself. An object with the wrong members, as
        // in the rows below, costs the whole file.
        QTest::newRow("rows that are not objects are skipped")
            << "[\"x\", " + row("a", t) + ", 3, null, [], " + row("b", t) + "]" << QStringList{"a", "b"} << 2;
        // replace() changes a QByteArray in place, so it works on a copy and full stays intact for
        // the later rows.
        QTest::newRow("a foreign member empties everything")
            << "[" + row("a", t) + "," + QByteArray(full).replace("\"read\"", "\"extra\":1,\"read\"") + "]"
            << QStringList{} << 0;
        QTest::newRow("a missing member empties everything")
            << "[" + row("a", t) + "," + QByteArray(full).replace(R"("detail":"6-4",)", "") + "]" << QStringList{} << 0;
        QTest::newRow("a text field holding a number empties everything")
            << "[" + row("a", t) + "," + QByteArray(full).replace(R"("detail":"6-4")", R"("detail":64)") + "]"
            << QStringList{} << 0;
        QTest::newRow("a text field holding null empties everything")
            << "[" + QByteArray(full).replace(R"("id":"a")", R"("id":null)") + "]" << QStringList{} << 0;
        // The object holds a valid row, but the root must be an array, so nothing is taken from
        // it.
        QTest::newRow("object") << "{\"a\": " + full + "}" << QStringList{} << 0;
        QTest::newRow("string") << QByteArray(R"("history")") << QStringList{} << 0;
        QTest::newRow("number") << QByteArray("10") << QStringList{} << 0;
        QTest::newRow("boolean") << QByteArray("true") << QStringList{} << 0;
        QTest::newRow("null") << QByteArray("null") << QStringList{} << 0;
        // The JSON after the mark is valid. The three leading bytes alone make the file unusable.
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF[" + full + "]" << QStringList{} << 0;
        // The byte E1 is a Latin-1 letter. Followed by a quote it is no valid UTF-8 sequence.
        QTest::newRow("not UTF-8") << "[" + QByteArray(full).replace("Iga", "Ig\xE1") + "]" << QStringList{} << 0;
        QTest::newRow("not JSON") << "[" + full << QStringList{} << 0;
    }

    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, ids);
        QFETCH(int, unread);
        TempHome home;
        home.write_store_file(FILE_NAME, file);
        TestClock clock;
        NotificationHistory history(clock.fn());
        // The fetched column is also named ids and hides the helper, hence the leading colons.
        QCOMPARE(::ids(history.entries()), ids);
        QCOMPARE(history.unread_count(), unread);
        // Nothing expired, so loading wrote nothing, not even over a bad file.
        QCOMPARE(home.read_store_file(FILE_NAME), file);
    }

    // A file of many entries keeps what a push would keep, the ten newest
    // that have not expired, and is rewritten with them at once.
    void load_keeps_the_newest_ten_data()
    {
        // The numbers are row positions, and the ids are built from them as e0, e1 and so on. The
        // kept column lists the positions that must survive, in order.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("expired");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("eleven rows") << 11 << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Expired rows do not use up places among the ten. With 2 and 5 gone, 10 and 11 move up.
        // Position 19999 would be cut off in either case.
        QTest::newRow("twenty thousand rows, two of the newest expired")
            << 20000 << QList<int>{2, 5, 19999} << QList<int>{0, 1, 3, 4, 6, 7, 8, 9, 10, 11};
        QTest::newRow("eleven rows, one of the newest ten expired")
            << 11 << QList<int>{3} << QList<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
    }

    void load_keeps_the_newest_ten()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, expired);
        QFETCH(QList<int>, kept);
        TempHome home;
        QByteArray file = "[";
        for (int i = 0; i < rows; ++i) {
            // Eight days is past the limit of seven. The other rows are i seconds old, so even
            // position 19999 is under six hours old and cannot expire.
            const QDateTime when = expired.contains(i) ? NOW.addDays(-8) : NOW.addSecs(-i);
            file += (i ? "," : "") + row("e" + QByteArray::number(i), when, i % 2 ? "true" : "false");
        }
        home.write_store_file(FILE_NAME, file + "]");
        TestClock clock;
        NotificationHistory history(clock.fn());

        QStringList expected_ids;
        nlohmann::ordered_json expected_file = nlohmann::ordered_json::array();
        int unread = 0;
        for (const int i : kept) {
            expected_ids.append(QStringLiteral("e%1").arg(i));
            // Odd positions were written as read and even ones as unread. For positions 0 to 9
            // this counts 0, 2, 4, 6 and 8, so 5 unread.
            unread += i % 2 ? 0 : 1;
            // ordered_json keeps the member order of the row. The plain json type would sort the
            // names and the text below could not match.
            expected_file.push_back(nlohmann::ordered_json::parse(row("e" + QByteArray::number(i), NOW.addSecs(-i),
                                                                      i % 2 ? "true" : "false").toStdString()));
        }
        QCOMPARE(ids(history.entries()), expected_ids);
        QCOMPARE(history.unread_count(), unread);
        QCOMPARE(home.read_store_file(FILE_NAME), serialize_store(expected_file));
    }

    void expiry_keeps_only_entries_strictly_later_than_seven_days_ago()
    {
        TempHome home;
        // The rows sit around this limit: one second later stays, exactly at it goes, a day
        // earlier goes.
        const QDateTime cutoff = NOW.addDays(-7);
        home.write_store_file(FILE_NAME, "[" + row("recent", NOW.addSecs(-5)) + "," + row("one-second-in", cutoff.addSecs(1)) +
                                             "," + row("exactly-seven-days", cutoff) + "," +
                                             row("older", cutoff.addDays(-1)) + "]");
        TestClock clock;
        NotificationHistory history(clock.fn());
        QCOMPARE(ids(history.entries()), (QStringList{"recent", "one-second-in"}));
        // Saved at once, in the store layout.
        const StoreRead file = read_store(FILE_NAME);
        QVERIFY(file.ok());
        QCOMPARE(file.value.size(), std::size_t(2));
        // Parsing the file and writing it out again gives the same bytes only if it was already in
        // the store's layout, so the compact seed was replaced.
        QCOMPARE(home.read_store_file(FILE_NAME), serialize_store(file.value));

        // Expiry runs at start only: time passing during the run drops nothing.
        clock.now = clock.now.addDays(30);
        history.push(make_event(QStringLiteral("set"), QStringLiteral("X"), QString()));
        // Two loaded entries, by now more than thirty days old, plus the new one.
        QCOMPARE(history.entries().size(), 3);
    }

    // A bad timestamp drops just its own row, unlike a wrong member, which empties the history. A
    // trailing Z is enough, since the stored form carries no zone.
    void a_timestamp_that_is_not_ours_expires()
    {
        TempHome home;
        QByteArray bad = row("bad", NOW);
        bad.replace(stamp(NOW), "ontem");
        QByteArray zoned = row("zoned", NOW);
        zoned.replace(stamp(NOW), stamp(NOW) + "Z");
        home.write_store_file(FILE_NAME, "[" + row("good", NOW) + "," + bad + "," + zoned + "]");
        TestClock clock;
        NotificationHistory history(clock.fn());
        QCOMPARE(ids(history.entries()), QStringList{"good"});
    }

    void a_file_with_a_foreign_member_is_replaced_at_the_next_push()
    {
        TempHome home;
        // The row is dated NOW, so age cannot be the reason why it fails to load.
        home.write_store_file(FILE_NAME, "[" + QByteArray(row("a", NOW)).replace("\"read\"", "\"extra\":1,\"read\"") + "]");
        TestClock clock;
        NotificationHistory history(clock.fn());
        QVERIFY(history.entries().isEmpty());
        history.push(make_event(QStringLiteral("started"), QStringLiteral("Iga Swiatek"), QString()));
        const StoreRead file = read_store(FILE_NAME);
        QVERIFY(file.ok());
        // The push writes what is in memory, which is the new entry alone. Nothing of the refused
        // file is carried over.
        QCOMPARE(file.value.size(), std::size_t(1));
        QCOMPARE(to_qstring(file.value[0]["id"].get<std::string>()), history.entries().first().id);
    }

    void operations_that_change_nothing_leave_the_file_alone()
    {
        TempHome home;
        // The entry is already read, so marking has nothing to change and must skip the save.
        const QByteArray original = "[" + row("a", NOW, "true") + "]";
        home.write_store_file(FILE_NAME, original);
        TestClock clock;
        NotificationHistory history(clock.fn());
        history.mark_all_read(); // nothing unread
        QCOMPARE(home.read_store_file(FILE_NAME), original);

        // delete saves even when no id matched.
        history.delete_entry(QStringLiteral("no-such-id"));
        QCOMPARE(ids(history.entries()), QStringList{"a"});
        const QByteArray rewritten = home.read_store_file(FILE_NAME);
        QVERIFY(rewritten != original);
        // The content is the same and just the layout changed, which shows that the delete wrote
        // the file without losing the entry.
        QCOMPARE(rewritten, serialize_store(nlohmann::ordered_json::parse(original.toStdString())));

        history.delete_entry(QStringLiteral("a"));
        QCOMPARE(home.read_store_file(FILE_NAME), QByteArray("[]"));
        // With the file gone, any save would create it again, so its absence afterwards proves
        // that clearing an empty history does not write.
        QFile::remove(home.store_file(FILE_NAME));
        history.clear(); // already empty
        QVERIFY(!QFileInfo::exists(home.store_file(FILE_NAME)));
    }

    void mark_all_read_delete_and_clear()
    {
        TempHome home;
        TestClock clock;
        NotificationHistory history(clock.fn());
        for (int i = 0; i < 3; ++i)
            history.push(make_event(QStringLiteral("game"), QStringLiteral("X"), QString::number(i)));
        QCOMPARE(history.unread_count(), 3);
        history.mark_all_read();
        QCOMPARE(history.unread_count(), 0);
        history.push(make_event(QStringLiteral("set"), QStringLiteral("X"), QStringLiteral("new")));
        QCOMPARE(history.unread_count(), 1);

        const QString newest = history.entries().first().id;
        // The newest entry is the one unread entry, so deleting it takes the unread count back to
        // 0 and leaves the three read ones.
        history.delete_entry(newest);
        QCOMPARE(history.unread_count(), 0);
        QCOMPARE(history.entries().size(), 3);

        NotificationHistory reloaded(clock.fn());
        // Checks that both the marking and the delete reached the disk, and not just the list in
        // memory.
        QCOMPARE(reloaded.entries(), history.entries());
        for (const HistoryEntry &e : reloaded.entries())
            QVERIFY(e.read);

        history.clear();
        QVERIFY(history.entries().isEmpty());
        QCOMPARE(home.read_store_file(FILE_NAME), QByteArray("[]"));
    }

    void entries_is_a_copy()
    {
        TempHome home;
        TestClock clock;
        NotificationHistory history(clock.fn());
        history.push(make_event(QStringLiteral("game"), QStringLiteral("X"), QString()));
        // Taken before the changes. Marking and pushing afterwards must not show through in this
        // list.
        const QList<HistoryEntry> before = history.entries();
        history.mark_all_read();
        history.push(make_event(QStringLiteral("game"), QStringLiteral("Y"), QString()));
        QCOMPARE(before.size(), 1);
        QVERIFY(!before.first().read);
    }

    void a_failed_save_keeps_the_change()
    {
        TempHome home;
        // A plain file takes the place of the store folder, so the save cannot succeed. The push
        // must still leave its entry in memory.
        QFile blocker(home.store_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestClock clock;
        NotificationHistory history(clock.fn());
        history.push(make_event(QStringLiteral("game"), QStringLiteral("X"), QString()));
        QCOMPARE(history.unread_count(), 1);
    }

    void the_real_clock_stamps_local_time_to_the_second()
    {
        TempHome home;
        NotificationHistory history;
        // The stamp loses its fraction: a push at 12:00:00.900 is stored as 12:00:00, which is
        // earlier than the time read just before it. One second of slack covers that.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        history.push(make_event(QStringLiteral("game"), QStringLiteral("X"), QString()));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        // Text without a zone is parsed as local time, so a stamp written in UTC would fall
        // outside the range wherever the two differ.
        const QDateTime stamped =
            QDateTime::fromString(history.entries().first().timestamp, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        QVERIFY(stamped.isValid());
        QVERIFY(stamped >= before && stamped <= after);
    }
};

// Runs the slots under a QCoreApplication, with no display needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestNotificationHistory)
#include "test_notification_history.moc"
