// The installer and the installed program, end to end, as a Windows program
// in a wine profile of its own with a display (tools/windows/check-
// installed.sh): installs silently, starts the installed corvane.exe against
// the demo server, looks at it from inside (the probe plugin of
// tests/install), checks what it registered, starts it a second time,
// upgrades it while it runs and uninstalls. The slots run in order, each on what the one before left.
#include "temp_home.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace {

const QString UNINSTALL_KEY = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane");
const QString RUN_KEY = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString IDENTITY_KEY = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\AppUserModelId\\Mervask.Corvane");
constexpr int START_MS = 90000;

QString install_dir()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")) + QStringLiteral("/Programs/Corvane");
}

QString start_menu_shortcut()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"))
        + QStringLiteral("/Microsoft/Windows/Start Menu/Programs/Corvane.lnk");
}

// The user's own profile folder in this throwaway wine profile.
QString user_home()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("USERPROFILE"));
}

QVariant registry_value(const QString &key, const QString &name)
{
    return QSettings(key, QSettings::NativeFormat).value(name);
}

bool registry_has(const QString &key, const QString &name)
{
    return QSettings(key, QSettings::NativeFormat).contains(name);
}

QMap<QString, QString> read_report(const QString &path)
{
    QMap<QString, QString> values;
    for (const QByteArray &line : read_file(path).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

} // namespace

class TestInstalledProgram final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server.setProgram(QStringLiteral(CORVANE_DEMO_SERVER_BINARY));
        m_server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--step-ms"),
                               QStringLiteral("2000")});
        m_server.start();
        QVERIFY2(m_server.waitForStarted(20000), qPrintable(m_server.errorString()));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += m_server.readAllStandardOutput()).contains('\n'), 30000);
        const QByteArray prefix = "listening on http://127.0.0.1:";
        QVERIFY2(out.startsWith(prefix), out.constData());
        m_port = out.mid(prefix.size()).trimmed().toInt();
        QVERIFY(m_port > 0);
        QVERIFY(QDir().mkpath(QStringLiteral(CORVANE_REVIEW_DIR)));
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(10000);
        }
        m_server.kill();
        m_server.waitForFinished(10000);
    }

    void installs_silently_for_the_user_alone()
    {
        QCOMPARE(QProcess::execute(QStringLiteral(CORVANE_INSTALLER), {QStringLiteral("/S")}), 0);
        for (const char *file : {"corvane.exe", "uninstall.exe", "Qt6Core.dll", "libcurl.dll", "platforms/qwindows.dll",
                                 "styles/qwindowsvistastyle.dll", "imageformats/qico.dll", "tls/qschannelbackend.dll",
                                 "assets/seed_players.json", "assets/icons/bell.png"})
            QVERIFY2(QFileInfo::exists(install_dir() + QLatin1Char('/') + QLatin1String(file)), file);
        QVERIFY(QFileInfo::exists(start_menu_shortcut()));
        QCOMPARE(registry_value(UNINSTALL_KEY, QStringLiteral("DisplayName")).toString(), QStringLiteral("Corvane"));
        QVERIFY(registry_value(UNINSTALL_KEY, QStringLiteral("UninstallString")).toString().contains(QStringLiteral("uninstall.exe")));
    }

    void the_installed_program_shows_the_day_and_registers_itself()
    {
        const QString report = QStringLiteral(CORVANE_REVIEW_DIR "/installed.txt");
        QFile::remove(report);
        QProcessEnvironment env = program_environment();
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(CORVANE_PROBE_PLUGIN_PATH));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("corvaneprobe"));
        env.insert(QStringLiteral("CORVANE_PROBE_REPORT"), report);
        env.insert(QStringLiteral("CORVANE_PROBE_PLAYER"), seed_player());
        env.insert(QStringLiteral("CORVANE_PROBE_AUTOSTART"), QStringLiteral("1"));
        env.insert(QStringLiteral("CORVANE_PROBE_SECONDS"), QStringLiteral("120"));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(install_dir() + QStringLiteral("/corvane.exe"), {});
        QVERIFY2(m_app.waitForStarted(START_MS), qPrintable(m_app.errorString()));

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(report), START_MS);
        const QMap<QString, QString> seen = read_report(report);
        QVERIFY2(seen.value(QStringLiteral("cards")).toInt() > 0, qPrintable(read_file(report)));
        QCOMPARE(seen.value(QStringLiteral("header_buttons_without_icon")), QStringLiteral("0"));
        QCOMPARE(seen.value(QStringLiteral("player")), QStringLiteral("found"));
        QCOMPARE(seen.value(QStringLiteral("autostart")), QStringLiteral("on"));
        QVERIFY(demo_state().value(QStringLiteral("atp_requests")).toInt() > 0);

        // The notification identity: the name, and an icon that Windows can read.
        QCOMPARE(registry_value(IDENTITY_KEY, QStringLiteral("DisplayName")).toString(), QStringLiteral("Corvane"));
        const QString icon = QDir::fromNativeSeparators(registry_value(IDENTITY_KEY, QStringLiteral("IconUri")).toString());
        QCOMPARE(QFileInfo(icon).absolutePath(), user_home() + QStringLiteral("/.corvane"));
        QImageReader reader(icon, "ico");
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QVERIFY(image.width() >= 16);

        // The switch wrote the installed program's full path, quoted.
        const QString run = registry_value(RUN_KEY, QStringLiteral("Corvane")).toString();
        const QString expected = QLatin1Char('"') + QDir::toNativeSeparators(install_dir() + QStringLiteral("/corvane.exe"))
            + QLatin1Char('"');
        QVERIFY2(run.compare(expected, Qt::CaseInsensitive) == 0, qPrintable(run + QStringLiteral(" != ") + expected));
    }

    void a_second_start_hands_over_and_ends()
    {
        QProcess second;
        second.setProcessEnvironment(program_environment());
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(install_dir() + QStringLiteral("/corvane.exe"), {});
        QVERIFY(second.waitForStarted(START_MS));
        QVERIFY(second.waitForFinished(START_MS));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(m_app.state(), QProcess::Running);

        // Asked to end, as Windows asks a program, the first one ends well.
        m_app.terminate();
        QVERIFY(m_app.waitForFinished(START_MS));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
    }

    // A silent upgrade while the program runs: the installer has it end
    // (it ends well) before it replaces the program, and installs.
    void a_silent_upgrade_ends_the_running_program()
    {
        const int before = demo_state().value(QStringLiteral("atp_requests")).toInt();
        m_app.setProcessEnvironment(program_environment());
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(install_dir() + QStringLiteral("/corvane.exe"), {});
        QVERIFY2(m_app.waitForStarted(START_MS), qPrintable(m_app.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(demo_state().value(QStringLiteral("atp_requests")).toInt() > before, START_MS);

        QCOMPARE(QProcess::execute(QStringLiteral(CORVANE_INSTALLER), {QStringLiteral("/S")}), 0);
        // It had ended before the installer did; the test's own process
        // learns it at its next turn.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.state(), QProcess::NotRunning, 10000);
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
        QVERIFY(QFileInfo::exists(install_dir() + QStringLiteral("/corvane.exe")));
        QCOMPARE(registry_value(UNINSTALL_KEY, QStringLiteral("DisplayName")).toString(), QStringLiteral("Corvane"));
    }

    void uninstall_removes_the_program_and_keeps_the_profile()
    {
        QCOMPARE(QProcess::execute(install_dir() + QStringLiteral("/uninstall.exe"), {QStringLiteral("/S")}), 0);
        // The uninstaller goes on from a copy of itself in the temporary folder.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(install_dir()), START_MS);
        QVERIFY(!QFileInfo::exists(start_menu_shortcut()));
        QVERIFY(!registry_has(UNINSTALL_KEY, QStringLiteral("DisplayName")));
        QVERIFY(!registry_has(RUN_KEY, QStringLiteral("Corvane")));
        QVERIFY(!registry_has(IDENTITY_KEY, QStringLiteral("DisplayName")));
        // The user's profile stays: the players seen, the identity's icon.
        const QStringList kept = QDir(user_home() + QStringLiteral("/.corvane")).entryList(QDir::Files);
        QVERIFY2(kept.contains(QStringLiteral("known_players.json")), qPrintable(kept.join(u' ')));
        QVERIFY2(kept.contains(QStringLiteral("app_icon.ico")), qPrintable(kept.join(u' ')));
    }

private:
    // The program's own profile (this wine profile's user), the demo server,
    // and Qt's defaults for a real desktop.
    QProcessEnvironment program_environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "QT_PLUGIN_PATH", "QT_QPA_FONTDIR"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("CORVANE_HOME"), QDir::toNativeSeparators(user_home()));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        for (const char *name : {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_365_WEB_ORIGIN",
                                 "CORVANE_FLAGS_BASE"})
            env.insert(QString::fromLatin1(name), base);
        return env;
    }

    QJsonObject demo_state() const
    {
        httplib::Client client("127.0.0.1", m_port);
        const auto answer = client.Get("/demo/state");
        return answer ? QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object() : QJsonObject();
    }

    static QString seed_player()
    {
        // An object of full names and their countries.
        const QStringList names =
            QJsonDocument::fromJson(read_file(install_dir() + QStringLiteral("/assets/seed_players.json"))).object().keys();
        return names.isEmpty() ? QString() : names.first();
    }

    QProcess m_server;
    QProcess m_app;
    int m_port = 0;
};

QTEST_MAIN(TestInstalledProgram)
#include "test_installed_program.moc"
