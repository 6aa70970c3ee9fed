// The real corvane binary against the demo server, the way a user would run
// it: a temporary home with a watchlist and settings, a scripted day played in
// lock-step with the app's refreshes, a restart in the middle of the day, and
// SIGTERM at the end. Checks the files the user keeps.

#include "api/http.h"
#include "core/command_line.h"
#include "core/single_instance.h"
#include "core/store_file.h"
#include "temp_home.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

const QByteArray WATCHLIST = "[\n  \"Iga Swiatek\",\n  \"Jannik Sinner\"\n]";

// A later start on the same home ends within this time of its process start.
constexpr int SECOND_START_MS = 1000;

QByteArray settings_with_games()
{
    return "{\n"
           "  \"notify_in_app\": true,\n"
           "  \"notify_system\": false,\n"
           "  \"theme\": \"dark\",\n"
           "  \"notify_event_started\": true,\n"
           "  \"notify_event_game\": true,\n"
           "  \"notify_event_set\": true,\n"
           "  \"notify_event_ended\": true,\n"
           "  \"notify_event_postponed\": true,\n"
           "  \"notify_event_resumed\": true,\n"
           "  \"notify_event_deuce\": true,\n"
           "  \"notify_event_break_point\": true,\n"
           "  \"auto_hide_mode\": \"off\"\n"
           "}";
}

ordered_json load_json(const QString &path)
{
    const QByteArray bytes = read_file(path);
    return ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

struct Event {
    QString type;
    QString player;
    QString detail;
};

QList<Event> history_events(const TempHome &home)
{
    QList<Event> out;
    const ordered_json doc = load_json(home.store_file(QStringLiteral("notification_history.json")));
    if (!doc.is_array())
        return out;
    for (const auto &e : doc)
        out.append({QString::fromStdString(e.value("event_type", "")), QString::fromStdString(e.value("player_name", "")),
                    QString::fromStdString(e.value("detail", ""))});
    return out;
}

// What a program wrote on a channel, its system's line breaks (CR LF on
// Windows) as LF.
QByteArray lf_text(QByteArray text)
{
    return text.replace("\r\n", "\n");
}

QString describe(const QList<Event> &events)
{
    QStringList lines;
    for (const Event &e : events)
        lines << e.type + QLatin1Char('|') + e.player + QLatin1Char('|') + e.detail;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestEndToEnd final : public QObject
{
    Q_OBJECT

private:
    QString m_base;
    QProcess m_server;
    HttpClient m_http{{}, 5.0};

    ordered_json demo_state()
    {
        const HttpResult r = m_http.get(m_base + QStringLiteral("/demo/state"));
        if (!r.ok())
            return {};
        return ordered_json::parse(r.body.toStdString(), nullptr, false);
    }

    void hold(bool on)
    {
        QVERIFY(m_http.get(m_base + QStringLiteral("/demo/hold"), {{QStringLiteral("on"), on ? QStringLiteral("1") : QStringLiteral("0")}}).ok());
    }

    int atp_requests()
    {
        const ordered_json s = demo_state();
        return s.is_object() ? s.value("atp_requests", -1) : -1;
    }

    void start_app(QProcess &app, const TempHome &home,
                   QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                   const QString &program = QStringLiteral(CORVANE_APP_BINARY), const QStringList &args = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        home.set_in(env);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("CORVANE_TIME_SCALE"), QStringLiteral("60"));
        for (const char *name : {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_365_WEB_ORIGIN",
                                 "CORVANE_FLAGS_BASE"})
            env.insert(QString::fromLatin1(name), m_base);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(channels);
        app.start(program, args);
        QVERIFY2(app.waitForStarted(5000), qPrintable(app.errorString()));
    }

    void stop_app(QProcess &app)
    {
        app.terminate(); // SIGTERM, as a desktop session ends programs (on Windows WM_CLOSE)
        QVERIFY(app.waitForFinished(5000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }

    // Starts the app and waits until it runs its event loop, which its
    // first request to the scoreboard shows.
    void start_running(QProcess &app, const TempHome &home,
                       const QString &program = QStringLiteral(CORVANE_APP_BINARY), const QStringList &args = {})
    {
        const int before = atp_requests();
        start_app(app, home, QProcess::SeparateChannels, program, args);
        QTRY_VERIFY_WITH_TIMEOUT(atp_requests() > before, 30000);
        QCOMPARE(app.state(), QProcess::Running);
    }

    static QByteArray read_stderr(QProcess &app, QByteArray &so_far)
    {
        so_far += lf_text(app.readAllStandardError());
        return so_far;
    }

    // A later start with these arguments, to its end: its exit code, and
    // what it wrote on each channel.
    struct Ended {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };
    Ended run_to_end(const TempHome &home, const QStringList &args, int within_ms = SECOND_START_MS)
    {
        QProcess later;
        start_app(later, home, QProcess::SeparateChannels, QStringLiteral(CORVANE_APP_BINARY), args);
        if (!later.waitForFinished(within_ms)) {
            later.kill();
            later.waitForFinished();
            return {-1, {}, "did not end in time"};
        }
        return {later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1,
                lf_text(later.readAllStandardOutput()), lf_text(later.readAllStandardError())};
    }

    // Waits until the app has asked for the scoreboard `count` more times.
    void wait_for_refreshes(int count)
    {
        const int target = atp_requests() + count;
        QTRY_VERIFY_WITH_TIMEOUT(atp_requests() >= target, 30000);
    }

private slots:
    void initTestCase()
    {
        HttpClient::global_init();
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral(CORVANE_DEMO_SERVER_BINARY),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--lockstep"),
                        QStringLiteral("--today"), QDate::currentDate().toString(Qt::ISODate)});
        QVERIFY(m_server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 5000);
        const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
        QVERIFY2(line.startsWith(QStringLiteral("listening on ")), qPrintable(line));
        m_base = line.mid(13);
    }

    void cleanupTestCase()
    {
        m_http.close();
        m_server.terminate();
        m_server.waitForFinished(3000);
    }

    void a_day_with_a_restart_in_the_middle()
    {
        TempHome home;
        home.write_store_file(QStringLiteral("watchlist.json"), WATCHLIST);
        home.write_store_file(QStringLiteral("settings.json"), settings_with_games());

        // First run: until both watched matches are well under way.
        QProcess app;
        start_app(app, home);
        QTRY_VERIFY_WITH_TIMEOUT(demo_state().value("step", 0) >= 6, 60000);
        hold(true);
        // The user opens the window (a second start does what the tray's
        // "Abrir" does): its cards show the players' flags.
        QProcess opener;
        start_app(opener, home);
        QVERIFY(opener.waitForFinished(SECOND_START_MS));
        wait_for_refreshes(1);
        stop_app(app);

        const QList<Event> first = history_events(home);
        const QString first_text = describe(first);
        QVERIFY2(first_text.contains(QStringLiteral("started|Jannik Sinner|Brisbane International")),
                 qPrintable(first_text));
        QVERIFY2(first_text.contains(QStringLiteral("started|Iga Swiatek|Brisbane International")),
                 qPrintable(first_text));
        const ordered_json started_file = load_json(home.store_file(QStringLiteral("notified_started.json")));
        QVERIFY(started_file.is_object());
        QVERIFY(started_file.contains("401901"));
        QVERIFY(started_file.contains("401902"));

        // Second run on the same home while the matches are still live: no
        // second "started".
        QProcess again;
        start_app(again, home);
        wait_for_refreshes(2);
        QCOMPARE(describe(history_events(home)), describe(first));
        hold(false);
        QTRY_VERIFY_WITH_TIMEOUT(demo_state().value("done", false), 120000);
        wait_for_refreshes(2);
        stop_app(again);

        // The last ten events of the day, newest first. The live service lists
        // Swiatek's match with its sides reversed; the app shows it the
        // scoreboard's way round.
        const QStringList expected{
            QStringLiteral("ended|Iga Swiatek|3–6 6–3 6–2"),
            QStringLiteral("set|Iga Swiatek|Set 3: 6–2"),
            QStringLiteral("game|Iga Swiatek|home:5–2"),
            QStringLiteral("game|Iga Swiatek|home:4–2"),
            QStringLiteral("game|Iga Swiatek|home:3–2"),
            QStringLiteral("deuce|Iga Swiatek|3–6 6–3"),
            QStringLiteral("ended|Jannik Sinner|6–4 7–6"),
            QStringLiteral("set|Jannik Sinner|Set 2: 7–6"),
            QStringLiteral("game|Iga Swiatek|away:2–2"),
            QStringLiteral("game|Iga Swiatek|home:2–1"),
        };
        QCOMPARE(describe(history_events(home)), expected.join(QLatin1Char('\n')));

        // Both watched matches ended while the engine watched them: forgotten.
        QCOMPARE(read_file(home.store_file(QStringLiteral("notified_started.json"))), QByteArray("{}"));

        // What the user set is untouched; the known players grew with the day.
        QCOMPARE(home.read_store_file(QStringLiteral("watchlist.json")), WATCHLIST);
        QCOMPARE(home.read_store_file(QStringLiteral("settings.json")), settings_with_games());
        const ordered_json known = load_json(home.store_file(QStringLiteral("known_players.json")));
        QVERIFY(known.is_object());
        for (const char *name : {"Felix Auger-Aliassime", "Harri Heliovaara", "Erin Routliffe", "Mirra Andreeva"})
            QVERIFY2(known.contains(name), name);

        // Flags that answered 200 are cached as they came; the 404 code left
        // nothing behind.
        const QDir flags(home.path() + QStringLiteral("/AppData/Corvane/flags"));
        const QStringList files = flags.entryList(QDir::Files);
        for (const char *code : {"ita.png", "pol.png"})
            QVERIFY2(files.contains(QLatin1String(code)), qPrintable(files.join(QLatin1Char(' '))));
        QVERIFY(!files.contains(QStringLiteral("nzl.png")));
        for (const QString &file : files) {
            const QByteArray png = read_file(flags.filePath(file));
            QVERIFY2(png.startsWith("\x89PNG"), qPrintable(file));
        }
    }

    // Started twice on one home, the app runs once: the later start has the
    // running one show its window and ends with 0 at once. A start after the
    // running one was killed takes over the lock it left.
    void a_second_start_shows_the_running_window_and_ends()
    {
        TempHome home;
        QByteArray running_err;
        QProcess running;
        start_running(running, home);

        QProcess second;
        start_app(second, home, QProcess::SeparateChannels);
        QVERIFY2(second.waitForFinished(SECOND_START_MS), "the second start did not end at once");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains("corvane: already running; its window was shown"),
                 "the running instance did not confirm");
        QCOMPARE(running.state(), QProcess::Running);
        QTRY_VERIFY(read_stderr(running, running_err).contains("corvane: window shown for another start (expanded)"));

        // Killed: the lock file stays behind, and the next start takes it.
        running.kill();
        QVERIFY(running.waitForFinished(5000));
        QVERIFY(QFileInfo::exists(home.store_file(QStringLiteral("instance.lock"))));
        QProcess next;
        start_running(next, home);
        QByteArray next_err;
        QProcess third;
        start_app(third, home, QProcess::SeparateChannels);
        QVERIFY2(third.waitForFinished(SECOND_START_MS), "a start after the takeover did not end at once");
        QCOMPARE(third.exitCode(), 0);
        QTRY_VERIFY(read_stderr(next, next_err).contains("corvane: window shown for another start (expanded)"));
        stop_app(next);
        QVERIFY(!QFileInfo::exists(home.store_file(QStringLiteral("instance.lock"))));
    }

    // corvane --mute and --unmute while one runs: the running one applies
    // the request and keeps it in its settings, the later start prints the
    // new state and ends with 0. A malformed line ends with 2 and the usage,
    // --help with the usage, neither reaching the running one.
    void the_command_line_mutes_the_running_instance()
    {
        TempHome home;
        QProcess running;
        start_running(running, home);
        QByteArray running_err;
        const auto stored_until = [&home] {
            const ordered_json settings = load_json(home.store_file(QStringLiteral("settings.json")));
            if (!settings.is_object() || !settings.contains("muted_until") || !settings["muted_until"].is_string())
                return QDateTime();
            return QDateTime::fromString(QString::fromStdString(settings["muted_until"].get<std::string>()), Qt::ISODate);
        };
        const auto said = [](const QDateTime &until) {
            return mute_state_line(until, QDateTime::currentDateTime()).toUtf8() + '\n';
        };

        // An hour, to the next whole minute.
        const QDateTime before = QDateTime::currentDateTime();
        const Ended muted = run_to_end(home, {QStringLiteral("--mute"), QStringLiteral("60")});
        QCOMPARE(muted.code, 0);
        const QDateTime hour = stored_until();
        QVERIFY2(hour >= before.addSecs(3600) && hour <= QDateTime::currentDateTime().addSecs(3660),
                 qPrintable(hour.toString(Qt::ISODate)));
        QCOMPARE(hour.time().second(), 0);
        QCOMPARE(muted.out, said(hour));
        QTRY_VERIFY(read_stderr(running, running_err).contains(said(hour).trimmed() + " (asked by another start)"));

        // Longer, until tomorrow morning.
        const Ended extended = run_to_end(home, {QStringLiteral("--mute=tomorrow")});
        QCOMPARE(extended.code, 0);
        const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(8, 0));
        QCOMPARE(stored_until(), tomorrow);
        QCOMPARE(extended.out, said(tomorrow));

        // Shorter again, and lifted.
        const Ended shortened = run_to_end(home, {QStringLiteral("--mute"), QStringLiteral("5")});
        QCOMPARE(shortened.code, 0);
        QVERIFY(stored_until() < before.addSecs(7 * 60));
        const Ended lifted = run_to_end(home, {QStringLiteral("--unmute")});
        QCOMPARE(lifted.code, 0);
        QCOMPARE(lifted.out, QByteArray("corvane: not silenced\n"));
        QVERIFY(!stored_until().isValid());
        QTRY_VERIFY(read_stderr(running, running_err).contains("corvane: not silenced (asked by another start)"));

        for (const QStringList &args : {QStringList{QStringLiteral("--mute")},
                                        QStringList{QStringLiteral("--mute"), QStringLiteral("0")},
                                        QStringList{QStringLiteral("--mute"), QStringLiteral("an hour")},
                                        QStringList{QStringLiteral("--unmute"), QStringLiteral("--mute=5")}}) {
            const Ended malformed = run_to_end(home, args);
            QCOMPARE(malformed.code, 2);
            QCOMPARE(malformed.err, QByteArray(USAGE));
            QCOMPARE(malformed.out, QByteArray());
        }
        const Ended help = run_to_end(home, {QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QCOMPARE(help.out, QByteArray(HELP));
        QCOMPARE(help.err, QByteArray());

        QVERIFY(!stored_until().isValid());
        QVERIFY(!read_stderr(running, running_err).contains("window shown"));
        stop_app(running);
    }

    // corvane --quit, as the installer runs it before it replaces the
    // program: the running one ends with 0 and the later start, once it
    // has, with 0 too. With none running, it says so and starts nothing.
    void a_quit_request_ends_the_running_instance()
    {
        TempHome home;
        const QString lock = home.store_file(QStringLiteral("instance.lock"));
        QProcess running;
        start_running(running, home);
        const Ended quit = run_to_end(home, {QStringLiteral("--quit")}, SingleInstance::QUIT_TIMEOUT_MS + 5000);
        QCOMPARE(quit.code, 0);
        QVERIFY2(quit.err.contains("corvane: the running instance has ended\n"), quit.err.constData());
        QVERIFY(running.waitForFinished(5000));
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QVERIFY(lf_text(running.readAllStandardError()).contains("corvane: ending for another start\n"));
        QVERIFY(!QFileInfo::exists(lock));

        const Ended none = run_to_end(home, {QStringLiteral("--quit")});
        QCOMPARE(none.code, 0);
        QVERIFY2(none.err.contains("corvane: not running\n"), none.err.constData());
        QVERIFY(!QFileInfo::exists(lock));
    }

    // With none running, a start with a mute request is the running
    // instance, muted from the start, and a later start reaches it.
    void a_start_with_a_mute_request_runs_muted()
    {
        TempHome home;
        QProcess running;
        const QDateTime before = QDateTime::currentDateTime();
        start_running(running, home, QStringLiteral(CORVANE_APP_BINARY), {QStringLiteral("--mute"), QStringLiteral("45")});
        const QByteArray out = lf_text(running.readAllStandardOutput());
        QVERIFY2(out.startsWith("corvane: silenced until ") && out.count('\n') == 1, out.constData());
        const ordered_json settings = load_json(home.store_file(QStringLiteral("settings.json")));
        QVERIFY(settings.is_object() && settings.contains("muted_until"));
        const QDateTime until = QDateTime::fromString(QString::fromStdString(settings["muted_until"].get<std::string>()), Qt::ISODate);
        QVERIFY(until >= before.addSecs(45 * 60) && until <= QDateTime::currentDateTime().addSecs(46 * 60));

        const Ended lifted = run_to_end(home, {QStringLiteral("--unmute")});
        QCOMPARE(lifted.code, 0);
        QCOMPARE(lifted.out, QByteArray("corvane: not silenced\n"));
        stop_app(running);
    }

    // A lock left by another machine (a restored or shared home folder)
    // names a process that cannot be checked from here. While it may still
    // be held (on Windows while a process holds the file open, as that
    // machine's instance would; elsewhere until it has gone untouched for a
    // day), a start gets no answer and says which file keeps it out; then a
    // start takes it over and runs.
    void a_lock_left_by_another_machine()
    {
        TempHome home;
        home.write_store_file(QStringLiteral("instance.lock"), "4242\ncorvane\nanother-machine\n");
        {
            QFile holder(home.store_file(QStringLiteral("instance.lock")));
            QVERIFY(holder.open(QIODevice::ReadOnly));
            const Ended kept_out = run_to_end(home, {}, SingleInstance::ANSWER_TIMEOUT_MS + 10000);
            QCOMPARE(kept_out.code, 0);
            const QByteArray advice = "corvane: already running; it did not answer; if no Corvane runs on this profile, remove "
                + QFile::encodeName(QDir::toNativeSeparators(home.store_file(QStringLiteral("instance.lock"))))
                + ", held by process 4242 on another-machine\n";
            QVERIFY2(kept_out.err.contains(advice), kept_out.err.constData());
        }

        {
            QFile lock(home.store_file(QStringLiteral("instance.lock")));
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        }
        QProcess running;
        start_running(running, home);
        QCOMPARE(read_file(home.store_file(QStringLiteral("instance.lock"))).split('\n').first(),
                 QByteArray::number(running.processId()));
        stop_app(running);
    }

    // A copy of the program without the socket's module beside it (a
    // broken install): it runs alone and says so, and a later start still
    // ends at its lock.
    void without_the_socket_module_the_app_runs_unreachable()
    {
#ifndef Q_OS_LINUX
        QSKIP("the socket is a module of its own on Linux alone");
#endif
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("corvane"));
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_APP_BINARY), copy));
        TempHome home;
        QProcess running;
        start_running(running, home, copy);
        QByteArray running_err;
        QTRY_VERIFY(read_stderr(running, running_err).contains("corvane: later starts cannot reach this one: no "));

        QProcess second;
        start_app(second, home, QProcess::SeparateChannels, copy);
        QVERIFY2(second.waitForFinished(10000), "the second start did not end");
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("corvane: already running; it did not answer"));
        QCOMPARE(running.state(), QProcess::Running);
        stop_app(running);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_e2e.moc"
