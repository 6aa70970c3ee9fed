#include "api/http.h"

#include "local_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

class TestHttp final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        HttpClient::global_init();
        m_server.serve("/ok", R"({"a":1})");
        m_server.serve("/missing", "nope", 404, "text/plain");
        m_server.serve("/broken", "oops", 500, "text/plain");
        m_server.serve("/empty", "", 204, "text/plain");
        m_server.server().Get("/echo", [](const httplib::Request &req, httplib::Response &res) {
            std::string out;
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
        m_server.start();
    }

    void cleanupTestCase() { m_server.stop(); }

    void status_and_body_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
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
        QVERIFY2(r.transferred(), qPrintable(r.error));
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
        QCOMPARE(r.ok(), ok);
    }

    void headers_and_query_arrive_as_given()
    {
        HttpClient client({{"User-Agent", "Corvane-Test/1"}, {"Accept", "application/json"}});
        HttpOptions options;
        options.headers = {{"X-Extra", "yes"}, {"accept", "text/plain"}};
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/echo"),
                                        {{QStringLiteral("startDate"), QStringLiteral("01/06/2025")},
                                         {QStringLiteral("q"), QStringLiteral("a b&c=d")},
                                         {QStringLiteral("name"), QStringLiteral("Šwiątek")}},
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
    }

    void timeout_ends_a_stalled_answer()
    {
        HttpClient client({}, 0.3);
        QElapsedTimer timer;
        timer.start();
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/stall"));
        QVERIFY(!r.transferred());
        QVERIFY(!r.ok());
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    void per_request_timeout_overrides_the_default()
    {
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
        LocalServer server;
        server.serve("/a", "1");
        server.serve("/b", "2");
        server.start();
        HttpClient client;
        QVERIFY(client.get(server.base_url() + QStringLiteral("/a")).ok());
        QVERIFY(client.get(server.base_url() + QStringLiteral("/b")).ok());
        QCOMPARE(server.request_count(), 2);
        QCOMPARE(server.connection_count(), 1);

        HttpClient other;
        QVERIFY(other.get(server.base_url() + QStringLiteral("/a")).ok());
        QCOMPARE(server.connection_count(), 2);
    }

    void refused_connection_is_an_error()
    {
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
        HttpClient client({}, 30.0);
        QElapsedTimer timer;
        std::thread aborter([&client] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            client.abort();
        });
        timer.start();
        const HttpResult r = client.get(m_server.base_url() + QStringLiteral("/stall"));
        const qint64 elapsed = timer.elapsed();
        aborter.join();
        QVERIFY(!r.transferred());
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        // Stays aborted until reset.
        QVERIFY(!client.get(m_server.base_url() + QStringLiteral("/ok")).ok());
        client.reset_abort();
        QVERIFY(client.get(m_server.base_url() + QStringLiteral("/ok")).ok());
    }

private:
    LocalServer m_server;
    std::atomic_int m_target_hits{0};
};

QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"
