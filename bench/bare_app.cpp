// corvane-bare-app: the smallest Qt widgets program that starts the way
// Corvane does, one frameless always-on-top window and a tray icon shown; the
// anchor of bench/footprint.sh's start-up figure. It prints the same lines as
// corvane-footprint --first-paint and quits right after the first paint:
//   t_app_ns <ns>          wall clock when the application object exists
//   t_started_ns <ns>      wall clock when both are shown, before the event loop
//   first_paint_ns <ns>    wall clock of the window's first paint

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

long long wall_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void say(const char *name, long long value)
{
    std::printf("%s %lld\n", name, value);
    std::fflush(stdout);
}

class BareWindow final : public QWidget
{
public:
    BareWindow()
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // The collapsed bar's size.
        resize(516, 62);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0x1A, 0x1A, 0x2E));
        if (m_painted)
            return;
        m_painted = true;
        say("first_paint_ns", wall_ns());
        QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    say("t_app_ns", wall_ns());

    QPixmap picture(32, 32);
    picture.fill(QColor(0xCC, 0xE0, 0x3A));
    QSystemTrayIcon tray{QIcon(picture)};
    tray.show();
    BareWindow window;
    window.show();
    say("t_started_ns", wall_ns());
    return QApplication::exec();
}
