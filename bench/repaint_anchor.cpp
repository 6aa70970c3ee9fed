// corvane-repaint-anchor: the anchor of the expanded window's CPU figure in
// bench/footprint.sh. A bare Qt widgets program with a window like the
// popup (frameless, translucent, 516 x 656, painting its own background)
// that repaints N small opaque widgets at F frames a second (by default the
// looping figures' rate on a 60 Hz screen), each a dot fading the way the
// live dots do, and nothing else: what the frames of the looping animations
// cost at the least, with Qt's repaint of a few small rectangles and the
// flush to the display.
//
//   corvane-repaint-anchor [--widgets N (8)] [--fps F (30)]
//
// Prints "pid <pid>", then "ready" once the window is shown, then every
// second "frames <ms since ready> <repaints> 0 0 <dots painted> 0 0", the
// driver's frames line (bench/footprint_driver.cpp), counted from the start.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

long long g_dots_painted = 0;

class Dot final : public QWidget
{
public:
    explicit Dot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(8, 8);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void set_opacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++g_dots_painted;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x28, 0x1d, 0x31));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor color(0xE9, 0x45, 0x60);
        color.setAlphaF(static_cast<float>(m_opacity));
        painter.setBrush(color);
        painter.drawEllipse(rect());
    }

private:
    double m_opacity = 1.0;
};

class Window final : public QWidget
{
public:
    Window()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(516, 656);
    }

    long long repaints = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++repaints;
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        for (const QRect &r : event->region())
            painter.fillRect(r, QColor(0x1A, 0x1A, 0x2E));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int widgets = 8;
    double fps = 30.0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--widgets") == 0)
            widgets = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--fps") == 0)
            fps = std::atof(argv[++i]);
    }
    std::printf("pid %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);

    Window window;
    QList<Dot *> dots;
    for (int i = 0; i < widgets; ++i) {
        auto *dot = new Dot(&window);
        dot->move(440, 40 + 70 * i);
        dots << dot;
    }
    window.show();

    // Ticks on a grid of frames, as the application's shared loop timer does.
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    const double frame_ns = 1e9 / fps;
    const auto schedule = [&] {
        const auto now = static_cast<double>(clock.nsecsElapsed());
        const double next = (std::floor(now / frame_ns) + 1.0) * frame_ns;
        timer.start(std::max(1, static_cast<int>(std::ceil((next - now) / 1e6))));
    };
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
        const double phase = std::fmod(static_cast<double>(clock.elapsed()) / 900.0, 1.0);
        const double eased = -0.5 * (std::cos(std::numbers::pi * phase) - 1.0);
        for (Dot *dot : std::as_const(dots))
            dot->set_opacity(1.0 - 0.8 * eased);
        schedule();
    });
    schedule();

    QElapsedTimer since_ready;
    QTimer every_second;
    QObject::connect(&every_second, &QTimer::timeout, &window, [&] {
        std::printf("frames %lld %lld 0 0 %lld 0 0\n", since_ready.elapsed(), window.repaints, g_dots_painted);
        std::fflush(stdout);
    });
    QTimer::singleShot(0, &window, [&] {
        std::printf("ready\n");
        std::fflush(stdout);
        since_ready.start();
        every_second.start(1000);
    });
    return app.exec();
}
