/*
 * Pins down the value types the rest of the program passes around: reading a match time into the
 * display offset, comparing and copying matches, and the text codes of statuses and categories.
 * Most cases start from one sample match or a table of rows. The last one sends a match list from
 * a worker thread through a queued signal and checks that the elements arrive shared, not copied.
 */
#include "api/models.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// Leaves the points of the current game, the tie-break flag and the retirement code unset on
// purpose, because defaults_of_the_live_fields reads their defaults from this match.
Match sample_match()
{
    Match m;
    m.id = 401234;
    m.tournament = {7, QStringLiteral("Roland Garros"), QStringLiteral("s:850~l:851~e:172"), {}, {},
                    QStringLiteral("2025-05-19"), QStringLiteral("2025-06-09")};
    m.category = MatchCategory::WOMENS_SINGLES;
    m.round_name = QStringLiteral("Quarterfinal");
    m.court = QStringLiteral("Court Philippe-Chatrier");
    m.status = MatchStatus::LIVE;
    m.home_player = {QStringLiteral("Iga Swiatek"), QStringLiteral("I. Swiatek"), QStringLiteral("POL"), 5};
    m.away_player = {QStringLiteral("Elina Svitolina"), QStringLiteral("E. Svitolina"), QStringLiteral("UKR"), {}};
    m.sets = {SetScore{6, 1, {}, {}}};
    m.current_set_home = 2;
    m.current_set_away = 1;
    m.current_server = QStringLiteral("home");
    return m;
}

// Emits a list from a worker thread, to check it crosses a queued connection.
class Emitter final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    // The argument is a reference, but a queued connection stores its own copy of the list until
    // the receiver's event loop delivers it.
    void list_ready(const MatchList &matches);
};

} // namespace

class TestModels final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Far from UTC and from UTC-03:00, so that a time read in the
        // machine's zone shows.
        qputenv("TZ", "Asia/Tokyo");
    }

    void match_time_at_the_display_offset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // ISO text at UTC-03:00; empty: does not read
        // Half past midnight UTC minus three hours falls on the evening before, so the date has to
        // move along with the time.
        QTest::newRow("Z") << "2025-06-02T00:30Z" << "2025-06-01T21:30:00.000-03:00";
        QTest::newRow("seconds and milliseconds") << "2025-06-02T00:30:15.250Z" << "2025-06-01T21:30:15.250-03:00";
        // 12:00 at +02:00 is 10:00 UTC, which is 07:00 at -03:00.
        QTest::newRow("another offset") << "2025-06-01T12:00:00+02:00" << "2025-06-01T07:00:00.000-03:00";
        // Read as Tokyo time, nine hours ahead of UTC, this would come out as 12:30 instead of
        // 21:30.
        QTest::newRow("no offset counts as UTC") << "2025-06-02T00:30" << "2025-06-01T21:30:00.000-03:00";
        QTest::newRow("blanks around") << "  2025-06-01T13:00Z " << "2025-06-01T10:00:00.000-03:00";
        // 24:00 on 1 June is 00:00 UTC on 2 June, and three hours earlier it is 21:00 on 1 June
        // again.
        QTest::newRow("24:00 is the midnight after") << "2025-06-01T24:00Z" << "2025-06-01T21:00:00.000-03:00";
        QTest::newRow("a date alone") << "2025-06-01" << "";
        QTest::newRow("bad hour") << "2025-06-01T25:00Z" << "";
        QTest::newRow("text") << "TBD" << "";
        QTest::newRow("empty") << "" << "";
    }
    void match_time_at_the_display_offset()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QDateTime moment = match_time_at_display_offset(text);
        // An invalid moment is turned into a null string, which QString treats as equal to the
        // empty text in the rows that must not read.
        QCOMPARE(moment.isValid() ? moment.toString(Qt::ISODateWithMs) : QString(), shown);
    }

    void defaults_of_the_live_fields()
    {
        const Match m = sample_match();
        QVERIFY(!m.current_game_home);
        QVERIFY(!m.current_game_away);
        QVERIFY(!m.is_tiebreak);
        QVERIFY(!m.retired_code);
    }

    void a_changed_copy_leaves_the_original_alone()
    {
        const Match original = sample_match();
        Match changed = original;
        changed.current_game_home = 30;
        changed.current_game_away = 40;
        // The list is implicitly shared between the two matches until this append detaches it, so
        // the original must still hold one set.
        changed.sets.append(SetScore{3, 6, {}, {}});

        QCOMPARE(original.current_game_home, std::optional<int>());
        QCOMPARE(original.sets.size(), 1);
        QCOMPARE(changed.id, original.id);
        QCOMPARE(changed.tournament, original.tournament);
        QCOMPARE(changed.home_player, original.home_player);
        QVERIFY(changed != original);
    }

    void tiebreak_points_tell_sets_apart()
    {
        QVERIFY((SetScore{7, 6, 7, 5}) != (SetScore{7, 6, 7, 3}));
        // Absent tie-break points differ from known ones even when the games are the same.
        QVERIFY((SetScore{7, 6, {}, {}}) != (SetScore{7, 6, 7, 5}));
        QCOMPARE((SetScore{6, 4, {}, {}}), (SetScore{6, 4, {}, {}}));
    }

    void status_values_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("value");
        QTest::newRow("live") << int(MatchStatus::LIVE) << "inprogress";
        QTest::newRow("finished") << int(MatchStatus::FINISHED) << "finished";
        QTest::newRow("scheduled") << int(MatchStatus::SCHEDULED) << "notstarted";
        QTest::newRow("postponed") << int(MatchStatus::POSTPONED) << "postponed";
        QTest::newRow("suspended") << int(MatchStatus::SUSPENDED) << "suspended";
        QTest::newRow("cancelled is spelled canceled") << int(MatchStatus::CANCELLED) << "canceled";
        QTest::newRow("walkover") << int(MatchStatus::WALKOVER) << "walkover";
        QTest::newRow("retired") << int(MatchStatus::RETIRED) << "retired";
    }
    void status_values()
    {
        QFETCH(int, status);
        QFETCH(QString, value);
        QCOMPARE(status_value(MatchStatus(status)), value);
        // The text has to lead back to the same status, so each row checks both directions of the
        // mapping.
        QCOMPARE(status_from_value(value), std::optional<MatchStatus>(MatchStatus(status)));
    }

    void category_codes()
    {
        QStringList codes;
        for (MatchCategory c : ALL_CATEGORIES)
            codes << category_code(c);
        // The order counts as well as the spelling: walking ALL_CATEGORIES must give the codes in
        // this sequence.
        QCOMPARE(codes, (QStringList{"MS", "WS", "MD", "WD", "XD"}));
        QCOMPARE(category_from_code(QStringLiteral("XD")), std::optional(MatchCategory::MIXED_DOUBLES));
        QVERIFY(!category_from_code(QStringLiteral("ms")));
    }

    void a_list_crosses_a_queued_connection_without_a_copy()
    {
        // A queued connection needs the argument's type known to Qt's meta-type system, so this
        // comes before the connect.
        register_model_metatypes();
        QThread thread;
        Emitter emitter;
        emitter.moveToThread(&thread);
        MatchList received;
        QObject receiver;
        // With receiver as the context object the lambda runs in the test's thread, so received
        // needs no lock.
        connect(&emitter, &Emitter::list_ready, &receiver,
                [&received](const MatchList &matches) { received = matches; }, Qt::QueuedConnection);
        const MatchList sent{sample_match(), sample_match()};
        thread.start();
        // The emitter lives in the worker thread, so the call is posted there and the signal is
        // emitted from that thread.
        QMetaObject::invokeMethod(&emitter, [&emitter, sent] { emitter.list_ready(sent); });
        // The macro keeps processing events while it waits, and the queued delivery depends on
        // that.
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received, sent);
        // Implicit sharing: the received list points at the sent elements.
        QCOMPARE(received.constData(), sent.constData());
        // The event loop has to end and the thread finish before the QThread object goes out of
        // scope.
        thread.quit();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
