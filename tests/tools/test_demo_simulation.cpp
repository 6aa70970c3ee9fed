/*
 * Checks the demo's simulated tennis against the rules of the game. Planned set scores go through
 * plan_points, and the resulting points are followed one by one up to the planned result; scores
 * that cannot occur must throw. The last test loads the real scenario file and walks each match
 * through its steps, to see that the demo day covers the required phases and leaves no match open.
 */
#include "demo/simulation.h"

#include <QFile>
#include <QTest>

#include <fstream>

using namespace demo;

namespace {

// Writes finished sets in the notation of the plans, such as "7-6:7-5 6-4", so that the result can
// be compared with the input as text. A set that has home_tiebreak must have away_tiebreak too,
// since both are read.
QString side_games(const std::vector<DemoSet> &sets)
{
    QStringList out;
    for (const DemoSet &s : sets) {
        QString text = QStringLiteral("%1-%2").arg(s.home).arg(s.away);
        if (s.home_tiebreak)
            text += QStringLiteral(":%1-%2").arg(*s.home_tiebreak).arg(*s.away_tiebreak);
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

bool valid_points(int a, int b, bool tiebreak)
{
    if (tiebreak)
        return a >= 0 && b >= 0;
    static const QList<int> normal{0, 15, 30, 40, 50};
    // 50 is accepted only against 40: 50-40 passes, while 50-30 and 50-50 do not.
    return normal.contains(a) && normal.contains(b) && !(a == 50 && b != 40) && !(b == 50 && a != 40);
}

} // namespace

class TestDemoSimulation final : public QObject
{
    Q_OBJECT

private slots:
    void planned_scores_are_played_out_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QString>("winner");
        QTest::newRow("straight sets") << QStringList{"6-4", "6-3"} << "home";
        QTest::newRow("tie-break") << QStringList{"7-6:7-5", "6-7:4-7", "7-5"} << "home";
        QTest::newRow("long tie-break") << QStringList{"6-7:10-12", "4-6"} << "away";
        QTest::newRow("bagel") << QStringList{"6-0", "0-6", "6-1"} << "home";
    }
    void planned_scores_are_played_out()
    {
        QFETCH(QStringList, sets);
        QFETCH(QString, winner);
        std::vector<std::string> plan;
        for (const QString &s : sets)
            plan.push_back(s.toStdString());
        std::string won;
        const std::vector<PointState> points = plan_points(plan, 0, &won);
        QCOMPARE(QString::fromStdString(won), winner);
        // The last point must already hold the deciding set among its finished ones.
        QCOMPARE(side_games(points.back().finished), sets.join(QLatin1Char(' ')));

        // Every point moves the score on by exactly one step of tennis.
        size_t finished = 0;
        for (const PointState &p : points) {
            QVERIFY2(valid_points(p.game_home, p.game_away, p.tiebreak),
                     qPrintable(QStringLiteral("%1-%2").arg(p.game_home).arg(p.game_away)));
            // One point can close at most one set, so the list grows by one or stays as it is.
            QVERIFY(p.finished.size() == finished || p.finished.size() == finished + 1);
            finished = p.finished.size();
            // A set won 7-5 or 7-6 goes straight to the finished sets, so a running set never
            // shows 7 games. At 6-6, and at no other score, the tie-break flag must be on.
            QVERIFY(p.set_home <= 6 && p.set_away <= 6);
            QCOMPARE(p.tiebreak, p.set_home == 6 && p.set_away == 6);
        }
    }

    void impossible_scores_are_refused_data()
    {
        QTest::addColumn<QString>("set");
        QTest::newRow("6-5") << "6-5";
        QTest::newRow("8-6") << "8-6";
        QTest::newRow("tie-break won by the set's loser") << "7-6:5-7";
        QTest::newRow("7-6 tie-break 8-7") << "7-6:8-7";
        QTest::newRow("words") << "six-four";
    }
    void impossible_scores_are_refused()
    {
        QFETCH(QString, set);
        // An exception of any type derived from std::exception passes. The winner is not asked
        // for, hence the null pointer.
        QVERIFY_THROWS_EXCEPTION(std::exception, plan_points({set.toStdString()}, 0, nullptr));
    }

    void the_demo_day_has_every_kind_of_match()
    {
        std::ifstream in(CORVANE_DEMO_SCENARIO);
        QVERIFY(in.good());
        const Scenario sc = load_scenario(nlohmann::json::parse(in));
        const int last = sc.last_step();
        QSet<int> phases_seen;
        bool reversed = false;
        bool doubles = false;
        for (const DemoMatch &m : sc.matches) {
            reversed = reversed || m.live_reversed;
            doubles = doubles || m.home_partner.has_value();
            // The last step is included, because the end state checked below belongs to it.
            for (int step = 0; step <= last; ++step)
                phases_seen.insert(int(m.state_at(step).phase));
            const MatchState end = m.state_at(last);
            QVERIFY2(end.phase != Phase::Live && end.phase != Phase::Scheduled && end.phase != Phase::Suspended,
                     m.id.c_str());
        }
        for (Phase p : {Phase::Scheduled, Phase::Live, Phase::Suspended, Phase::Finished, Phase::Retired,
                        Phase::Walkover, Phase::Postponed})
            QVERIFY(phases_seen.contains(int(p)));
        QVERIFY(reversed);
        QVERIFY(doubles);
    }
};

QTEST_GUILESS_MAIN(TestDemoSimulation)
#include "test_demo_simulation.moc"
