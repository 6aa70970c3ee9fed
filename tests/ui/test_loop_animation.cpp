#include "ui/loop_animation.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// Records every value written to its property and when.
class Target final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal value READ value WRITE set_value)

public:
    // The clock is kept by reference, not copied, so it must outlive the target; the targets here
    // use the clock of the test object.
    explicit Target(const QElapsedTimer &clock)
        : m_clock(clock)
    {
    }

    qreal value() const { return m_value; }
    void set_value(qreal value)
    {
        m_value = value;
        writes.append(m_clock.elapsed());
        // Called after the value and time are recorded, so a callback that deletes another object
        // cannot lose this write.
        if (on_write)
            on_write();
    }

    QList<qint64> writes;
    std::function<void()> on_write;

private:
    const QElapsedTimer &m_clock;
    // Differs from the first value of BOUNCE, so reading 0.0 after start() proves that a write
    // took place.
    qreal m_value = -1.0;
};

// Each segment gives a start value, an end value, a duration in milliseconds and an easing. The
// two durations add up to a cycle of 640, and the second segment starts where the first ends, so
// the value does not jump.
const QList<LoopAnimation::Segment> BOUNCE = {{0.0, 5.0, 320, QEasingCurve::InQuad},
                                              {5.0, 0.0, 320, QEasingCurve::OutQuad}};

// Milliseconds between two ticks of the shared timer.
int frame_ms()
{
    // Rounded up so that a wait of a few frames is never shorter than the real ticks: 34 at 30
    // frames per second, 17 at 60.
    return static_cast<int>(std::ceil(1000.0 / LoopAnimation::frame_rate()));
}

} // namespace

class TestLoopAnimation final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and every data row, so the write times count
    // from the start of the current one.
    void init() { m_clock.start(); }

    void value_along_the_cycle_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<qreal>("value");
        QTest::newRow("start") << 0 << 0.0;
        // Half of the first 320 ms gives a progress of 0.5, which InQuad squares to 0.25, and 0.25
        // of 5 is 1.25.
        QTest::newRow("half way down, eased in") << 160 << 1.25;
        QTest::newRow("bottom starts the way up") << 320 << 5.0;
        // OutQuad turns 0.5 into 0.75, so the value is 5 - 0.75 * 5 = 1.25, the same height as on
        // the way down.
        QTest::newRow("half way up, eased out") << 480 << 1.25;
        // 800 lies beyond the cycle and wraps to 160, hence the value of the second row.
        QTest::newRow("the next cycle") << 640 + 160 << 1.25;
    }

    void value_along_the_cycle()
    {
        QFETCH(int, ms);
        QFETCH(qreal, value);
        // Declared before the loop, so the loop is destroyed first and leaves its parent before
        // the target would delete it.
        Target target(m_clock);
        LoopAnimation loop(&target, "value", BOUNCE);
        QCOMPARE(loop.duration(), 640);
        QCOMPARE(loop.loopCount(), -1);
        QVERIFY(std::abs(loop.value_at(ms) - value) < 1e-9);
    }

    void frame_rate_follows_the_screen_data()
    {
        QTest::addColumn<qreal>("hz");
        QTest::addColumn<qreal>("rate");
        // The rate is half the refresh rate, held between 30 and 60: 144 gives 72 and is cut to
        // 60, 50 gives 25 and is raised to 30. Zero and negative rates end at 30 too.
        QTest::newRow("60 Hz: every other refresh") << 60.0 << 30.0;
        QTest::newRow("120 Hz") << 120.0 << 60.0;
        QTest::newRow("100 Hz") << 100.0 << 50.0;
        QTest::newRow("144 Hz: no more than 60") << 144.0 << 60.0;
        QTest::newRow("50 Hz: no fewer than 30") << 50.0 << 30.0;
        QTest::newRow("rate unknown") << 0.0 << 30.0;
        QTest::newRow("nonsense rate") << -1.0 << 30.0;
    }

    void frame_rate_follows_the_screen()
    {
        QFETCH(qreal, hz);
        QFETCH(qreal, rate);
        QCOMPARE(LoopAnimation::frame_rate_for(hz), rate);
    }

    void start_writes_the_first_value_and_runs()
    {
        Target target(m_clock);
        auto *loop = new LoopAnimation(&target, "value", BOUNCE);
        // The target owns its loop, so a loop made with new needs no delete here.
        QCOMPARE(loop->parent(), &target);
        QCOMPARE(loop->state(), QAbstractAnimation::Stopped);
        loop->start();
        QCOMPARE(loop->state(), QAbstractAnimation::Running);
        QCOMPARE(target.value(), 0.0);
        // One write comes from start(); the others can only come from ticks.
        QTRY_VERIFY(target.writes.size() >= 3);
    }

    // One timer for all: the loops are written in the same tick, once a
    // frame, not at the 60 Hz of Qt's animation timer.
    void loops_advance_together_once_a_frame()
    {
        Target a(m_clock);
        Target b(m_clock);
        LoopAnimation first(&a, "value", BOUNCE);
        LoopAnimation second(&b, "value", {{1.0, 0.2, 900, QEasingCurve::InOutSine}});
        first.start();
        second.start();
        QTRY_VERIFY(a.writes.size() >= 8);
        const auto size = std::min(a.writes.size(), b.writes.size());
        for (qsizetype i = 0; i < size; ++i)
            QVERIFY(std::abs(a.writes.at(i) - b.writes.at(i)) <= 1);
        // The first write is the start's. The ticks keep to a grid of
        // frames, so a late tick is followed by an early one: the pace is
        // taken over all the ticks, less the one frame by which the first
        // of them may have been late (a loaded machine).
        const qint64 span = a.writes.at(size - 1) - a.writes.at(1);
        QVERIFY2(span >= (size - 3) * 1000.0 / LoopAnimation::frame_rate() * 9 / 10,
                 qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(size - 2).arg(span)));
    }

    void pause_keeps_the_phase_and_stop_ends_the_writes()
    {
        Target target(m_clock);
        LoopAnimation loop(&target, "value", BOUNCE);
        loop.start();
        QTRY_VERIFY(target.writes.size() >= 3);
        loop.pause();
        QCOMPARE(loop.state(), QAbstractAnimation::Paused);
        // Taken after the pause, so that both the time and the number of writes must stay
        // unchanged over three whole frames.
        const int paused_at = loop.currentTime();
        const qsizetype writes = target.writes.size();
        QTest::qWait(3 * frame_ms());
        QCOMPARE(target.writes.size(), writes);
        QCOMPARE(loop.currentTime(), paused_at);

        loop.resume();
        QCOMPARE(loop.state(), QAbstractAnimation::Running);
        // The time spent paused must not count: resuming continues from the saved position, with 2
        // ms allowed for the calls themselves.
        QVERIFY(std::abs(loop.currentTime() - paused_at) <= 2);
        QTRY_VERIFY(target.writes.size() > writes);

        loop.stop();
        QCOMPARE(loop.state(), QAbstractAnimation::Stopped);
        const qsizetype stopped = target.writes.size();
        QTest::qWait(3 * frame_ms());
        QCOMPARE(target.writes.size(), stopped);
    }

    // A write that deletes the owner of another running loop (a list
    // rebuilt from inside a tick) leaves the tick going.
    void loop_deleted_during_a_tick()
    {
        Target first(m_clock);
        auto *second = new Target(m_clock);
        // Becomes null when the second target is destroyed, which ends the wait below and turns
        // later deletes into a delete of null, which does nothing.
        QPointer<Target> watch(second);
        // Ticked in the order they started: the first deletes the second
        // before its turn.
        LoopAnimation loop(&first, "value", BOUNCE);
        loop.start();
        (new LoopAnimation(second, "value", BOUNCE))->start();
        // Set after start(), so the first write does not trigger it and the deletion happens
        // inside a tick, while both loops are running.
        first.on_write = [&watch] { delete watch.data(); };
        QTRY_VERIFY(!watch);
        const qsizetype writes = first.writes.size();
        // More writes after the deletion show that the shared timer still serves the remaining
        // loop.
        QTRY_VERIFY(first.writes.size() > writes);
    }

private:
    QElapsedTimer m_clock;
};

QTEST_MAIN(TestLoopAnimation)
#include "test_loop_animation.moc"
