#include "core/single_instance.h"

#include "stderr_capture.h"
#include "temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

QString profile(const TempHome &home)
{
    return home.store_dir();
}

QString lock_file(const TempHome &home)
{
    return home.store_file(QStringLiteral("instance.lock"));
}

// Runs ask_to_show on a thread of its own, as a later start would in its
// own process, while the test's event loop serves the running instance.
class Asker final
{
public:
    explicit Asker(const SingleInstance &later, int timeout_ms = 5000)
        : m_thread(QThread::create([this, &later, timeout_ms] { m_shown = later.ask_to_show(timeout_ms); }))
    {
        m_thread->start();
    }
    ~Asker() { m_thread->wait(); }
    Q_DISABLE_COPY_MOVE(Asker)

    bool finished() const { return m_thread->isFinished(); }
    bool shown() const { return m_shown; }

private:
    std::atomic<bool> m_shown{false};
    std::unique_ptr<QThread> m_thread;
};

// The same for a mute request.
class MuteAsker final
{
public:
    MuteAsker(const SingleInstance &later, const MuteRequest &request)
        : m_thread(QThread::create([this, &later, request] { m_until = later.ask_to_mute(request, 5000); }))
    {
        m_thread->start();
    }
    ~MuteAsker() { m_thread->wait(); }
    Q_DISABLE_COPY_MOVE(MuteAsker)

    bool finished() const { return m_thread->isFinished(); }
    // Read once finished.
    std::optional<QDateTime> until() const { return m_until; }

private:
    std::optional<QDateTime> m_until;
    std::unique_ptr<QThread> m_thread;
};

// What another machine's instance writes in its lock file.
const QByteArray FOREIGN_LOCK = "4242\ncorvane\nanother-machine\n";

// A lock file that says this, this old.
void write_lock_file(const TempHome &home, const QByteArray &content, qint64 age_s)
{
    home.write_store_file(QStringLiteral("instance.lock"), content);
    QFile file(lock_file(home));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age_s), QFileDevice::FileModificationTime));
}

#ifdef Q_OS_UNIX
// A later start on the folder reaches the running instance: it asks, and
// the instance shows its window, once.
bool a_later_start_reaches(SingleInstance &running, const QString &folder)
{
    QSignalSpy requests(&running, &SingleInstance::show_requested);
    const SingleInstance later(folder);
    const Asker asker(later);
    return QTest::qWaitFor([&asker] { return asker.finished(); }, 10000) && asker.shown() && requests.count() == 1;
}

// Takes every file descriptor the process may still open (under a limit
// lowered for the purpose), and gives them back at the end.
class AllDescriptorsTaken final
{
public:
    AllDescriptorsTaken()
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            return;
        const int next = ::open("/dev/null", O_RDONLY);
        if (next < 0)
            return;
        ::close(next);
        rlimit low = m_saved;
        low.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, rlim_t(next) + 32);
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            return;
        m_lowered = true;
        for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY))
            m_taken.push_back(fd);
        m_all_taken = errno == EMFILE;
    }
    ~AllDescriptorsTaken()
    {
        for (const int fd : m_taken)
            ::close(fd);
        if (m_lowered)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    Q_DISABLE_COPY_MOVE(AllDescriptorsTaken)

    bool ok() const { return m_all_taken; }

private:
    rlimit m_saved = {};
    bool m_lowered = false;
    bool m_all_taken = false;
    std::vector<int> m_taken;
};

// The other end closed the connected socket.
bool hung_up(int fd)
{
    pollfd waiting = {fd, POLLIN, 0};
    if (::poll(&waiting, 1, 0) != 1)
        return false;
    char byte = 0;
    return (waiting.revents & (POLLHUP | POLLERR)) != 0 || ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// In a forked child: goes on as the user nobody (or ends with 2) and gives
// the socket address of the path.
sockaddr_un as_nobody_at(const QByteArray &path)
{
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(2);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min(std::size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}
#endif

} // namespace

Q_DECLARE_METATYPE(MuteRequest)

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private slots:
    void the_first_start_holds_the_profile_until_it_ends()
    {
        TempHome home;
        auto first = std::make_unique<SingleInstance>(profile(home));
        QCOMPARE(first->claim(), SingleInstance::Claim::First);
        QVERIFY(QFileInfo::exists(lock_file(home)));
        {
            SingleInstance later(profile(home));
            QCOMPARE(later.claim(), SingleInstance::Claim::AlreadyRunning);
        }
        // Another profile is another user's (or another test's): no conflict.
        TempHome other;
        SingleInstance elsewhere(profile(other));
        QCOMPARE(elsewhere.claim(), SingleInstance::Claim::First);

        first.reset();
        QVERIFY(!QFileInfo::exists(lock_file(home)));
        SingleInstance next(profile(home));
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
    }

    void a_later_start_has_the_running_one_show_its_window_data()
    {
        QTest::addColumn<int>("busy_ms");
        QTest::newRow("idle") << 0;
        // The running instance answers from its event loop; a moment of
        // work there (its start-up on a loaded machine) must not make the
        // later start give up and leave the window unshown.
        QTest::newRow("its event loop held for 1.5 s") << 1500;
    }

    void a_later_start_has_the_running_one_show_its_window()
    {
        QFETCH(int, busy_ms);
        TempHome home;
        SingleInstance running(profile(home));
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy requests(&running, &SingleInstance::show_requested);
        SingleInstance later(profile(home));
        QCOMPARE(later.claim(), SingleInstance::Claim::AlreadyRunning);
        for (int round = 1; round <= 2; ++round) {
            const Asker asker(later, SingleInstance::ANSWER_TIMEOUT_MS);
            QThread::msleep(busy_ms);
            QTRY_VERIFY_WITH_TIMEOUT(asker.finished(), SingleInstance::ANSWER_TIMEOUT_MS + 1000);
            QVERIFY(asker.shown());
            QCOMPARE(requests.count(), round);
        }
    }

    void a_later_start_waits_for_a_socket_opened_after_the_lock()
    {
        // Start-up takes the lock at once and listens after its first frame.
        TempHome home;
        SingleInstance running(profile(home));
        QCOMPARE(running.claim(SingleInstance::Listening::Later), SingleInstance::Claim::First);
        QVERIFY(!QFileInfo::exists(instance_socket_name(profile(home))));
        QSignalSpy requests(&running, &SingleInstance::show_requested);
        SingleInstance later(profile(home));
        QCOMPARE(later.claim(), SingleInstance::Claim::AlreadyRunning);
        // The socket cannot be listened on without the lock.
        later.listen();
        QVERIFY(!QFileInfo::exists(instance_socket_name(profile(home))));

        const Asker asker(later);
        running.listen();
        running.listen(); // again: the same socket
        QTRY_VERIFY(asker.finished());
        QVERIFY(asker.shown());
        QCOMPARE(requests.count(), 1);
    }

    void nothing_answers_without_a_running_instance()
    {
        TempHome home;
        QVERIFY(QDir().mkpath(profile(home)));
        const SingleInstance later(profile(home));
        // Nobody listens: the retries end at the time-out.
        QVERIFY(!later.ask_to_show(100));
    }

    void what_is_not_a_request_shows_nothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("another word") << QByteArray("open\n");
        QTest::newRow("the word inside a longer line") << QByteArray("show me\n");
        QTest::newRow("a long line without end") << QByteArray(100000, 's');
        QTest::newRow("a mute without length") << QByteArray("mute\n");
        QTest::newRow("a mute of no minutes") << QByteArray("mute 0\n");
        QTest::newRow("a mute longer than a week") << QByteArray("mute 10081\n");
        QTest::newRow("a mute of words") << QByteArray("mute sixty\n");
        QTest::newRow("an unmute with more") << QByteArray("unmute now\n");
    }

    void what_is_not_a_request_shows_nothing()
    {
        QFETCH(QByteArray, bytes);
        TempHome home;
        SingleInstance running(profile(home));
        int mutes = 0;
        running.set_mute_handler([&mutes](const MuteRequest &) {
            ++mutes;
            return QDateTime();
        });
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy requests(&running, &SingleInstance::show_requested);
        QLocalSocket socket;
        socket.connectToServer(instance_socket_name(profile(home)));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        // The instance hangs up without an answer.
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(socket.readAll(), QByteArray());
        QCOMPARE(requests.count(), 0);
        QCOMPARE(mutes, 0);
    }

    void a_later_start_passes_a_mute_request_on_data()
    {
        QTest::addColumn<MuteRequest>("request");
        // What the running instance's mute says after it, and what the
        // later start reads of it (the same moment).
        QTest::addColumn<QDateTime>("until");
        const QDateTime sao_paulo(QDate(2027, 1, 3), QTime(14, 30), Qt::OffsetFromUTC, -3 * 3600);
        QTest::newRow("for an hour") << MuteRequest{MuteRequest::Kind::For, 60} << sao_paulo;
        QTest::newRow("for a week") << MuteRequest{MuteRequest::Kind::For, MAX_MUTE_MINUTES} << sao_paulo.addDays(7);
        QTest::newRow("until tomorrow") << MuteRequest{MuteRequest::Kind::UntilTomorrow, 0}
                                        << QDateTime(QDate(2027, 1, 4), QTime(8, 0));
        QTest::newRow("off") << MuteRequest{MuteRequest::Kind::Off, 0} << QDateTime();
    }

    void a_later_start_passes_a_mute_request_on()
    {
        QFETCH(MuteRequest, request);
        QFETCH(QDateTime, until);
        TempHome home;
        SingleInstance running(profile(home));
        QList<MuteRequest> asked;
        running.set_mute_handler([&](const MuteRequest &r) {
            asked.append(r);
            return until;
        });
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy shows(&running, &SingleInstance::show_requested);
        const SingleInstance later(profile(home));
        const MuteAsker asker(later, request);
        QTRY_VERIFY(asker.finished());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, request.kind);
        QCOMPARE(asked.first().minutes, request.minutes);
        QVERIFY(asker.until().has_value());
        QCOMPARE(asker.until()->isValid(), until.isValid());
        if (until.isValid()) {
            QCOMPARE(*asker.until(), until);
            QCOMPARE(asker.until()->timeSpec(), Qt::LocalTime);
        }
        QCOMPARE(shows.count(), 0);
    }

    // A later start with --quit: the running instance is asked to end, and
    // the later start waits until it has let go of the lock, which it then
    // holds. One that does not end keeps it waiting until the time-out.
    void a_later_start_waits_for_the_running_one_to_end_data()
    {
        QTest::addColumn<bool>("ends");
        QTest::newRow("it ends") << true;
        QTest::newRow("it goes on") << false;
    }

    void a_later_start_waits_for_the_running_one_to_end()
    {
        QFETCH(bool, ends);
        TempHome home;
        auto running = std::make_unique<SingleInstance>(profile(home));
        QCOMPARE(running->claim(), SingleInstance::Claim::First);
        int asked = 0;
        connect(running.get(), &SingleInstance::quit_requested, this, [&] {
            ++asked;
            if (ends)
                QTimer::singleShot(0, this, [&running] { running.reset(); });
        });
        SingleInstance later(profile(home));
        QCOMPARE(later.claim(), SingleInstance::Claim::AlreadyRunning);
        std::atomic<bool> quit{false};
        const std::unique_ptr<QThread> thread(QThread::create([&] { quit = later.ask_to_quit(ends ? 10000 : 500); }));
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 15000);
        QCOMPARE(asked, 1);
        QCOMPARE(quit.load(), ends);
        QCOMPARE(running == nullptr, ends);
        if (ends)
            QCOMPARE(read_file(lock_file(home)).split('\n').first(), QByteArray::number(QCoreApplication::applicationPid()));
    }

    // An instance without a mute (one built before there was any) hangs up.
    void a_mute_request_without_a_mute_gets_no_answer()
    {
        TempHome home;
        SingleInstance running(profile(home));
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        const SingleInstance later(profile(home));
        const MuteAsker asker(later, {MuteRequest::Kind::For, 60});
        QTRY_VERIFY(asker.finished());
        QVERIFY(!asker.until().has_value());
    }

    void a_silent_connection_is_dropped()
    {
        TempHome home;
        SingleInstance running(profile(home));
        running.set_request_timeout_ms(50);
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QLocalSocket socket;
        socket.connectToServer(instance_socket_name(profile(home)));
        QVERIFY(socket.waitForConnected(5000));
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    }

#ifdef Q_OS_UNIX
    void the_lock_of_a_process_that_died_is_taken_over()
    {
        TempHome home;
        QVERIFY(QDir().mkpath(profile(home)));
        // A child takes the lock and dies without a word, as a killed
        // instance does.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            QLockFile lock(lock_file(home));
            ::_exit(lock.tryLock(0) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFileInfo::exists(lock_file(home)));

        SingleInstance next(profile(home));
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
        const SingleInstance later(profile(home));
        const Asker asker(later);
        QTRY_VERIFY(asker.finished());
        QVERIFY(asker.shown());
    }
#endif

#ifndef Q_OS_WIN
    // Where a lock file can be deleted while it is held, what it says and
    // how old it is tell whether it is. A lock file cut short names no
    // process to check: once it is older than a start takes to write one,
    // it no longer keeps starts out.
    void an_unreadable_lock_file_is_taken_over_once_it_is_old_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("age_ms");
        QTest::addColumn<SingleInstance::Claim>("claim");
        const int old = SingleInstance::UNREADABLE_LOCK_AGE_MS * 4;
        QTest::newRow("empty, old") << QByteArray() << old << SingleInstance::Claim::First;
        QTest::newRow("garbage, old") << QByteArray("\xFF\xFE not a lock\n") << old << SingleInstance::Claim::First;
        QTest::newRow("empty, just made") << QByteArray() << 0 << SingleInstance::Claim::AlreadyRunning;
    }

    void an_unreadable_lock_file_is_taken_over_once_it_is_old()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, age_ms);
        QFETCH(SingleInstance::Claim, claim);
        TempHome home;
        home.write_store_file(QStringLiteral("instance.lock"), content);
        QFile file(lock_file(home));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addMSecs(-age_ms), QFileDevice::FileModificationTime));
        file.close();
        SingleInstance next(profile(home));
        QCOMPARE(next.claim(), claim);
    }
#endif

    void a_profile_folder_that_cannot_be_made_runs_unguarded()
    {
        TempHome home;
        QFile blocker(profile(home));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SingleInstance instance(profile(home));
        QCOMPARE(instance.claim(), SingleInstance::Claim::Unguarded);
    }

#ifndef Q_OS_WIN
    // A lock made on another machine (a restored or shared home folder)
    // names a process that cannot be checked from here. Fresh, it may be a
    // live instance there; untouched for a day and with no instance that
    // takes a connection, it keeps no start out any longer.
    void a_lock_of_another_machine_data()
    {
        QTest::addColumn<qint64>("age_s");
        QTest::addColumn<bool>("an_instance_answers");
        QTest::addColumn<SingleInstance::Claim>("claim");
        const qint64 day = SingleInstance::ABANDONED_LOCK_AGE_S;
        QTest::newRow("fresh, nothing answers") << qint64(60) << false << SingleInstance::Claim::AlreadyRunning;
        QTest::newRow("untouched for almost a day") << day - 600 << false << SingleInstance::Claim::AlreadyRunning;
        QTest::newRow("untouched for a day, nothing answers") << day + 60 << false << SingleInstance::Claim::First;
        QTest::newRow("untouched for a month, nothing answers") << 30 * day << false << SingleInstance::Claim::First;
        QTest::newRow("untouched for a day, an instance answers") << day + 60 << true
                                                                  << SingleInstance::Claim::AlreadyRunning;
    }

    void a_lock_of_another_machine()
    {
        QFETCH(qint64, age_s);
        QFETCH(bool, an_instance_answers);
        QFETCH(SingleInstance::Claim, claim);
        TempHome home;
        write_lock_file(home, FOREIGN_LOCK, age_s);
        QLocalServer someone;
        if (an_instance_answers)
            QVERIFY(someone.listen(instance_socket_name(profile(home))));

        SingleInstance next(profile(home));
        QCOMPARE(next.claim(), claim);
        if (claim == SingleInstance::Claim::First) {
            QCOMPARE(read_file(lock_file(home)).split('\n').first(), QByteArray::number(QCoreApplication::applicationPid()));
            return;
        }
        // What a start that got no answer tells: the file, and who holds it.
        const QString advice = next.lock_advice();
        QVERIFY2(advice.contains(QDir::toNativeSeparators(lock_file(home))), qPrintable(advice));
        QVERIFY2(advice.contains(QStringLiteral("process 4242 on another-machine")), qPrintable(advice));
    }
#else
    // Windows keeps a file that a process holds open from being deleted,
    // and the running instance holds its lock file open: a lock file that
    // no process holds is taken over at once, whatever it names and however
    // old it is, and one that a process holds (here the test) never is.
    void a_lock_file_is_taken_over_when_no_process_holds_it_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("age_s");
        QTest::addColumn<bool>("held");
        QTest::addColumn<SingleInstance::Claim>("claim");
        const QByteArray foreign = FOREIGN_LOCK;
        // A live process of this machine, as when a crashed instance's
        // process id went to another program.
        const QByteArray live = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
            + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
        const qint64 month = 30 * 24 * 60 * 60;
        QTest::newRow("another machine's, fresh") << foreign << qint64(60) << false << SingleInstance::Claim::First;
        QTest::newRow("another machine's, a month old") << foreign << month << false << SingleInstance::Claim::First;
        QTest::newRow("a live process's") << live << qint64(60) << false << SingleInstance::Claim::First;
        QTest::newRow("cut short, just made") << QByteArray() << qint64(0) << false << SingleInstance::Claim::First;
        QTest::newRow("another machine's, fresh, held") << foreign << qint64(60) << true
                                                        << SingleInstance::Claim::AlreadyRunning;
        QTest::newRow("another machine's, a month old, held") << foreign << month << true
                                                              << SingleInstance::Claim::AlreadyRunning;
        QTest::newRow("cut short, old, held") << QByteArray() << month << true << SingleInstance::Claim::AlreadyRunning;
    }

    void a_lock_file_is_taken_over_when_no_process_holds_it()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, age_s);
        QFETCH(bool, held);
        QFETCH(SingleInstance::Claim, claim);
        TempHome home;
        write_lock_file(home, content, age_s);
        QFile holder(lock_file(home));
        if (held)
            QVERIFY(holder.open(QIODevice::ReadOnly));

        SingleInstance next(profile(home));
        QCOMPARE(next.claim(), claim);
        if (claim == SingleInstance::Claim::First)
            QCOMPARE(read_file(lock_file(home)).split('\n').first(), QByteArray::number(QCoreApplication::applicationPid()));
        else
            QCOMPARE(read_file(lock_file(home)), content);
    }
#endif

#ifdef Q_OS_UNIX
    // The running instance touches its lock file now and then, so that it
    // never looks abandoned, however long it runs: here one that nobody can
    // reach (it does not listen). On Windows the lock's own handle keeps
    // others from touching or removing it while it is held.
    void a_running_instance_keeps_its_lock_fresh()
    {
        TempHome home;
        SingleInstance running(profile(home));
        running.set_lock_refresh_ms(10);
        QCOMPARE(running.claim(SingleInstance::Listening::Later), SingleInstance::Claim::First);
        {
            QFile file(lock_file(home));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        }
        QTRY_VERIFY(QFileInfo(lock_file(home)).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
        SingleInstance later(profile(home));
        QCOMPARE(later.claim(), SingleInstance::Claim::AlreadyRunning);
    }

    void the_socket_is_named_for_the_profile_and_its_user()
    {
        TempHome home;
        const QString in_folder = instance_socket_name(profile(home));
        QCOMPARE(in_folder, profile(home) + QStringLiteral("/instance.sock"));

        // A folder too deep for a socket address: a name in the temporary
        // folder with the user id and a hash of the folder's path.
        const QString deep = home.path() + QLatin1Char('/') + QString(120, QLatin1Char('d')) + QStringLiteral("/.corvane");
        const QString deep_name = instance_socket_name(deep);
        QVERIFY2(deep_name.startsWith(QDir::tempPath() + QStringLiteral("/corvane-%1-").arg(::geteuid())),
                 qPrintable(deep_name));
        QVERIFY(QFile::encodeName(deep_name).size() < 100);
        QVERIFY(instance_socket_name(deep + QLatin1Char('x')) != deep_name);
        QCOMPARE(instance_socket_name(deep + QStringLiteral("/")), deep_name);

        // It works as well as the one in the folder.
        QVERIFY(QDir().mkpath(deep));
        SingleInstance running(deep);
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy requests(&running, &SingleInstance::show_requested);
        const SingleInstance later(deep);
        const Asker asker(later);
        QTRY_VERIFY(asker.finished());
        QVERIFY(asker.shown());
        QCOMPARE(requests.count(), 1);
    }

    // Something that is not a socket in the socket's place (and, in the
    // temporary folder, another user's file): listening fails, the
    // instance says why, and listens once the place is free again.
    void a_socket_that_cannot_listen_says_why_data()
    {
        QTest::addColumn<bool>("in_the_temporary_folder");
        QTest::newRow("in the profile folder") << false;
        QTest::newRow("in the temporary folder") << true;
    }

    void a_socket_that_cannot_listen_says_why()
    {
        QFETCH(bool, in_the_temporary_folder);
        TempHome home;
        const QString folder = in_the_temporary_folder
            ? home.path() + QLatin1Char('/') + QString(120, QLatin1Char('d')) + QStringLiteral("/.corvane")
            : profile(home);
        const QString name = instance_socket_name(folder);
        QCOMPARE(name != folder + QStringLiteral("/instance.sock"), in_the_temporary_folder);
        QVERIFY(QDir().mkpath(name));
        StderrCapture err;
        SingleInstance running(folder);
        running.set_listen_check_ms(10);
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        const QByteArray expected = "corvane: later starts cannot reach this one: cannot listen on " + QFile::encodeName(name) + ": ";
        QVERIFY2(err.text().startsWith(expected), err.text().constData());
        QCOMPARE(err.text().count('\n'), 1);

        // Said once, however often it is tried again.
        QVERIFY(QDir(name).removeRecursively());
        QTRY_VERIFY(err.text().contains("corvane: later starts can reach this one again\n"));
        QCOMPARE(err.text().count('\n'), 2);
        QVERIFY(a_later_start_reaches(running, folder));
    }

    // Qt's local server closes for good when it cannot take a connection:
    // with every file descriptor of the process in use, one more start that
    // connects closes it. Once descriptors are free again, it listens again.
    void the_socket_listens_again_after_running_out_of_descriptors()
    {
        TempHome home;
        StderrCapture err;
        SingleInstance running(profile(home));
        running.set_listen_check_ms(10);
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        const QByteArray path = QFile::encodeName(instance_socket_name(profile(home)));

        // A socket made beforehand needs no descriptor to connect.
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(client >= 0);
        {
            const AllDescriptorsTaken taken;
            QVERIFY(taken.ok());
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), std::min(std::size_t(path.size()), sizeof address.sun_path - 1));
            QCOMPARE(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            // The server cannot take it, closes, and the connection with it.
            QTRY_VERIFY(hung_up(client));
        }
        ::close(client);
        QTRY_VERIFY(err.text().contains("corvane: later starts cannot reach this one: the socket stopped listening"));

        QTRY_VERIFY(err.text().contains("corvane: later starts can reach this one again\n"));
        QVERIFY(a_later_start_reaches(running, profile(home)));
    }

    void other_users_cannot_reach_the_socket()
    {
        TempHome home;
        SingleInstance running(profile(home));
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        const QFileInfo socket(instance_socket_name(profile(home)));
        QVERIFY(socket.exists());
        QCOMPARE(socket.ownerId(), uint(::geteuid()));
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        if (::geteuid() != 0)
            QSKIP("connecting as another user needs root");
        // Another user (nobody), who may reach the folder, tries to connect
        // and is turned away.
        for (const QString &folder : {home.path(), profile(home)})
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QByteArray path = QFile::encodeName(socket.filePath());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const sockaddr_un address = as_nobody_at(path);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
            ::_exit(connected ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Another user who got to the name in the temporary folder first (only
    // possible there) gets no request: the later start checks who listens.
    void a_socket_of_another_user_is_not_trusted()
    {
        if (::geteuid() != 0)
            QSKIP("listening as another user needs root");
        TempHome home;
        const QString deep = home.path() + QLatin1Char('/') + QString(120, QLatin1Char('d')) + QStringLiteral("/.corvane");
        const QByteArray path = QFile::encodeName(instance_socket_name(deep));
        QVERIFY(path.startsWith(QFile::encodeName(QDir::tempPath())));
        ::unlink(path.constData());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Listens as nobody, answers every connection "shown", and says
            // with its exit code whether a request came.
            const sockaddr_un address = as_nobody_at(path);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
                ::_exit(3);
            ::chmod(path.constData(), 0777);
            pollfd waiting = {fd, POLLIN, 0};
            if (::poll(&waiting, 1, 10000) != 1)
                ::_exit(4);
            const int peer = ::accept(fd, nullptr, nullptr);
            [[maybe_unused]] const auto sent = ::write(peer, "shown\n", 6);
            char buffer[16] = {};
            pollfd reading = {peer, POLLIN, 0};
            const bool asked = ::poll(&reading, 1, 2000) == 1 && ::read(peer, buffer, sizeof buffer) > 0;
            ::unlink(path.constData());
            ::_exit(asked ? 1 : 0);
        }
        QTRY_VERIFY(QFileInfo::exists(QFile::decodeName(path)));
        const SingleInstance later(deep);
        QVERIFY(!later.ask_to_show(1000));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
#endif
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
