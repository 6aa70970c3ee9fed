#include "ui/loop_animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

// The one timer of all running loops, a child of the application object.
class LoopClock final : public QObject
{
public:
    static LoopClock &instance()
    {
        if (!s_alive)
            new LoopClock(QCoreApplication::instance());
        return *s_alive;
    }

    // Null before the first loop starts and after the application is gone.
    static LoopClock *existing() { return s_alive; }

    qint64 now_ms() const { return m_elapsed.elapsed(); }
    qreal frame_rate() const { return m_rate; }

    void add(LoopAnimation *loop)
    {
        if (!m_loops.contains(loop))
            m_loops.append(loop);
        if (!m_timer.isActive()) {
            const QScreen *screen = QGuiApplication::primaryScreen();
            m_rate = LoopAnimation::frame_rate_for(screen ? screen->refreshRate() : 0.0);
            _schedule();
        }
    }

    void remove(LoopAnimation *loop)
    {
        const qsizetype at = m_loops.indexOf(loop);
        if (at < 0)
            return;
        // A loop stopped by another's tick leaves a hole until the tick ends.
        if (m_ticking)
            m_loops[at] = nullptr;
        else
            m_loops.removeAt(at);
        if (!m_ticking && m_loops.isEmpty())
            m_timer.stop();
    }

private:
    explicit LoopClock(QObject *parent)
        : QObject(parent)
    {
        s_alive = this;
        m_elapsed.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { _tick(); });
    }

    ~LoopClock() override { s_alive = nullptr; }

    // The next tick on the grid of frames counted from the clock's start: a
    // timer of whole milliseconds keeps the rate (16 or 17 ms at 60 a
    // second) and a late tick does not shift the ones after it.
    void _schedule()
    {
        const double frame_ns = 1e9 / m_rate;
        const qint64 now_ns = m_elapsed.nsecsElapsed();
        const double next_ns = (std::floor(static_cast<double>(now_ns) / frame_ns) + 1.0) * frame_ns;
        m_timer.start(std::max(1, static_cast<int>(std::ceil((next_ns - static_cast<double>(now_ns)) / 1e6))));
    }

    void _tick()
    {
        const qint64 now = now_ms();
        m_ticking = true;
        for (qsizetype i = 0; i < m_loops.size(); ++i) {
            if (LoopAnimation *loop = m_loops.at(i))
                loop->_tick(now);
        }
        m_ticking = false;
        m_loops.removeAll(nullptr);
        if (!m_loops.isEmpty() && !m_timer.isActive())
            _schedule();
    }

    static inline LoopClock *s_alive = nullptr;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    QList<LoopAnimation *> m_loops;
    qreal m_rate = LoopAnimation::MIN_FRAME_RATE;
    bool m_ticking = false;
};

qreal LoopAnimation::frame_rate_for(qreal hz)
{
    // Every other refresh: on the common 60 Hz screen 30 frames a second,
    // which moves the figures smoothly for half the cost of one a refresh.
    if (!(hz > 0.0))
        return MIN_FRAME_RATE;
    return std::clamp(hz / 2.0, MIN_FRAME_RATE, MAX_FRAME_RATE);
}

qreal LoopAnimation::frame_rate()
{
    return LoopClock::instance().frame_rate();
}

LoopAnimation::LoopAnimation(QObject *target, const char *property, QList<Segment> segments)
    : QObject(target)
    , m_target(target)
    , m_segments(std::move(segments))
{
    const QMetaObject *meta = target->metaObject();
    m_property = meta->property(meta->indexOfProperty(property));
    Q_ASSERT(m_property.isWritable());
    m_takes_qreal = m_property.metaType() == QMetaType::fromType<qreal>();
    for (const Segment &segment : std::as_const(m_segments))
        m_duration += segment.ms;
}

LoopAnimation::~LoopAnimation()
{
    if (LoopClock *clock = LoopClock::existing())
        clock->remove(this);
}

int LoopAnimation::currentTime() const
{
    switch (m_state) {
    case QAbstractAnimation::Running:
        return m_duration > 0 ? static_cast<int>((LoopClock::instance().now_ms() - m_origin_ms) % m_duration) : 0;
    case QAbstractAnimation::Paused:
        return m_paused_at_ms;
    case QAbstractAnimation::Stopped:
        break;
    }
    return 0;
}

void LoopAnimation::start()
{
    LoopClock &clock = LoopClock::instance();
    m_origin_ms = clock.now_ms();
    m_state = QAbstractAnimation::Running;
    clock.add(this);
    _write(value_at(0));
}

void LoopAnimation::pause()
{
    if (m_state != QAbstractAnimation::Running)
        return;
    m_paused_at_ms = currentTime();
    m_state = QAbstractAnimation::Paused;
    LoopClock::instance().remove(this);
}

void LoopAnimation::resume()
{
    if (m_state != QAbstractAnimation::Paused)
        return;
    LoopClock &clock = LoopClock::instance();
    m_origin_ms = clock.now_ms() - m_paused_at_ms;
    m_state = QAbstractAnimation::Running;
    clock.add(this);
}

void LoopAnimation::stop()
{
    if (m_state == QAbstractAnimation::Stopped)
        return;
    m_state = QAbstractAnimation::Stopped;
    LoopClock::instance().remove(this);
}

qreal LoopAnimation::value_at(int ms) const
{
    if (m_segments.isEmpty())
        return 0.0;
    int left = m_duration > 0 ? ms % m_duration : 0;
    for (const Segment &segment : m_segments) {
        if (left < segment.ms) {
            const qreal progress = segment.curve.valueForProgress(static_cast<qreal>(left) / segment.ms);
            return segment.from + (segment.to - segment.from) * progress;
        }
        left -= segment.ms;
    }
    return m_segments.constLast().to;
}

void LoopAnimation::_tick(qint64 now_ms)
{
    if (m_duration <= 0)
        return;
    _write(value_at(static_cast<int>((now_ms - m_origin_ms) % m_duration)));
}

void LoopAnimation::_write(qreal value)
{
    // A number property takes the value straight through the meta-call, as
    // QMetaProperty::write does after wrapping it in a variant and checking
    // its type again, on every frame of every loop.
    if (m_takes_qreal) {
        int status = -1;
        int flags = 0;
        void *argv[] = {&value, nullptr, &status, &flags};
        QMetaObject::metacall(m_target, QMetaObject::WriteProperty, m_property.propertyIndex(), argv);
        return;
    }
    m_property.write(m_target, QVariant(value));
}
