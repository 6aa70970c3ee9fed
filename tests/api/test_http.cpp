/*
 * Runs an HTTP client and a tennis scoreboard client against local servers and checks what each
 * reports for good answers, redirects, time-outs, aborts and damaged transfers. Test tables name a
 * fault, the server's handler passes that name to one function that spoils the answer accordingly,
 * and the test compares the result with the row. The same function serves both the plain client
 * tests and the scoreboard tests, so a change to a fault shows in both tables. One server is
 * started before the first test and stopped after the last, while tests that count connections or
 * need a dead address create their own.
 */
#include "api/espn.h"
#include "api/http.h"

#include "local_server.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

// Lets FailureKind be the type of a test column: addColumn and QFETCH in transfer_faults go
// through Qt's meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FailureKind)

namespace {

// A gzip member around the data (qCompress gives the deflate stream inside
// a 4-byte length, a 2-byte zlib header and an Adler-32 trailer).
QByteArray gzip(const QByteArray &data)
{
    // The 10 bytes taken off are 4 + 2 in front of the deflate stream and 4 behind it, hence
    // mid(6, size - 10).
    const QByteArray zlib = qCompress(data);
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        // Without the cast, a byte such as 0xc5 in a signed char would widen to 0xffffffc5 and
        // disturb the upper bits of the sum as well.
        crc ^= static_cast<unsigned char>(c);
        // CRC-32 one bit at a time, lowest bit first. 0u - (crc & 1u) is all ones when the low bit
        // is set and zero otherwise, so the polynomial is mixed in without a branch. Starting from
        // all ones and inverting at the end belong to the checksum that gzip demands.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // The length is passed because the header holds zero bytes: read as a C string it would end
    // after three of its ten bytes.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    out += deflate;
    // The trailer is the checksum followed by the unpacked size, both with the low byte first. A
    // size of 300 (0x12c) goes out as 2c 01 00 00.
    for (const quint32 value : {crc, static_cast<quint32>(data.size())}) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xffu);
    }
    return out;
}

constexpr size_t FIFTY_MB = 50u * 1024 * 1024;

// Answers body the way the named fault says.
void answer_with_fault(LocalServer &server, const std::string &fault, const std::string &body,
                       const httplib::Request &req, httplib::Response &res)
{
    const std::string json = "application/json";
    if (fault == "ok") {
        res.set_content(body, json);
    } else if (fault == "reset") {
        // Announces more than it sends, then drops the connection.
        res.set_content_provider(body.size() + 100000, json,
                                 [body](size_t offset, size_t, httplib::DataSink &sink) {
                                     // The provider is called again as long as the announced
                                     // length is not reached. The first call, at offset 0, sends
                                     // half of the body; the second returns false, which makes the
                                     // server give up the connection. The lambda holds its own
                                     // copy of body because it runs after the handler has
                                     // returned.
                                     if (offset > 0)
                                         return false;
                                     sink.write(body.data(), body.size() / 2);
                                     return true;
                                 });
    } else if (fault == "huge") {
        res.set_content_provider(FIFTY_MB, json, [](size_t offset, size_t length, httplib::DataSink &sink) {
            static const std::string block(64 * 1024, ' ');
            // The last term keeps the total at exactly the announced 52,428,800 bytes, which 800
            // full blocks of 64 KB make up. The block is static, so the calls share one buffer
            // instead of building it anew.
            sink.write(block.data(), std::min({block.size(), length, FIFTY_MB - offset}));
            return true;
        });
    } else if (fault == "huge-chunked") {
        res.set_chunked_content_provider(json, [](size_t offset, httplib::DataSink &sink) {
            static const std::string block(1024 * 1024, ' ');
            // Fifty blocks of 1 MB bring offset to FIFTY_MB exactly, and the next call ends the
            // answer. With no length announced, done() is what tells the client that the body is
            // complete.
            if (offset >= FIFTY_MB)
                sink.done();
            else
                sink.write(block.data(), block.size());
            return true;
        });
    } else if (fault == "no-content") {
        res.status = 204;
    } else if (fault == "redirect-loop") {
        // The target is the path just asked for, so a client that follows comes back to this same
        // branch until its own limit on redirects stops it.
        res.set_redirect(req.path, 302);
    } else if (fault == "stall") {
        // Nothing is sent before stall_point() returns, since the content is set after it and the
        // response leaves only once the handler is done.
        server.stall_point();
        res.set_content(body, json);
    } else if (fault == "gzip") {
        const QByteArray packed = gzip(QByteArray::fromStdString(body));
        res.set_header("Content-Encoding", "gzip");
        res.set_content(packed.toStdString(), json);
    } else if (fault == "broken-gzip") {
        res.set_header("Content-Encoding", "gzip");
        res.set_content("this is not a gzip stream", json);
    } else if (fault == "chunked" || fault == "chunked-reset") {
        const bool reset = fault == "chunked-reset";
        res.set_chunked_content_provider(json, [body, reset](size_t offset, httplib::DataSink &sink) {
            // Rounding up splits the body into at most three pieces: 10 bytes give a piece of 4
            // and chunks of 4, 4 and 2. The + 1 also keeps a piece from being empty when the body
            // is shorter than three bytes.
            const size_t piece = body.size() / 3 + 1;
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            // Stops after the first chunk, so the closing chunk is never sent and the client can
            // tell that the answer is cut off. A one-byte body would already have ended normally
            // above.
            if (reset && offset > 0)
                return false;
            sink.write(body.data() + offset, std::min(piece, body.size() - offset));
            return true;
        });
    } else if (fault == "bad-utf-8") {
        // Two bytes that are never UTF-8 inside the first player's name.
        std::string broken = body;
        // The text searched for is 16 characters long, so the insertion lands just behind the
        // opening quote of the name. A body without that key is sent unchanged.
        const size_t at = broken.find("\"displayName\": \"");
        if (at != std::string::npos)
            broken.insert(at + 16, "\xff\xfe");
        res.set_content(broken, json);
    } else if (fault == "deep") {
        // The brackets balance and the whole is about 200 KB, so the depth of nesting is what sets
        // this answer apart, not broken syntax or its size.
        res.set_content("{\"events\": " + std::string(100000, '[') + std::string(100000, ']') + "}", json);
    } else {
        // Any other name ends here, such as the "500" of the scoreboard table. A mistyped fault in
        // a table row would do so too and give an empty 500 instead of the fault meant.
        res.status = 500;
    }
}

// A body arrives with room after its end, so the JSON reader parses it where
// it is instead of copying it first.
void check_spare_room(QByteArray body)
{
    // The copy shares its buffer with the caller's array and data_ptr() does not detach it, so the
    // room measured is that of the received body. A failing QVERIFY returns from this helper
    // alone: the test counts as failed, but the caller carries on with its next line.
    if (!body.isEmpty())
        QVERIFY(body.data_ptr().freeSpaceAtEnd() >= HttpClient::BODY_SPARE_BYTES);
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// fills the table for the slot of the same name without the ending, which then runs once per row.
class TestHttp final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The routes are registered before start(), so no request can
    // meet a half-filled server.
    void initTestCase()
    {
        m_server.serve("/ok", R"({"a":1})");
        m_server.serve("/missing", "nope", 404, "text/plain");
        m_server.serve("/broken", "oops", 500, "text/plain");
        m_server.serve("/empty", "", 204, "text/plain");
        m_server.server().Get("/echo", [](const httplib::Request &req, httplib::Response &res) {
            std::string out;
            // The parameters come decoded and sorted by name, not in the order they were sent. The
            // raw target is therefore echoed as well, as it shows both the order and the escaping.
            for (const auto &[k, v] : req.params)
                out += "param " + k + "=" + v + "\n";
            for (const char *h : {"User-Agent", "Accept", "X-Extra"})
                out += std::string("header ") + h + "=" + req.get_header_value(h) + "\n";
            out += "target " + req.target + "\n";
            res.set_content(out, "text/plain");
        });
        m_server.server().Get("/redirect", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/target", 302);
        });
        m_server.server().Get("/target", [this](const httplib::Request &, httplib::Response &res) {
            ++m_target_hits;
            res.set_content("arrived", "text/plain");
        });
        m_server.server().Get("/stall", [this](const httplib::Request &, httplib::Response &res) {
            m_server.stall_point();
            res.set_content("late", "text/plain");
        });
        // The part of the path after /fault/ is the name of the fault, so a new fault needs a
        // branch in answer_with_fault but no new route.
        m_server.server().Get(R"(/fault/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
            answer_with_fault(m_server, req.matches[1].str(), m_fault_body, req, res);
        });
        m_server.start();
    }

    // Stops the server while the members its handlers use still exist: m_target_hits and
    // m_fault_body are declared after m_server and so are destroyed before it.
    void cleanupTestCase() { m_server.stop(); }

#ifdef Q_OS_LINUX
    // Start-up pays nothing for libcurl and all it brings along: the library
    // is loaded by the first transfer, not with the program or a client.
    void curl_is_loaded_by_the_first_transfer()
    {
        // Looks for the library among the files mapped into this process. If the list cannot be
        // opened the answer is false, which the last check of the test would then report.
        const auto curl_mapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
        };
        // Has to hold before any transfer in this process, so this test must stay ahead of the
        // others that use a client. Starting the server in initTestCase does not count as one.
        QVERIFY(!curl_mapped());
        HttpClient client;
        QVERIFY(!curl_mapped());
        QVERIFY(client.get(m_server.base_url() + QStringLiteral("/ok")).ok());
        QVERIFY(curl_mapped());
    }
#endif

    void status_and_body_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        // A plain literal in a row becomes a QString, which suits the path column; the body column
        // needs its QByteArray spelled out.
        QTest::newRow("200") << "/ok" << 200 << QByteArray(R"({"a":1})") << true;
        QTest::newRow("204 without body") << "/empty" << 204 << QByteArray() << true;
        QTest::newRow("404") << "/missing" << 404 << QByteArray("nope") << false;
        QTest::newRow("500") << "/broken" << 500 << QByteArray("oops") << false;
        QTest::newRow("unknown path") << "/nothing-here" << 404 << QByteArray() << false;
    }
    void status_and_body()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        HttpClient client;
        const HttpResult r = client.get(m_server.base_url() + path);
        // A 404 or 500 is still a complete transfer with a status and a body. transferred() and
        // ok() differ exactly in these rows.
        QVERIFY2(r.transferred(), qPrintable(r.error));
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
        QCOMPARE(r.ok(), ok);
        check_spare_room(r.body);
    }

    void headers_and_query_arrive_as_given()
    {
        HttpClient client({{"User-Agent", "Corvane-Test/1"}, {"Accept", "application/json"}});
        HttpOptions options;
        // The lower-case "accept" is deliberate: it must replace the client's "Accept" although
        // the case differs, while User-Agent stays as the client set it.
        options.headers = {{"X-Extra", "yes"}, {"accept", "text/plain"}};
        // Each value tries another part of the escaping: slashes, a space with & and = that would
        // split the query if sent raw, letters outside ASCII (Š becomes %C5%A0), and marks of
        // which just ~-._ stay as they are.
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/echo"),
                                        {{QStringLiteral("startDate"), QStringLiteral("01/06/2025")},
                                         {QStringLiteral("q"), QStringLiteral("a b&c=d")},
                                         {QStringLiteral("name"), QStringLiteral("Šwiątek")},
                                         {QStringLiteral("mark"), QStringLiteral("~-._*'()!")}},
                                        options);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QString text = QString::fromUtf8(r.body);
        QVERIFY2(text.contains(QStringLiteral("param startDate=01/06/2025\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("param q=a b&c=d\n")));
        QVERIFY(text.contains(QStringLiteral("param name=Šwiątek\n")));
        QVERIFY(text.contains(QStringLiteral("header User-Agent=Corvane-Test/1\n")));
        QVERIFY(text.contains(QStringLiteral("header X-Extra=yes\n")));
        // A request header replaces the default of the same name.
        QVERIFY(text.contains(QStringLiteral("header Accept=text/plain\n")));
        // Parameters keep their order.
        QVERIFY(text.contains(QStringLiteral("target /echo?startDate=")));
        QVERIFY(text.indexOf(QStringLiteral("startDate=")) < text.indexOf(QStringLiteral("&q=")));
        // Everything but letters, digits and -._~ goes as %XX of its UTF-8.
        QVERIFY2(text.contains(QStringLiteral("target /echo?startDate=01%2F06%2F2025&q=a%20b%26c%3Dd"
                                              "&name=%C5%A0wi%C4%85tek&mark=~-._%2A%27%28%29%21\n")),
                 qPrintable(text));
    }

    void timeout_ends_a_stalled_answer()
    {
        HttpClient client({}, 0.3);
        QElapsedTimer timer;
        timer.start();
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/stall"));
        QVERIFY(!r.transferred());
        QVERIFY(!r.ok());
        // Ten times the time-out of 0.3 s, which leaves room for a slow machine and still shows
        // that the client did not wait for the server.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    void per_request_timeout_overrides_the_default()
    {
        // The default of 60 s is far above the limit checked below, so the test passes only if the
        // 0.2 s of the request take effect.
        HttpClient client({}, 60.0);
        HttpOptions options;
        options.timeout_s = 0.2;
        QElapsedTimer timer;
        timer.start();
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/stall"), {}, options);
        QVERIFY(!r.transferred());
        QVERIFY(timer.elapsed() < 3000);
    }

    void redirects_off_fail_without_asking_the_target()
    {
        // The counter is shared with redirects_on_are_followed, which raises it. Comparing with
        // the value from before keeps the test independent of the order in which they run.
        const int before = m_target_hits;
        HttpClient client;
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/redirect"));
        QCOMPARE(r.status, 302);
        QVERIFY(!r.ok());
        QCOMPARE(m_target_hits.load(), before);
    }

    void redirects_on_are_followed()
    {
        HttpClient client;
        HttpOptions options;
        options.follow_redirects = true;
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/redirect"), {}, options);
        QVERIFY(r.ok());
        QCOMPARE(r.body, QByteArray("arrived"));
    }

    void one_client_reuses_its_connection()
    {
        // A server of its own, because the counts of the shared one include the requests of other
        // tests.
        LocalServer server;
        server.serve("/a", "1");
        server.serve("/b", "2");
        server.start();
        HttpClient client;
        QVERIFY(client.get(server.base_url() + QStringLiteral("/a")).ok());
        QVERIFY(client.get(server.base_url() + QStringLiteral("/b")).ok());
        QCOMPARE(server.request_count(), 2);
        QCOMPARE(server.connection_count(), 1);

        // A second client has to open a second connection. This also shows that the count of 1
        // above was not just a counter that stands still.
        HttpClient other;
        QVERIFY(other.get(server.base_url() + QStringLiteral("/a")).ok());
        QCOMPARE(server.connection_count(), 2);
    }

    void refused_connection_is_an_error()
    {
        // Started only to get a real address, then stopped so that nothing listens there when the
        // client asks.
        LocalServer server;
        server.start();
        const QString url = server.base_url() + QStringLiteral("/gone");
        server.stop();
        HttpClient client({}, 2.0);
        const HttpResult r = client.get(url);
        QVERIFY(!r.transferred());
        QCOMPARE(r.status, 0L);
    }

    void abort_ends_a_stalled_transfer_at_once()
    {
        // With a time-out of 30 s, an end within 1 s can only come from the abort, which another
        // thread calls about 150 ms in.
        HttpClient client({}, 30.0);
        QElapsedTimer timer;
        std::thread aborter([&client] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            client.abort();
        });
        timer.start();
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/stall"));
        const qint64 elapsed = timer.elapsed();
        // Joined before the first check: a failing QVERIFY leaves the function, and destroying a
        // thread that is still joinable ends the whole program. The time is read before the join
        // so that it covers the transfer alone.
        aborter.join();
        QVERIFY(!r.transferred());
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        // Stays aborted until reset.
        QVERIFY(!client.get(m_server.base_url() + QStringLiteral("/ok")).ok());
        client.reset_abort();
        QVERIFY(client.get(m_server.base_url() + QStringLiteral("/ok")).ok());
    }

    // Every fault of the network ends the request within its time-out, as
    // a failure unless the answer arrived whole.
    void transfer_faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("follow_redirects");
        QTest::addColumn<bool>("ok");
        // The type is long, so the rows write 0L and 200L: QtTest requires each value to have
        // exactly the type of its column.
        QTest::addColumn<long>("status");
        QTest::addColumn<QString>("error_part");
        QTest::addColumn<FailureKind>("kind"); // of a result that is not ok
        using K = FailureKind;
        QTest::newRow("reset in the middle of a body") << "reset" << false << false << 0L << "transfer closed"
                                                       << K::INCOMPLETE_ANSWER;
        QTest::newRow("50 MB body with its length") << "huge" << false << false << 0L << "larger than" << K::TOO_LARGE;
        // A chunked answer does not state its size, so it can be refused only by counting what has
        // arrived, unlike the row above, where the length is known from the header.
        QTest::newRow("50 MB chunked body") << "huge-chunked" << false << false << 0L << "larger than" << K::TOO_LARGE;
        QTest::newRow("redirect loop, followed") << "redirect-loop" << true << false << 0L << "redirects" << K::NETWORK;
        // Not followed, the first 302 is itself the complete answer, so its status is kept. In the
        // row above the client gives up on the chain and reports status 0.
        QTest::newRow("redirect loop, not followed") << "redirect-loop" << false << false << 302L << ""
                                                     << K::HTTP_STATUS;
        // The kind is not compared for a row that is ok; the value merely fills the column.
        QTest::newRow("gzip") << "gzip" << false << true << 200L << "" << K::NETWORK;
        QTest::newRow("broken gzip") << "broken-gzip" << false << false << 0L << "unencoding" << K::INVALID_ANSWER;
        QTest::newRow("chunked") << "chunked" << false << true << 200L << "" << K::NETWORK;
        QTest::newRow("chunked, reset") << "chunked-reset" << false << false << 0L << "transfer closed"
                                        << K::INCOMPLETE_ANSWER;
    }
    void transfer_faults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, follow_redirects);
        QFETCH(bool, ok);
        QFETCH(long, status);
        QFETCH(QString, error_part);
        QFETCH(FailureKind, kind);
        const double timeout_s = 5.0;
        HttpClient client({}, timeout_s);
        HttpOptions options;
        options.follow_redirects = follow_redirects;
        QElapsedTimer timer;
        timer.start();
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/fault/") + fault, {}, options);
        QVERIFY2(timer.elapsed() < timeout_s * 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(r.ok(), ok);
        QCOMPARE(r.status, status);
        if (ok) {
            QCOMPARE(r.body, QByteArray::fromStdString(m_fault_body));
            check_spare_room(r.body);
        }
        else if (r.status == 0)
            QVERIFY(r.body.isEmpty());
        QVERIFY2(r.error.contains(error_part), qPrintable(r.error));
        if (!ok)
            QCOMPARE(r.failure(), kind);
        // The client is still usable afterwards.
        QVERIFY(client.get(m_server.base_url() + QStringLiteral("/ok")).ok());
    }

    // When both tours fail alike, the text fits the error line whole,
    // whatever the failure (a status has three digits).
    void both_tours_failing_alike_fit_the_error_line()
    {
        // Walks the kinds by number, which relies on NO_CONNECTION being the first and UNEXPECTED
        // the last, without gaps. A kind added after UNEXPECTED would not be tried.
        for (int k = static_cast<int>(FailureKind::NO_CONNECTION); k <= static_cast<int>(FailureKind::UNEXPECTED); ++k) {
            const QString reason = failure_text(static_cast<FailureKind>(k), 503);
            const QString text = scoreboard_unavailable_text(reason, reason);
            QVERIFY2(text.size() <= ERROR_LINE_CHARS, qPrintable(text));
            // Fitting is not enough: the reason must also appear uncut in the text.
            QVERIFY2(text.contains(reason), qPrintable(text));
        }
    }

    // The scoreboard client over the same faults: each tour's answer stands
    // alone, so a fault gives the other tour's matches or none, and the
    // fetch ends within its time-outs.
    void scoreboard_faults_data()
    {
        QTest::addColumn<QString>("atp");
        QTest::addColumn<QString>("wta");
        QTest::addColumn<QStringList>("home_players");
        // An empty list of players here means that neither tour answered:
        // the fetch then fails instead of reporting a day without matches.
        const QStringList atp{"Ana Costa", "Cy Dunn", "Gil Hale"};
        const QStringList wta{"Kim Lund"};
        QTest::newRow("both answer") << "ok" << "ok" << atp + wta;
        QTest::newRow("connection refused") << "refused" << "refused" << QStringList();
        QTest::newRow("ATP reset in the middle of the body") << "reset" << "ok" << wta;
        QTest::newRow("WTA chunked, reset") << "ok" << "chunked-reset" << atp;
        QTest::newRow("ATP body of 50 MB") << "huge" << "ok" << wta;
        QTest::newRow("WTA chunked body of 50 MB") << "ok" << "huge-chunked" << atp;
        QTest::newRow("204 without a body") << "no-content" << "no-content" << QStringList();
        QTest::newRow("WTA redirect loop") << "ok" << "redirect-loop" << atp;
        QTest::newRow("ATP stalls beyond the time-out") << "stall" << "ok" << wta;
        QTest::newRow("gzip") << "gzip" << "gzip" << atp + wta;
        QTest::newRow("broken gzip on ATP") << "broken-gzip" << "ok" << wta;
        QTest::newRow("chunked") << "chunked" << "chunked" << atp + wta;
        // The two bad bytes sit in one name, but the row expects the whole ATP answer to be
        // dropped, not just that match.
        QTest::newRow("invalid UTF-8 in an ATP name") << "bad-utf-8" << "ok" << wta;
        QTest::newRow("ATP answers 500") << "500" << "ok" << wta;
        QTest::newRow("ATP answer nested 100000 deep") << "deep" << "ok" << wta;
    }
    void scoreboard_faults()
    {
        QFETCH(QString, atp);
        QFETCH(QString, wta);
        QFETCH(QStringList, home_players);
        // Both maps are declared before the server and so outlive it, as its handler refers to
        // them by reference. The route matches atp and wta alone, so at() finds an entry for each
        // request.
        const std::map<std::string, QString> tour_files{
            {"atp", QStringLiteral("/network/scoreboard_atp_2026-07-06.json")},
            {"wta", QStringLiteral("/network/scoreboard_wta_2026-07-06.json")},
        };
        const std::map<std::string, std::string> faults{{"atp", atp.toStdString()}, {"wta", wta.toStdString()}};
        LocalServer server;
        server.server().Get(R"(/apis/site/v2/sports/tennis/(atp|wta)/scoreboard)",
                            [&](const httplib::Request &req, httplib::Response &res) {
                                const std::string tour = req.matches[1].str();
                                const std::string body =
                                    read_file(test_data_dir() + tour_files.at(tour)).toStdString();
                                answer_with_fault(server, faults.at(tour), body, req, res);
                            });
        server.start();
        QString base = server.base_url();
        // The second server ends with this block while its address lives on in base, so both tours
        // meet a port without a listener.
        if (atp == QLatin1String("refused")) {
            LocalServer gone;
            gone.start();
            base = gone.base_url();
        }
        qputenv("CORVANE_ESPN_API_BASE", base.toUtf8());

        const double timeout_s = 1.0;
        ESPNClient client(false, timeout_s);
        const QDate day(2026, 7, 6);
        // Pins the client's idea of today to the day of the recorded answers, whatever the real
        // date is.
        client.set_today_provider([day] { return day; });
        QElapsedTimer timer;
        timer.start();
        MatchList matches;
        bool unavailable = false;
        try {
            matches = client.get_matches(day);
        } catch (const espn::ScoreboardUnavailable &) {
            unavailable = true;
        }
        const qint64 elapsed = timer.elapsed();
        // Removed before the first check, since a failing one returns at once and would leave the
        // variable set for whatever runs next.
        qunsetenv("CORVANE_ESPN_API_BASE");
        QCOMPARE(unavailable, home_players.isEmpty());

        // Two requests, each within its own time-out.
        QVERIFY2(elapsed < 2 * timeout_s * 1000 + 500, qPrintable(QString::number(elapsed)));
        QStringList names;
        for (const Match &match : matches)
            names.append(match.home_player.name);
        // Both lists are sorted because the order of the matches is not what is tested here.
        names.sort();
        home_players.sort();
        QCOMPARE(names, home_players);
    }

private:
    LocalServer m_server;
    // Atomic because the server's thread raises it while the test's thread reads it.
    std::atomic_int m_target_hits{0};
    // The answer that the /fault/ paths send (a quarter of a megabyte).
    const std::string m_fault_body = [] {
        // Each entry adds 39 bytes, so the loop stops at 262,159 and the finished body has
        // 262,161. The final 0 follows the last comma and keeps the array valid JSON. In the
        // chunked fault this body goes out as 87,388, 87,388 and 87,385 bytes.
        std::string body = "[";
        while (body.size() < 256 * 1024)
            body += "\"0123456789abcdefghijklmnopqrstuvwxyz\",";
        body += "0]";
        return body;
    }();
};

// The tests need no window system, so a core application is enough. The moc output is included
// below because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"
