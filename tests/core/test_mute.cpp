/*
 * Checks how NotificationMute takes requests, ends by itself, survives a restart and turns its end
 * into text. A test hands it a SettingsStore and a clock, applies MuteRequest values, and then
 * compares the state in memory, the signals and the muted_until value in the settings file.
 * TestClock moves only by hand, and the check interval is cut to 1 ms where a mute must notice
 * that its time has come. Restarts are played by destroying the store and the mute and building
 * new ones on the same file.
 */
#include "core/mute.h"

#include "core/settings.h"
#include "core/store_file.h"
#include "temp_home.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json = nlohmann::ordered_json;

// Lets a MuteRequest travel inside a QVariant, which is how Qt Test stores the columns of a data
// table.
Q_DECLARE_METATYPE(MuteRequest)

namespace {

const QString KEY = QStringLiteral("muted_until");

// A wall clock that moves only when the test moves it, and counts how often
// it was read.
struct TestClock {
    QDateTime now;
    // A growing count proves that the mute keeps looking at the clock, even while nothing else
    // about it changes.
    int reads = 0;

    // The function holds a pointer to this object, so the clock must outlive the mute that uses it
    // and must not be moved.
    NotificationMute::Clock function()
    {
        return [this] {
            ++reads;
            return now;
        };
    }
};

// Given without a time zone, so it is noon in local time wherever the tests run.
const QDateTime NOON(QDate(2027, 1, 3), QTime(12, 0));

// Takes the value as raw JSON, which lets rows store null, a number or an object. Text must come
// through quoted() first.
QByteArray with_end(const QByteArray &value_json)
{
    return "{\n  \"notify_system\": true,\n  \"muted_until\": " + value_json + "\n}";
}

// Adds the quotes but escapes nothing, so the text itself must not contain quotes or backslashes.
QByteArray quoted(const QString &text)
{
    return '"' + text.toUtf8() + '"';
}

// The value of muted_until as the file holds it now: its text when it is
// one, else "null" or "absent".
QString stored_end(const TempHome &home)
{
    // A file that cannot be read and a file without the key both give "absent", while a stored
    // null gives "null". The tests depend on that difference to tell a mute that was lifted from
    // one that was never written.
    const StoreRead read = read_json_file(home.store_file(QStringLiteral("settings.json")));
    if (!read.ok() || !read.value.contains(to_utf8(KEY)))
        return QStringLiteral("absent");
    const Json &value = read.value[to_utf8(KEY)];
    return value.is_string() ? to_qstring(value.get<std::string>()) : to_qstring(value.dump());
}

} // namespace

// Each test that touches settings makes its own TempHome before the store, so no stored end leaks
// from one test into the next.
class TestMute final : public QObject
{
    Q_OBJECT

private slots:
    void an_end_kept_by_an_earlier_run_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QDateTime>("until");

        const QDateTime in_an_hour = NOON.addSecs(3600);
        // Converted to a fixed offset first, because Qt writes a plain local time in ISO form
        // without any offset, and an end without one is not accepted.
        const QString with_offset = in_an_hour.toOffsetFromUtc(in_an_hour.offsetFromUtc()).toString(Qt::ISODate);
        // 5 * 3600 + 1800 is 19800 seconds, an offset of +05:30. The text shows another hour but
        // means the same moment.
        const QString elsewhere = in_an_hour.toOffsetFromUtc(5 * 3600 + 1800).toString(Qt::ISODate);
        QTest::newRow("an hour ahead") << with_end(quoted(with_offset)) << in_an_hour;
        QTest::newRow("an hour ahead, written at another offset") << with_end(quoted(elsewhere)) << in_an_hour;
        QTest::newRow("with milliseconds") << with_end(quoted(in_an_hour.toUTC().toString(Qt::ISODateWithMs)))
                                            << in_an_hour;

        // An invalid date stands for "not muted" in the rows that follow.
        const QDateTime none;
        QTest::newRow("no such key") << QByteArray("{\n  \"notify_system\": true\n}") << none;
        QTest::newRow("null") << with_end("null") << none;
        QTest::newRow("an hour ago") << with_end(quoted(NOON.addSecs(-3600).toUTC().toString(Qt::ISODate))) << none;
        // An end equal to the present moment is already over; only a later one mutes.
        QTest::newRow("now") << with_end(quoted(NOON.toUTC().toString(Qt::ISODate))) << none;
        QTest::newRow("no offset") << with_end(quoted(in_an_hour.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))))
                                   << none;
        QTest::newRow("a date only") << with_end(quoted(in_an_hour.date().addDays(1).toString(Qt::ISODate))) << none;
        QTest::newRow("words") << with_end(quoted(QStringLiteral("até amanhã"))) << none;
        // The number does name a moment an hour ahead, but only text is accepted as an end.
        QTest::newRow("a number") << with_end(QByteArray::number(in_an_hour.toSecsSinceEpoch())) << none;
        QTest::newRow("an object") << with_end("{\"at\": \"tomorrow\"}") << none;
        QTest::newRow("a file that is no JSON") << QByteArray("{\"muted_until\": ") << none;
    }

    void an_end_kept_by_an_earlier_run()
    {
        QFETCH(QByteArray, file);
        QFETCH(QDateTime, until);
        TempHome home;
        home.write_store_file(QStringLiteral("settings.json"), file);
        TestClock clock{NOON};
        SettingsStore settings;
        const NotificationMute mute(settings, clock.function());
        QCOMPARE(mute.is_muted(), until.isValid());
        QCOMPARE(mute.until(), until);
        // Comparing two QDateTime values compares moments and not how they are expressed, so the
        // local form needs its own check. It matters for the row written at another offset.
        if (until.isValid())
            QCOMPARE(mute.until().timeSpec(), Qt::LocalTime);
        // Reading writes nothing, whatever the value.
        QCOMPARE(home.read_store_file(QStringLiteral("settings.json")), file);
    }

    void requests_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<MuteRequest>>("requests");
        QTest::addColumn<QDateTime>("until");

        // The second value is a length in minutes and counts only for Kind::For; the other kinds
        // pass 0.
        const MuteRequest hour{MuteRequest::Kind::For, 60};
        const MuteRequest three_hours{MuteRequest::Kind::For, 180};
        const MuteRequest tomorrow{MuteRequest::Kind::UntilTomorrow, 0};
        const MuteRequest off{MuteRequest::Kind::Off, 0};
        const QDate day(2027, 1, 3);
        const QDateTime at_eight_tomorrow(day.addDays(1), QTime(8, 0));

        // On a full minute nothing is rounded: 13:30 plus 60 minutes is 14:30. From 13:29:41.500
        // the sum is 14:29:41.500, which goes up to 14:30.
        QTest::newRow("an hour, on the minute") << QDateTime(day, QTime(13, 30)) << QList{hour}
                                                << QDateTime(day, QTime(14, 30));
        // Never shorter than asked, and ending when the tooltip says.
        QTest::newRow("an hour, up to the next minute") << QDateTime(day, QTime(13, 29, 41, 500)) << QList{hour}
                                                        << QDateTime(day, QTime(14, 30));
        QTest::newRow("three hours, past midnight") << QDateTime(day, QTime(22, 10)) << QList{three_hours}
                                                    << QDateTime(day.addDays(1), QTime(1, 10));
        // Fixes MAX_MUTE_MINUTES at seven days, that is 7 * 24 * 60 = 10080 minutes.
        QTest::newRow("a week") << QDateTime(day, QTime(9, 0)) << QList{MuteRequest{MuteRequest::Kind::For, MAX_MUTE_MINUTES}}
                                << QDateTime(day.addDays(7), QTime(9, 0));
        QTest::newRow("until tomorrow, late at night") << QDateTime(day, QTime(23, 59, 59)) << QList{tomorrow}
                                                       << at_eight_tomorrow;
        // Tomorrow means the next calendar day: at 06:00 the mute lasts 26 hours and does not stop
        // at 08:00 the same morning.
        QTest::newRow("until tomorrow, early in the morning") << QDateTime(day, QTime(6, 0)) << QList{tomorrow}
                                                              << at_eight_tomorrow;
        // A new request replaces the running one and counts from now. Three hours and then one
        // hour at 13:00 end at 14:00, not at 16:00 or 17:00.
        QTest::newRow("shortened") << QDateTime(day, QTime(13, 0)) << QList{three_hours, hour}
                                   << QDateTime(day, QTime(14, 0));
        QTest::newRow("extended") << QDateTime(day, QTime(13, 0)) << QList{hour, tomorrow} << at_eight_tomorrow;
        QTest::newRow("lifted") << QDateTime(day, QTime(13, 0)) << QList{hour, off} << QDateTime();
        QTest::newRow("lifted when not muted") << QDateTime(day, QTime(13, 0)) << QList{off} << QDateTime();
    }

    void requests()
    {
        QFETCH(QDateTime, now);
        QFETCH(QList<MuteRequest>, requests);
        QFETCH(QDateTime, until);
        TempHome home;
        TestClock clock{now};
        SettingsStore settings;
        NotificationMute mute(settings, clock.function());
        QSignalSpy changed(&mute, &NotificationMute::changed);
        for (const MuteRequest &request : requests)
            mute.apply(request);
        QCOMPARE(mute.until(), until);
        QCOMPARE(mute.is_muted(), until.isValid());
        // Each request that changed something says so; lifting a mute that
        // is not there changes nothing and writes nothing.
        const bool nothing_to_lift = requests.size() == 1 && requests.first().kind == MuteRequest::Kind::Off;
        // An hour followed by off gives two signals, while off on its own gives none.
        QCOMPARE(changed.count(), nothing_to_lift ? 0 : int(requests.size()));
        if (nothing_to_lift) {
            QCOMPARE(stored_end(home), QStringLiteral("absent"));
            return;
        }
        const QString text = stored_end(home);
        // Lifting leaves the key in the file with null as its value; it does not remove it.
        if (!until.isValid()) {
            QCOMPARE(text, QStringLiteral("null"));
            return;
        }
        // The moment, with its offset.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QCOMPARE(QDateTime::fromString(text, Qt::ISODate), until);
    }

    // The end is one more key of the settings file, carried as the store
    // carries every key it does not know: the next start is muted until
    // then, and a later change of a setting keeps it.
    void it_lasts_across_a_restart()
    {
        TempHome home;
        TestClock clock{NOON};
        QDateTime until;
        {
            // The inner scope destroys the store and the mute before the file is read, as at the
            // end of a run.
            SettingsStore settings;
            settings.set(QStringLiteral("notify_system"), true);
            NotificationMute mute(settings, clock.function());
            mute.apply({MuteRequest::Kind::For, 90});
            until = mute.until();
        }
        const QByteArray file = home.read_store_file(QStringLiteral("settings.json"));
        // auto_hide_mode was never set here, so its presence shows that the store writes the
        // settings it knows along with the key it merely carries.
        QVERIFY2(file.contains("\"auto_hide_mode\": \"off\",") && file.contains("\n  \"muted_until\": \""),
                 file.constData());
        {
            SettingsStore settings;
            // Makes the second run rewrite the file before the mute is built, so a store that
            // dropped unknown keys would be caught.
            settings.set(QStringLiteral("theme"), "light");
            const NotificationMute mute(settings, clock.function());
            QVERIFY(mute.is_muted());
            QCOMPARE(mute.until(), until);
            QVERIFY(settings.notify_system());
        }
        // One second past the end. The file still holds the old moment, and the third run must
        // treat it as over.
        clock.now = until.addSecs(1);
        SettingsStore settings;
        QCOMPARE(settings.theme(), QStringLiteral("light"));
        const NotificationMute mute(settings, clock.function());
        QVERIFY(!mute.is_muted());
    }

    void it_ends_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("held_back");
        QTest::newRow("its time comes, nothing held") << QStringLiteral("time") << 0;
        QTest::newRow("its time comes, one held") << QStringLiteral("time") << 1;
        QTest::newRow("the clock jumps a day (a wake from sleep)") << QStringLiteral("jump") << 3;
        QTest::newRow("lifted by the user") << QStringLiteral("lift") << 2;
    }

    // Brings a mute to its end in three ways. Each must emit ended once with the number held back,
    // store null and start the next count at 0.
    void it_ends()
    {
        QFETCH(QString, how);
        QFETCH(int, held_back);
        TempHome home;
        TestClock clock{NOON};
        SettingsStore settings;
        NotificationMute mute(settings, clock.function());
        // Makes the mute look at the clock about every millisecond, so the test need not wait for
        // the normal interval.
        mute.set_check_interval_ms(1);
        QSignalSpy ended(&mute, &NotificationMute::ended);
        mute.apply({MuteRequest::Kind::For, 60});
        for (int i = 0; i < held_back; ++i)
            mute.hold_back();

        // A second before the end the clock is read again and again, and
        // the mute goes on.
        clock.now = mute.until().addSecs(-1);
        // Taken after the clock moved, so the reads counted from here all saw a time one second
        // before the end.
        const int reads = clock.reads;
        QTRY_VERIFY(clock.reads > reads + 5);
        QVERIFY(mute.is_muted());
        QCOMPARE(ended.count(), 0);

        // "time" lands exactly on the end, 13:00, which already counts as over. "jump" goes to
        // noon the next day, 23 hours too late, and must still end the mute just once.
        if (how == QLatin1String("lift"))
            mute.apply({MuteRequest::Kind::Off, 0});
        else
            clock.now = how == QLatin1String("time") ? mute.until() : NOON.addDays(1);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toInt(), held_back);
        QVERIFY(!mute.is_muted());
        QCOMPARE(stored_end(home), QStringLiteral("null"));

        // The next mute counts from nothing.
        mute.apply({MuteRequest::Kind::For, 60});
        QCOMPARE(mute.held_back(), 0);
        mute.apply({MuteRequest::Kind::Off, 0});
        QCOMPARE(ended.count(), 2);
        // Lifting emits ended as well, here with 0, so the notifications held back during the
        // first mute are not reported twice.
        QCOMPARE(ended.last().first().toInt(), 0);
    }

    // A mute that an earlier run started ends on time in this one.
    void a_kept_mute_ends_on_time()
    {
        TempHome home;
        TestClock clock{NOON};
        {
            SettingsStore settings;
            // The mute is a temporary and is gone once the statement ends; only the settings file
            // carries the end over to the next one.
            NotificationMute(settings, clock.function()).apply({MuteRequest::Kind::For, 30});
        }
        SettingsStore settings;
        NotificationMute mute(settings, clock.function());
        QVERIFY(mute.is_muted());
        QSignalSpy ended(&mute, &NotificationMute::ended);
        mute.set_check_interval_ms(1);
        // Exactly the stored end, 12:30. No request is made in this run, so the check has to be
        // going just because a kept end was found.
        clock.now = NOON.addSecs(30 * 60);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(stored_end(home), QStringLiteral("null"));
    }

    void end_text_data()
    {
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("text");
        QTest::newRow("later today") << NOON.addSecs(150 * 60) << QStringLiteral("14:30");
        QTest::newRow("tomorrow morning") << QDateTime(NOON.date().addDays(1), QTime(8, 0)) << QStringLiteral("08:00");
        // 24 * 3600 - 60 seconds after noon is 11:59 tomorrow. Less than a day away the hour alone
        // is clear; from a full day on, day and month are put in front.
        QTest::newRow("a minute short of a day") << NOON.addSecs(24 * 3600 - 60) << QStringLiteral("11:59");
        // The same hour tomorrow would read as today's.
        QTest::newRow("a day away") << NOON.addDays(1) << QStringLiteral("04/01 12:00");
        // Seven days less 90 minutes from noon on 3 January is 10 January, 10:30.
        QTest::newRow("in a week") << NOON.addDays(7).addSecs(-90 * 60) << QStringLiteral("10/01 10:30");
    }

    void end_text()
    {
        QFETCH(QDateTime, until);
        QFETCH(QString, text);
        // The present moment is passed in, so the text does not depend on when the test runs.
        QCOMPARE(mute_end_text(until, NOON), text);
    }
};

QTEST_GUILESS_MAIN(TestMute)
#include "test_mute.moc"
