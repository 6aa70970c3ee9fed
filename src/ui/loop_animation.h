#pragma once

#include <QAbstractAnimation>
#include <QByteArray>
#include <QEasingCurve>
#include <QList>
#include <QMetaProperty>
#include <QObject>

// The small looping animations (live dots, server balls, spinner) are
// driven by one shared timer instead of Qt's animation timer. It ticks on
// every other refresh of the primary screen, at most 60 and at least 30
// times a second, on a steady grid of frames; every loop advances in the same tick,
// so the window repaints once per frame for all of them. The timer runs
// only while some loop runs.
//
// A loop writes a number property of its target: one cycle is a sequence
// of segments, each from one value to another along an easing curve, and
// the cycle repeats until the loop stops. States and the calls that change
// them are those of QAbstractAnimation: start, pause, resume, stop.
class LoopAnimation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoopAnimation)

public:
    static constexpr qreal MAX_FRAME_RATE = 60.0;
    static constexpr qreal MIN_FRAME_RATE = 30.0;

    // Frames a second for a screen refreshing hz times a second (0 when it
    // does not say): one every other refresh, within the bounds above.
    static qreal frame_rate_for(qreal hz);
    // The rate of the shared timer, from the primary screen when the timer
    // last started.
    static qreal frame_rate();

    struct Segment {
        qreal from = 0.0;
        qreal to = 0.0;
        int ms = 0;
        QEasingCurve curve = QEasingCurve::Linear;
    };

    // The loop is a child of target; property names a writable number
    // property of target.
    LoopAnimation(QObject *target, const char *property, QList<Segment> segments);
    ~LoopAnimation() override;

    QAbstractAnimation::State state() const { return m_state; }
    // One cycle.
    int duration() const { return m_duration; }
    // Forever, as a QAbstractAnimation with loopCount -1.
    int loopCount() const { return -1; }
    int totalDuration() const { return -1; }
    // Time into the current cycle.
    int currentTime() const;

    // From the start of a cycle; writes the first value at once.
    void start();
    void pause();
    void resume();
    void stop();

    // The value at a time into the cycle.
    qreal value_at(int ms) const;

private:
    friend class LoopClock;
    void _tick(qint64 now_ms);
    void _write(qreal value);

    QObject *m_target;
    QMetaProperty m_property;
    bool m_takes_qreal = false; // written without a variant
    QList<Segment> m_segments;
    int m_duration = 0;
    QAbstractAnimation::State m_state = QAbstractAnimation::Stopped;
    qint64 m_origin_ms = 0;  // clock time of the current cycle's start (Running)
    int m_paused_at_ms = 0; // time into the cycle when paused (Paused)
};
