#include "ui/flag_label.h"

#include "png_bytes.h"

#include "api/http.h"
#include "core/cache.h"
#include "local_server.h"
#include "temp_home.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

} // namespace

class TestFlagLabel final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        HttpClient::global_init();
        m_png = png_bytes(500, 300, Qt::green).toStdString();
        m_server.server().Get(R"(/i/teamlogos/countries/500/([^/]+)\.png)",
                              [this](const httplib::Request &req, httplib::Response &res) {
                                  const std::string code = req.matches[1];
                                  {
                                      std::lock_guard lock(m_mutex);
                                      ++m_hits[code];
                                  }
                                  if (code == "slo") {
                                      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                      while (!m_gate_open && std::chrono::steady_clock::now() < deadline)
                                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                  }
                                  if (code == "xxx") {
                                      res.status = 404;
                                      res.set_content("not here", "text/plain");
                                  } else if (code == "bad") {
                                      res.set_content("this is no image", "image/png");
                                  } else {
                                      res.set_content(m_png, "image/png");
                                  }
                              });
        m_server.start();
        qputenv("CORVANE_FLAGS_BASE", m_server.base_url().toUtf8());
    }

    void cleanupTestCase()
    {
        m_gate_open = true;
        m_server.stop();
    }

    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_cache = std::make_unique<FlagCache>();
        m_gate_open = false;
        std::lock_guard lock(m_mutex);
        m_hits.clear();
    }

    void cleanup()
    {
        m_gate_open = true;
        reset_flag_labels_for_tests();
        m_cache.reset();
        m_home.reset();
    }

    void two_labels_share_one_download()
    {
        FlagLabel first(QStringLiteral("BRA"), *m_cache);
        FlagLabel second(QStringLiteral("bra"), *m_cache);
        QCOMPARE(first.size(), QSize(24, 16));
        QCOMPARE(first.code(), QStringLiteral("bra"));
        QVERIFY(first.pixmap().isNull());
        QVERIFY(first.text().isEmpty());
        QVERIFY(first.objectName().isEmpty());

        QTRY_VERIFY(!first.pixmap().isNull() && !second.pixmap().isNull());
        QCOMPARE(first.pixmap().size(), QSize(24, 16));
        QCOMPARE(hits("bra"), 1);
        QCOMPARE(read_file(m_cache->folder() + QStringLiteral("/bra.png")).toStdString(), m_png);
        QCOMPARE(waiting_flag_label_count(), 0);

        // A later label comes from the shared image, even through a flag cache
        // that knows nothing about the code: no disk, no network.
        const TempHome elsewhere;
        FlagCache empty_cache;
        FlagLabel later(QStringLiteral("Bra"), empty_cache);
        QVERIFY(!later.pixmap().isNull());
        QVERIFY(!QFile::exists(empty_cache.folder() + QStringLiteral("/bra.png")));
        QCOMPARE(hits("bra"), 1);
    }

    void failed_download_is_tried_once_and_releases_its_labels()
    {
        FlagLabel first(QStringLiteral("XXX"), *m_cache);
        FlagLabel second(QStringLiteral("xxx"), *m_cache);
        QCOMPARE(waiting_flag_label_count(), 2);
        // The end of the failed worker lets the waiting labels go.
        QTRY_COMPARE(waiting_flag_label_count(), 0);
        QCOMPARE(hits("xxx"), 1);

        for (int i = 0; i < 20; ++i) {
            FlagLabel again(QStringLiteral("XXX"), *m_cache);
            QVERIFY(again.pixmap().isNull());
        }
        QCOMPARE(waiting_flag_label_count(), 0);
        QTest::qWait(50);
        QCOMPARE(hits("xxx"), 1);
        QVERIFY(first.pixmap().isNull());
        QVERIFY(second.pixmap().isNull());
        QVERIFY(!QFile::exists(m_cache->folder() + QStringLiteral("/xxx.png")));
    }

    void undecodable_bytes_are_kept_but_show_nothing()
    {
        FlagLabel first(QStringLiteral("BAD"), *m_cache);
        QTRY_COMPARE(waiting_flag_label_count(), 0);
        QTRY_VERIFY(QFile::exists(m_cache->folder() + QStringLiteral("/bad.png")));
        FlagLabel later(QStringLiteral("bad"), *m_cache);
        QVERIFY(first.pixmap().isNull());
        QVERIFY(later.pixmap().isNull());
        QCOMPARE(waiting_flag_label_count(), 0);
        QCOMPARE(hits("bad"), 1);
    }

    void label_destroyed_before_the_answer()
    {
        auto doomed = std::make_unique<FlagLabel>(QStringLiteral("SLO"), *m_cache);
        FlagLabel survivor(QStringLiteral("SLO"), *m_cache);
        QTRY_COMPARE(hits("slo"), 1);
        doomed.reset();
        QCOMPARE(waiting_flag_label_count(), 1);
        m_gate_open = true;
        QTRY_VERIFY(!survivor.pixmap().isNull());
        QCOMPARE(hits("slo"), 1);
        QCOMPARE(waiting_flag_label_count(), 0);
    }

    void every_label_destroyed_still_fills_the_caches()
    {
        {
            FlagLabel gone(QStringLiteral("ARG"), *m_cache);
        }
        QCOMPARE(waiting_flag_label_count(), 0);
        QTRY_VERIFY(QFile::exists(m_cache->folder() + QStringLiteral("/arg.png")));
        FlagLabel later(QStringLiteral("ARG"), *m_cache);
        QTRY_VERIFY(!later.pixmap().isNull());
        QCOMPARE(hits("arg"), 1);
    }

    void finishing_waits_for_running_downloads()
    {
        FlagLabel waiting(QStringLiteral("SLO"), *m_cache);
        QTRY_COMPARE(hits("slo"), 1);
        std::thread opener([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            m_gate_open = true;
        });
        finish_flag_downloads();
        opener.join();
        // The answer is stored before the call returns; the label follows
        // once the event loop delivers it.
        QVERIFY(QFile::exists(m_cache->folder() + QStringLiteral("/slo.png")));
        QTRY_VERIFY(!waiting.pixmap().isNull());
    }

    void restart_is_served_from_the_file()
    {
        {
            FlagLabel first(QStringLiteral("FRA"), *m_cache);
            QTRY_VERIFY(!first.pixmap().isNull());
        }
        QCOMPARE(hits("fra"), 1);

        // A new run: empty module state and a new flag cache over the folder.
        reset_flag_labels_for_tests();
        m_cache = std::make_unique<FlagCache>();
        FlagLabel after_restart(QStringLiteral("fra"), *m_cache);
        QVERIFY(!after_restart.pixmap().isNull());
        QCOMPARE(waiting_flag_label_count(), 0);
        QTest::qWait(50);
        QCOMPARE(hits("fra"), 1);
    }

    void unsafe_codes_stay_blank_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("parent folder") << QStringLiteral("../x");
        QTest::newRow("blank inside") << QStringLiteral("br a");
        QTest::newRow("slash") << QStringLiteral("bra/x");
        QTest::newRow("query") << QStringLiteral("bra?x=1");
        QTest::newRow("non-ascii letter") << QStringLiteral("çç");
        QTest::newRow("longer than 8") << QStringLiteral("abcdefghi");
        QTest::newRow("backslash") << QStringLiteral("..\\x");
    }
    void unsafe_codes_stay_blank()
    {
        QFETCH(QString, code);
        const int before = m_server.request_count();
        FlagLabel label(code, *m_cache);
        QCOMPARE(label.size(), QSize(24, 16));
        QVERIFY(label.pixmap().isNull());
        QCOMPARE(waiting_flag_label_count(), 0);
        QTest::qWait(50);
        QCOMPARE(m_server.request_count(), before);
        QVERIFY(QDir(m_cache->folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(QDir(m_home->path() + QStringLiteral("/AppData/Corvane"))
                    .entryList(QDir::Files | QDir::NoDotAndDotDot)
                    .isEmpty());
    }

private:
    int hits(const std::string &code)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_hits.find(code);
        return it == m_hits.end() ? 0 : it->second;
    }

    LocalServer m_server;
    std::string m_png;
    std::mutex m_mutex;
    std::map<std::string, int> m_hits;
    std::atomic_bool m_gate_open{false};
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<FlagCache> m_cache;
};

QTEST_MAIN(TestFlagLabel)
#include "test_flag_label.moc"
