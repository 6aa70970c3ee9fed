// The tray's notifications through the desktop's notification service, on a
// real private session bus (dbus-daemon) with a small notification service of
// the test's own, and the balloon where no service or no bus is there.

#include "ui/desktop_notifications.h"
#include "ui/tray.h"

#include "core/controller.h"
#include "day_client.h"
#include "notification_service.h"
#include "temp_home.h"
#include "ui/popup.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include <memory>

// The private bus and its service last for the whole run, while the home, client, controller and
// popup are built anew for each test. Each test makes its own tray through tray_on() and sees a
// notice end up either in the service's calls or in its list of balloons.
class TestDesktopNotifications final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void notice_or_balloon_data();
    void notice_or_balloon();
    void a_service_that_goes_away_gives_balloons();
    void a_service_that_does_not_answer_gives_a_balloon();

private:
    using Balloons = QList<QPair<QString, QString>>;
    // The tray keeps a reference to balloons, so the list must be declared before the tray and
    // outlive it. answer_ms is handed on to make_desktop_notifications().
    std::unique_ptr<TennisTrayIcon> tray_on(const QString &address, Balloons &balloons, int answer_ms = 3000);

    TestDesktop m_desktop;

    // Each of these is built on the one above it, which fixes the order in init() and the reverse
    // order in cleanup().
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DayClient> m_client;
    std::unique_ptr<MatchController> m_controller;
    std::unique_ptr<PopupWindow> m_popup;
};

void TestDesktopNotifications::initTestCase()
{
    // A skip here skips every test of the class.
    if (!PrivateBus::installed())
        QSKIP("dbus-daemon not found (package dbus, installed by tools/install-deps.sh)");
    QString why;
    QVERIFY2(m_desktop.start(&why), qPrintable(why));
}

void TestDesktopNotifications::init()
{
    // The service object is shared by all tests, so its records are emptied here. Its capabilities
    // are not reset: a test that depends on them sets them itself.
    m_desktop.service.calls.clear();
    m_desktop.service.answers = true;
    m_desktop.service.unanswered = 0;
    m_home = std::make_unique<TempHome>();
    m_client = std::make_unique<DayClient>();
    m_controller = std::make_unique<MatchController>(*m_client);
    m_popup = std::make_unique<PopupWindow>(*m_controller, nullptr, nullptr, nullptr, nullptr);
}

void TestDesktopNotifications::cleanup()
{
    // Leaves the bus without a service, which the row "no service on the bus" counts on, as it
    // never touches the name itself.
    m_desktop.own_name(false);
    m_popup.reset();
    m_controller.reset();
    m_client.reset();
    m_home.reset();
}

std::unique_ptr<TennisTrayIcon> TestDesktopNotifications::tray_on(const QString &address, Balloons &balloons,
                                                                  int answer_ms)
{
    auto tray = std::make_unique<TennisTrayIcon>(*m_popup);
    tray->set_desktop_notifications(make_desktop_notifications(address, answer_ms));
    // Replaces the real balloon with an entry in the caller's list, so that title and text can be
    // compared.
    tray->set_balloon([&balloons](const QString &title, const QString &message) { balloons.append({title, message}); });
    return tray;
}

void TestDesktopNotifications::notice_or_balloon_data()
{
    QTest::addColumn<QString>("bus");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");

    const QStringList plain{QStringLiteral("body"), QStringLiteral("actions")};
    const QStringList markup{QStringLiteral("body"), QStringLiteral("body-markup")};
    // Names and tournaments come from outside: a service that reads markup
    // gets them escaped, one that does not gets them as they are.
    QTest::newRow("service, plain body") << "private" << true << plain
                                         << QStringLiteral("Set 2: 6–4 para Sinner <b> & Alcaraz");
    QTest::newRow("service, markup body") << "private" << true << markup
                                          << QStringLiteral("Set 2: 6–4 para Sinner &lt;b&gt; &amp; Alcaraz");
    // The body stays empty because the test returns before comparing it when there is no service.
    QTest::newRow("no service on the bus") << "private" << false << QStringList() << QString();
    QTest::newRow("no bus") << "absent" << false << QStringList() << QString();
}

void TestDesktopNotifications::notice_or_balloon()
{
    QFETCH(QString, bus);
    QFETCH(bool, service);
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);

    const QString message = QStringLiteral("Set 2: 6–4 para Sinner <b> & Alcaraz");
    // Set before the name is taken, so that whoever finds the service on the bus already gets this
    // row's answer.
    m_desktop.service.capabilities = capabilities;
    if (service)
        QVERIFY(m_desktop.own_name(true));
    // The absent bus is a socket path in the private bus's own folder at which nothing listens, so
    // connecting fails.
    const QString address = bus == QLatin1String("private")
        ? m_desktop.bus.address()
        : QStringLiteral("unix:path=") + m_desktop.bus.file_path(QStringLiteral("no-bus-here"));

    Balloons balloons;
    const std::unique_ptr<TennisTrayIcon> tray = tray_on(address, balloons);
    tray->show_toast(QStringLiteral("Corvane"), message);

    if (!service) {
        // The balloon may come only after the event loop has run, so it is waited for.
        QTRY_COMPARE(balloons.size(), 1);
        // The balloon gets the message as it was given, with its <b> and & unescaped.
        QCOMPARE(balloons.first(), qMakePair(QStringLiteral("Corvane"), message));
        QVERIFY(m_desktop.service.calls.isEmpty());
        return;
    }

    QTRY_COMPARE(m_desktop.service.calls.size(), 1);
    const NotifyCall call = m_desktop.service.calls.first();
    QCOMPARE(call.app_name, QStringLiteral("Corvane"));
    QCOMPARE(call.replaces_id, 0u);
    QCOMPARE(call.app_icon, QStringLiteral("corvane"));
    QCOMPARE(call.summary, QStringLiteral("Corvane"));
    QCOMPARE(call.body, body);
    QVERIFY(call.actions.isEmpty());
    QCOMPARE(call.expire_timeout, 5000);
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("corvane"));

    // The painted ball itself, for a desktop without the installed icon.
    const QDBusArgument image = call.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    // The fields must be read in just this order, since a QDBusArgument is taken apart in
    // sequence: the alpha flag stands between the stride and the bits per sample.
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    image.endStructure();
    QCOMPARE(width, 64);
    QCOMPARE(height, 64);
    QVERIFY(alpha);
    QCOMPARE(bits, 8);
    QCOMPARE(channels, 4);
    // Every row, the last one too, has the full stride. With 64 pixels of 4 bytes and no padding
    // that is 256 * 64 = 16384 bytes.
    QCOMPARE(bytes.size(), stride * height);
    const auto rgba_at = [&](int x, int y) {
        // Rows are stride bytes apart and pixels 4. With a stride of 256, the pixel (32, 32)
        // starts at 32 * 256 + 32 * 4 = 8320. The casts matter where char is signed: 0xCC would
        // otherwise become -52, which QColor does not accept.
        const int at = y * stride + x * 4;
        return QColor(static_cast<uchar>(bytes[at]), static_cast<uchar>(bytes[at + 1]), static_cast<uchar>(bytes[at + 2]),
                      static_cast<uchar>(bytes[at + 3]));
    };
    // The comparison includes alpha, so the centre must be opaque as well as of this colour, while
    // the corner must be fully transparent.
    QCOMPARE(rgba_at(32, 32), QColor(QStringLiteral("#CCE03A")));
    QCOMPARE(rgba_at(0, 0).alpha(), 0);

    // The service showed it: no balloon as well. The next notice's balloon
    // comes after anything the first could still have caused.
    QVERIFY(m_desktop.own_name(false));
    tray->show_toast(QStringLiteral("Corvane"), QStringLiteral("second"));
    QTRY_VERIFY(!balloons.isEmpty());
    QCOMPARE(balloons, (Balloons{{QStringLiteral("Corvane"), QStringLiteral("second")}}));
}

void TestDesktopNotifications::a_service_that_goes_away_gives_balloons()
{
    m_desktop.service.capabilities = {QStringLiteral("body")};
    QVERIFY(m_desktop.own_name(true));
    Balloons balloons;
    const std::unique_ptr<TennisTrayIcon> tray = tray_on(m_desktop.bus.address(), balloons);

    tray->show_toast(QStringLiteral("Corvane"), QStringLiteral("one"));
    // The first notice must have arrived before the name is given up, or it could turn into a
    // balloon too and spoil the count below.
    QTRY_COMPARE(m_desktop.service.calls.size(), 1);
    QVERIFY(m_desktop.own_name(false));
    tray->show_toast(QStringLiteral("Corvane"), QStringLiteral("two"));
    QTRY_COMPARE(balloons.size(), 1);

    // Back again, now reading markup: asked anew, and the text written for it.
    m_desktop.service.capabilities = {QStringLiteral("body"), QStringLiteral("body-markup")};
    QVERIFY(m_desktop.own_name(true));
    tray->show_toast(QStringLiteral("Corvane"), QStringLiteral("três & quatro"));
    // Two calls, "one" and this one: "two" never reached the service.
    QTRY_COMPARE(m_desktop.service.calls.size(), 2);
    // The escaped ampersand shows that the capabilities of the first service, which had no
    // body-markup, were not kept.
    QCOMPARE(m_desktop.service.calls.last().body, QStringLiteral("três &amp; quatro"));
    QCOMPARE(balloons, (Balloons{{QStringLiteral("Corvane"), QStringLiteral("two")}}));
}

void TestDesktopNotifications::a_service_that_does_not_answer_gives_a_balloon()
{
    m_desktop.service.answers = false;
    QVERIFY(m_desktop.own_name(true));
    Balloons balloons;
    // Waits 200 ms for an answer instead of the default 3000, so the balloon follows soon.
    const std::unique_ptr<TennisTrayIcon> tray = tray_on(m_desktop.bus.address(), balloons, 200);

    // The call returns before the service has even seen the question.
    tray->show_toast(QStringLiteral("Corvane"), QStringLiteral("um"));
    QCOMPARE(m_desktop.service.unanswered, 0);
    QVERIFY(balloons.isEmpty());
    // First the question must have reached the service, and only then is the balloon awaited. This
    // tells a silent service from one that was never asked.
    QTRY_COMPARE(m_desktop.service.unanswered, 1);
    QTRY_COMPARE(balloons, (Balloons{{QStringLiteral("Corvane"), QStringLiteral("um")}}));
}

QTEST_MAIN(TestDesktopNotifications)
#include "test_desktop_notifications.moc"
