/*
 * Drives the real scoreboard client, controller and popup window against local servers that fail
 * in chosen ways. A row names the kind of peer and the fault for each tour; the test points the
 * client at that peer through environment variables, lets the window's opening fetch end, then
 * sets a fixed date and looks at the outcome of that second fetch. It compares the emitted text,
 * the label in the window and the lines logged as warnings. A second test lets only the live
 * scoring fail and expects the match list to stay.
 */
#include "api/espn.h"
#include "api/failure.h"
#include "core/controller.h"
#include "ui/match_card.h"
#include "ui/match_list.h"
#include "ui/popup.h"

#include "local_server.h"
#include "message_capture.h"
#include "temp_home.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// The date in the names of the recorded scoreboard files, which the tests also set as the client's
// today.
const QDate DAY(2026, 7, 6);
// The group captures the tour, which the handlers read back as req.matches[1] to choose a fault or
// a file.
const std::string SCOREBOARD_PATH = R"(/apis/site/v2/sports/tennis/(atp|wta)/scoreboard)";

// Answers one tour's request the way the named fault says.
void answer_with_fault(const std::string &fault, const httplib::Request &req, httplib::Response &res,
                       LocalServer *stalling)
{
    const std::string json = "application/json";
    // The recorded file is served whatever date was asked for, so the opening fetch for the real
    // today gets the same answer.
    if (fault == "ok") {
        const QString file = QStringLiteral("/network/scoreboard_%1_2026-07-06.json")
                                 .arg(QString::fromStdString(req.matches[1].str()));
        res.set_content(read_file(test_data_dir() + file).toStdString(), json);
    } else if (fault == "not-json") {
        // These are the 17 bytes that the expected log line counts. They are labelled as JSON, so
        // only parsing can reveal the fault.
        res.set_content("<html>busy</html>", json);
    } else if (fault == "events-not-a-list") {
        res.set_content(R"({"events": 5})", json);
    } else if (fault == "huge") {
        // Announces 50 MB.
        const size_t size = 50u * 1024 * 1024;
        res.set_content_provider(size, json, [size](size_t offset, size_t length, httplib::DataSink &sink) {
            static const std::string block(64 * 1024, ' ');
            // Sends at most 64 KiB per call, and never more than was asked for or is left. The
            // block is static, so it is built only once.
            sink.write(block.data(), std::min({block.size(), length, size - offset}));
            return true;
        });
    } else if (fault == "cut") {
        // Announces more than it sends, then drops the connection.
        res.set_content_provider(1000, json, [](size_t offset, size_t, httplib::DataSink &sink) {
            // The first call comes with offset 0 and sends 12 of the 1000 bytes. The next comes
            // with offset 12, and returning false ends the transfer with 988 bytes still owed.
            if (offset > 0)
                return false;
            sink.write("{\"events\": [", 12);
            return true;
        });
    } else if (fault == "stall") {
        // The only use of stalling, so a caller whose fault is something else may pass null.
        stalling->stall_point();
        res.set_content("{}", json);
    } else {
        // Any other fault must be a status number such as "503"; std::stoi throws on text that is
        // not a number, including the empty string.
        res.status = std::stoi(fault);
        res.set_content("busy", "text/plain");
    }
}

// The pattern of the line that a failed request of one tour writes to
// standard error: where, the address without its query, then curl's (or
// our) account of it.
QString tour_detail(const QString &tour, const QString &account)
{
    // All three arguments are filled in at once, so the "%1" put in for %2 is not replaced again.
    // For atp the result begins "^corvane: scoreboard atp: GET %1/apis/", and that %1 takes the
    // base address once the test knows its port.
    return QStringLiteral("^corvane: scoreboard %1: GET %2/apis/site/v2/sports/tennis/%1/scoreboard: %3")
        .arg(tour, QStringLiteral("%1"), account);
}

// The warnings of this program, without those of the offscreen platform.
QStringList ours(const QStringList &warnings)
{
    // Without this filter a platform message would upset both the count of warnings and their
    // pairing with the patterns.
    return warnings.filter(QRegularExpression(QStringLiteral("^corvane: ")));
}

// The order counts: the test matches patterns and warnings by position, so the line for atp must
// be logged before the one for wta.
QStringList both_tours(const QString &account)
{
    return {tour_detail(QStringLiteral("atp"), account), tour_detail(QStringLiteral("wta"), account)};
}

// Shows the window expanded and waits for the fetch that showing starts
// (of the real today) to end, so that the next fetch is the test's own.
void show_and_settle(PopupWindow &window, MatchController &controller)
{
    // The spy is set up before the window is shown, so that no signal is missed. Two signals are
    // expected, one as loading starts and one as it ends.
    QSignalSpy loading(&controller, &MatchController::loading_state);
    window.show_near(QRect());
    QTRY_COMPARE_WITH_TIMEOUT(loading.size(), 2, 10000);
}

} // namespace

class TestFetchErrors final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing here may reach outside the machine.
        qputenv("CORVANE_365_API_BASE", "http://127.0.0.1:9");
        qputenv("CORVANE_FLAGS_BASE", "http://127.0.0.1:9");
        qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");
        m_home = std::make_unique<TempHome>();

        // A throwaway self-signed certificate for 127.0.0.1.
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        // Leaves m_has_certificate false, so only the row that needs a certificate is skipped.
        if (openssl.isEmpty() || !m_tls_dir.isValid())
            return;
        QProcess make_cert;
        make_cert.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                  QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                  QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                  QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                  QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                                  m_tls_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                                  m_tls_dir.filePath(QStringLiteral("cert.pem"))});
        // A command that did not start, crashed, ran out of time or returned an error all count as
        // having no certificate.
        m_has_certificate = make_cert.waitForFinished(30000) && make_cert.exitStatus() == QProcess::NormalExit
            && make_cert.exitCode() == 0;
    }

    // Each failure of both tours reaches the error line of the real window,
    // through the real scoreboard client and controller, as one Portuguese
    // sentence; what curl said goes to standard error.
    void error_line_tells_the_failure_data()
    {
        QTest::addColumn<QString>("peer");  // http, https, https-to-http, refused, no-such-host
        QTest::addColumn<QString>("atp");
        QTest::addColumn<QString>("wta");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("details"); // patterns; %1 is the base address

        // The faults are empty because no server is asked in this row or the next. In these two
        // the text names each tour with its reason, even though the reasons are equal; the other
        // rows with one shared reason say "ATP e WTA".
        QTest::newRow("connection refused")
            << "refused" << "" << "" << QStringLiteral("placar indisponível (ATP: sem conexão; WTA: sem conexão)")
            << both_tours(QStringLiteral("Failed to connect to 127\\.0\\.0\\.1 port \\d+"));
        QTest::newRow("name not found")
            << "no-such-host" << "" << "" << QStringLiteral("placar indisponível (ATP: sem conexão; WTA: sem conexão)")
            << both_tours(QStringLiteral("Could not resolve host: corvane\\.invalid"));
        QTest::newRow("no answer within the time-out")
            << "http" << "stall" << "stall" << QStringLiteral("placar indisponível (ATP e WTA: sem resposta do servidor)")
            << both_tours(QStringLiteral("Operation timed out after \\d+ milliseconds"));
        QTest::newRow("status 500")
            << "http" << "500" << "500" << QStringLiteral("placar indisponível (ATP e WTA: o servidor respondeu 500)")
            << both_tours(QStringLiteral("status 500$"));
        QTest::newRow("a body that is not JSON")
            << "http" << "not-json" << "not-json" << QStringLiteral("placar indisponível (ATP e WTA: resposta inválida)")
            << both_tours(QStringLiteral("the answer \\(17 bytes\\) is not a readable scoreboard$"));
        QTest::newRow("a body larger than the limit")
            << "http" << "huge" << "huge" << QStringLiteral("placar indisponível (ATP e WTA: resposta grande demais)")
            << both_tours(QStringLiteral("answer larger than 16777216 bytes$"));
        QTest::newRow("a body cut short")
            << "http" << "cut" << "cut" << QStringLiteral("placar indisponível (ATP e WTA: resposta incompleta)")
            << both_tours(QStringLiteral("transfer closed with \\d+ bytes remaining to read"));
        // The fault is "ok", so the answer would be good if it were ever reached: only the TLS
        // handshake can make this row and the next fail.
        QTest::newRow("a self-signed certificate")
            << "https" << "ok" << "ok" << QStringLiteral("placar indisponível (ATP e WTA: certificado inválido)")
            << both_tours(QStringLiteral("SSL certificate problem: self-signed certificate"));
        QTest::newRow("TLS to a server that speaks plain HTTP")
            << "https-to-http" << "ok" << "ok"
            << QStringLiteral("placar indisponível (ATP e WTA: falha na conexão segura)")
            << both_tours(QStringLiteral(".*wrong version number"));
        // One unreadable tour fails the whole fetch, although the other was answered well. The
        // text names no tour, and a single line is logged for the fetch.
        QTest::newRow("events of a wrong type")
            << "http" << "events-not-a-list" << "ok" << QStringLiteral("placar indisponível (resposta inválida)")
            << QStringList{QStringLiteral("^corvane: fetch: scoreboard field events has a type that cannot be read$")};
        // Two long reasons of their own do not fit the line together; the
        // line keeps its first 60 characters and standard error has both.
        QTest::newRow("each tour its own reason")
            << "http" << "503" << "not-json"
            << QStringLiteral("placar indisponível (ATP: o servidor respondeu 503; WTA: resposta inválida)")
            << QStringList{tour_detail(QStringLiteral("atp"), QStringLiteral("status 503$")),
                           tour_detail(QStringLiteral("wta"), QStringLiteral("the answer \\(17 bytes\\)"))};
    }
    void error_line_tells_the_failure()
    {
        QFETCH(QString, peer);
        QFETCH(QString, atp);
        QFETCH(QString, wta);
        QFETCH(QString, text);
        QFETCH(QStringList, details);
        // Declared before the server, whose handler looks faults up here from another thread and
        // only reads them.
        const std::map<std::string, std::string> faults{{"atp", atp.toStdString()}, {"wta", wta.toStdString()}};

        LocalServer server;
        const auto handler = [&](const httplib::Request &req, httplib::Response &res) {
            // The server itself is passed along so that a "stall" can wait at its stall_point().
            answer_with_fault(faults.at(req.matches[1].str()), req, res, &server);
        };
        server.server().Get(SCOREBOARD_PATH, handler);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        std::unique_ptr<httplib::SSLServer> tls;
        std::thread tls_thread;
#endif
        QString base;
        if (peer == QLatin1String("http")) {
            server.start();
            base = server.base_url();
        } else if (peer == QLatin1String("https-to-http")) {
#ifdef Q_OS_WIN
            // Wine's Schannel keeps waiting for the TLS answer, so the
            // transfer ends at the time-out instead.
            QSKIP("needs libcurl's OpenSSL back end, which reads the plain answer as a failed handshake");
#endif
            server.start();
            // The address says https but the port is that of the plain server, so the handshake
            // gets an answer that is not TLS.
            base = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
        } else if (peer == QLatin1String("refused")) {
            // Started only to obtain a port that was just in use. The server is gone at the end of
            // this block, and a connection to its old address is then refused.
            LocalServer gone;
            gone.start();
            base = gone.base_url();
        } else if (peer == QLatin1String("no-such-host")) {
            // The reserved top-level name: the resolver fails it at once.
            base = QStringLiteral("http://corvane.invalid");
        } else {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
            QSKIP("the test server has no TLS in this build (cpp-httplib without OpenSSL)");
#else
            if (!m_has_certificate)
                QSKIP("no openssl command to make a certificate with");
            tls = std::make_unique<httplib::SSLServer>(
                m_tls_dir.filePath(QStringLiteral("cert.pem")).toLocal8Bit().constData(),
                m_tls_dir.filePath(QStringLiteral("key.pem")).toLocal8Bit().constData());
            // False when the certificate or the key could not be loaded.
            QVERIFY(tls->is_valid());
            tls->Get(SCOREBOARD_PATH, handler);
            // Binding comes before the thread starts, so the port is known here without waiting.
            const int port = tls->bind_to_any_port("127.0.0.1");
            tls_thread = std::thread([&tls] { tls->listen_after_bind(); });
            // The server must be running before the test goes on, as stop() has no effect on one
            // that is not yet listening.
            while (!tls->is_running())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            base = QStringLiteral("https://127.0.0.1:%1").arg(port);
#endif
        }
        // Set before the client is made, so it sees this address from the start.
        qputenv("CORVANE_ESPN_API_BASE", base.toUtf8());

        ESPNClient client(false, 1.0);
        client.set_today_provider([] { return DAY; });
        MatchController controller(client);
        PopupWindow window(controller, nullptr, nullptr, nullptr, nullptr, QStringLiteral("dark"));

        MessageCapture capture;
        show_and_settle(window, controller);
        auto *line = window.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
        // The opening fetch met the same peer and may have logged the same lines. They are dropped
        // here, and the error spy is created only now, so that everything counted below belongs to
        // set_date().
        capture.clear();
        QSignalSpy errors(&controller, &MatchController::error_occurred);
        controller.set_date(DAY);
        QVERIFY(errors.wait(10000));
        // Copied as soon as the signal has come, so the log lines must be written before the error
        // is delivered.
        const QStringList warnings = ours(capture.warnings());
        // Comes after the error was received, so a stalled request is let go only once the client
        // has given up on it.
        server.release();
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        if (tls) {
            // Stopping makes listen_after_bind() return; without it the join would wait for ever.
            tls->stop();
            tls_thread.join();
        }
#endif
        qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");

        QCOMPARE(errors.at(0).at(0).toString(), text);
        QVERIFY(line->isVisible());
        // The signal carries the whole sentence and only the label shortens it; the prefix does
        // not count. The 75 characters of the last row, cut to 60, end in "503; WTA: res".
        QCOMPARE(line->text(), QStringLiteral("Erro: ") + text.left(ERROR_LINE_CHARS));

        // Checked first, since the loop uses the index of a pattern to read a warning.
        QCOMPARE(warnings.size(), details.size());
        for (qsizetype i = 0; i < details.size(); ++i) {
            // The address is escaped because its dots would otherwise match any character.
            const QRegularExpression pattern(details.at(i).arg(QRegularExpression::escape(base)));
            QVERIFY2(pattern.match(warnings.at(i)).hasMatch(), qPrintable(warnings.at(i)));
            // The query must stay out of the log; "dates=" would be a sign of it.
            QVERIFY2(!warnings.at(i).contains(QLatin1String("dates=")), qPrintable(warnings.at(i)));
        }
    }

    // A live scoring service that fails leaves the scoreboard's list on
    // screen without an error; standard error says what happened.
    void live_scoring_failure_keeps_the_list_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("account");
        QTest::newRow("status 503") << "503" << "status 503$";
        QTest::newRow("connection refused") << "refused" << "Failed to connect to 127\\.0\\.0\\.1 port \\d+";
    }
    void live_scoring_failure_keeps_the_list()
    {
        QFETCH(QString, fault);
        QFETCH(QString, account);
        LocalServer server;
        server.server().Get(SCOREBOARD_PATH, [](const httplib::Request &req, httplib::Response &res) {
            // Null is fine here, as "ok" never touches the stalling server.
            answer_with_fault("ok", req, res, nullptr);
        });
        server.serve("/web/games/", "busy", 503, "text/plain");
        server.start();
        QString live_base = server.base_url();
        if (fault == QLatin1String("refused")) {
            LocalServer gone;
            gone.start();
            // Only live scoring moves to the dead address; the scoreboard still comes from the
            // running server.
            live_base = gone.base_url();
        }
        qputenv("CORVANE_ESPN_API_BASE", server.base_url().toUtf8());
        qputenv("CORVANE_365_API_BASE", live_base.toUtf8());

        ESPNClient client(false, 1.0);
        client.set_today_provider([] { return DAY; });
        MatchController controller(client);
        PopupWindow window(controller, nullptr, nullptr, nullptr, nullptr, QStringLiteral("dark"));

        MessageCapture capture;
        show_and_settle(window, controller);
        capture.clear();
        // Both spies start after the opening fetch, so the first update and the absence of errors
        // speak for set_date() alone.
        QSignalSpy data(&controller, &MatchController::data_updated);
        QSignalSpy errors(&controller, &MatchController::error_occurred);
        controller.set_date(DAY);
        QVERIFY(data.wait(10000));
        const QStringList warnings = ours(capture.warnings());
        qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");
        qputenv("CORVANE_365_API_BASE", "http://127.0.0.1:9");

        QCOMPARE(errors.size(), 0);
        QVERIFY(!data.at(0).at(0).value<MatchList>().isEmpty());
        // Finishes pending card work first, so that the cards looked for next are there.
        window.findChild<MatchListView *>()->complete_card_work();
        QVERIFY(!window.findChildren<MatchCard *>().isEmpty());
        QVERIFY(!window.findChild<QLabel *>(QStringLiteral("ErrorLabel"))->isVisible());
        // One line for the whole fetch, although two tours were loaded.
        QCOMPARE(warnings.size(), 1);
        const QRegularExpression pattern(QStringLiteral("^corvane: live scoring: GET %1/web/games/: %2")
                                             .arg(QRegularExpression::escape(live_base), account));
        QVERIFY2(pattern.match(warnings.at(0)).hasMatch(), qPrintable(warnings.at(0)));
    }

private:
    std::unique_ptr<TempHome> m_home;
    // Holds the key and certificate for all rows and deletes them with the test object.
    QTemporaryDir m_tls_dir;
    bool m_has_certificate = false;
};

QTEST_MAIN(TestFetchErrors)
#include "test_fetch_errors.moc"
