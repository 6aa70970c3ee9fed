#include "core/single_instance.h"

#include "temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

#ifdef Q_OS_UNIX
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
    }

    void what_is_not_a_request_shows_nothing()
    {
        QFETCH(QByteArray, bytes);
        TempHome home;
        SingleInstance running(profile(home));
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

    // A lock file cut short names no process to check: once it is older
    // than a start takes to write one, it no longer keeps starts out.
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

    void a_profile_folder_that_cannot_be_made_runs_unguarded()
    {
        TempHome home;
        QFile blocker(profile(home));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SingleInstance instance(profile(home));
        QCOMPARE(instance.claim(), SingleInstance::Claim::Unguarded);
    }

#ifdef Q_OS_UNIX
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
