/*
 * Runs flag labels and their disk cache against a local HTTP server that picks its answer by the
 * code in the requested path. The server handler counts requests, notes their order and stalls
 * chosen codes until a test opens the gate, so tests can look at downloads that are still running
 * or queued. Handlers run on server threads and the tests on the main thread, so they share
 * atomics and a mutex. Pictures reach labels through the event loop, which is why most results are
 * awaited with the QTRY macros. Each test starts with a new home folder, a new cache and cleared
 * counters, and ends by opening the gate before the shared label state is reset.
 */
#include "ui/flag_label.h"

#include "png_bytes.h"

#include "api/http.h"
#include "core/cache.h"
#include "core/worker.h"
#include "local_server.h"
#include "temp_home.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TestFlagLabel final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        HttpClient::global_init();
        // Both pictures are built before the server starts; its threads only read them afterwards,
        // so no lock is needed for them.
        m_png = png_bytes(500, 300, Qt::green).toStdString();
        m_small_png = png_bytes().toStdString();
        // "slo" and the codes "p<n>" stall until the gate opens; the codes
        // "h<n>" until they are released one by one (or the gate opens).
        m_server.server().Get(R"(/i/teamlogos/countries/500/([^/]+)\.png)",
                              [this](const httplib::Request &req, httplib::Response &res) {
                                  // The code arrives in lower case whatever the label was given:
                                  // "BRA" is counted under "bra".
                                  const std::string code = req.matches[1];
                                  // Lives until the handler returns, so a stalled request counts
                                  // as in flight for the whole stall.
                                  const InFlight in_flight(*this);
                                  {
                                      // The lock ends with this block. Holding it through the wait
                                      // below would deadlock, since released() takes the same
                                      // mutex.
                                      std::lock_guard lock(m_mutex);
                                      ++m_hits[code];
                                      m_arrivals.push_back(code);
                                  }
                                  const bool held = code.front() == 'h';
                                  if (code == "slo" || code.front() == 'p' || held) {
                                      // A test that fails before opening the gate would otherwise
                                      // leave this thread waiting for good.
                                      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                      while (!m_gate_open && !(held && released(code)) &&
                                             std::chrono::steady_clock::now() < deadline)
                                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                  }
                                  if (code.front() == 'p') {
                                      res.set_content(m_small_png, "image/png");
                                  } else if (code == "xxx") {
                                      res.status = 404;
                                      res.set_content("not here", "text/plain");
                                  } else if (code == "web") {
                                      // A captive portal answers every address with its page.
                                      res.set_content("<html><body>Entre na rede</body></html>", "text/html");
                                  } else if (code == "svg") {
                                      res.set_content(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" )"
                                                      R"(height="16"><rect width="24" height="16" fill="red"/></svg>)",
                                                      "image/svg+xml");
                                  } else if (code == "cut") {
                                      // Half the bytes still start like a proper PNG, so a look at
                                      // the signature alone would not turn them down.
                                      res.set_content(m_png.substr(0, m_png.size() / 2), "image/png");
                                  } else if (code == "once" && m_hits[code] == 1) {
                                      // The first request gets this 503; the second has a count of
                                      // 2 and falls through to the full picture.
                                      res.status = 503;
                                      res.set_content("busy", "text/plain");
                                  } else {
                                      res.set_content(m_png, "image/png");
                                  }
                              });
        m_server.start();
        // Has to be set before the first label is made, so that its download goes to the local
        // server.
        qputenv("CORVANE_FLAGS_BASE", m_server.base_url().toUtf8());
    }

    void cleanupTestCase()
    {
        // A handler still stalled at the gate would hold up the stop until its deadline.
        m_gate_open = true;
        m_server.stop();
    }

    void init()
    {
        // The home comes before the cache, whose folder lies inside it; cleanup() drops them the
        // other way round.
        m_home = std::make_unique<TempHome>();
        m_cache = std::make_unique<FlagCache>();
        m_gate_open = false;
        // m_in_flight is not reset here: it returns to zero by itself as the handlers return.
        m_most_in_flight = 0;
        std::lock_guard lock(m_mutex);
        m_hits.clear();
        m_arrivals.clear();
        m_released.clear();
    }

    void cleanup()
    {
        // The order matters. Open the gate first so that stalled downloads can end, then reset the
        // label state while the cache still exists, because a download may store its file after
        // its labels are gone.
        m_gate_open = true;
        reset_flag_labels_for_tests();
        m_cache.reset();
        m_home.reset();
    }

    void two_labels_share_one_download()
    {
        FlagLabel first(QStringLiteral("BRA"), *m_cache);
        FlagLabel second(QStringLiteral("bra"), *m_cache);
        // The label has its final size before any picture arrives, so a layout around it does not
        // jump later.
        QCOMPARE(first.size(), QSize(24, 16));
        QCOMPARE(first.code(), QStringLiteral("bra"));
        // No event loop has run since the constructor, so even a quick answer could not have been
        // delivered yet.
        QVERIFY(first.pixmap().isNull());
        QVERIFY(first.text().isEmpty());
        QVERIFY(first.objectName().isEmpty());

        QTRY_VERIFY(!first.pixmap().isNull() && !second.pixmap().isNull());
        // The served picture is 500 by 300. The label shows it at 24 by 16, while the file checked
        // below holds the served bytes unchanged.
        QCOMPARE(first.pixmap().size(), QSize(24, 16));
        QCOMPARE(hits("bra"), 1);
        QCOMPARE(read_file(m_cache->folder() + QStringLiteral("/bra.png")).toStdString(), m_png);
        QCOMPARE(waiting_flag_label_count(), 0);

        // A later label comes from the shared image, even through a flag cache
        // that knows nothing about the code: no disk, no network.
        const TempHome elsewhere;
        FlagCache empty_cache;
        FlagLabel later(QStringLiteral("Bra"), empty_cache);
        // Checked without waiting: the shared image is set in the constructor.
        QVERIFY(!later.pixmap().isNull());
        QVERIFY(!QFile::exists(empty_cache.folder() + QStringLiteral("/bra.png")));
        QCOMPARE(hits("bra"), 1);
    }

    void failed_download_is_tried_a_few_times_then_releases_its_labels()
    {
        // Three delays make four tries: one at once, then one after each of 10, 20 and 30 ms.
        set_flag_retry_delays_for_tests({10, 20, 30});
        FlagLabel first(QStringLiteral("XXX"), *m_cache);
        FlagLabel second(QStringLiteral("xxx"), *m_cache);
        // Labels are counted here, not codes: two labels waiting for the same code make 2.
        QCOMPARE(waiting_flag_label_count(), 2);
        // The labels wait through the tries; the end of the last lets them go.
        QTRY_COMPARE(hits("xxx"), 4);
        QTRY_COMPARE(waiting_flag_label_count(), 0);

        // These labels are destroyed one by one, so the count of 0 after the loop proves little.
        // The proof is the hit count, still 4 after 100 ms, longer than the three delays together.
        for (int i = 0; i < 20; ++i) {
            FlagLabel again(QStringLiteral("XXX"), *m_cache);
            QVERIFY(again.pixmap().isNull());
        }
        QCOMPARE(waiting_flag_label_count(), 0);
        QTest::qWait(100);
        QCOMPARE(hits("xxx"), 4);
        QVERIFY(first.pixmap().isNull());
        QVERIFY(second.pixmap().isNull());
        QVERIFY(!QFile::exists(m_cache->folder() + QStringLiteral("/xxx.png")));
    }

    void a_host_that_fails_once_gives_the_flag_at_the_next_try()
    {
        // One delay allows two tries, and 100 ms leaves time to create the second label between
        // them.
        set_flag_retry_delays_for_tests({100});
        FlagLabel first(QStringLiteral("ONCE"), *m_cache);
        QTRY_COMPARE(hits("once"), 1);
        // Joins the download that is waiting for its retry instead of starting another, so the
        // total stays at 2 hits.
        FlagLabel second(QStringLiteral("once"), *m_cache);
        QTRY_VERIFY(!first.pixmap().isNull() && !second.pixmap().isNull());
        QCOMPARE(hits("once"), 2);
        QCOMPARE(read_file(m_cache->folder() + QStringLiteral("/once.png")).toStdString(), m_png);
        QTRY_COMPARE(waiting_flag_label_count(), 0);
    }

    // Answers with status 200 that are no PNG: not kept in memory or on
    // disk, not shown.
    void answers_that_are_no_flag_are_neither_kept_nor_shown_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("a captive portal's page") << QStringLiteral("WEB");
        QTest::newRow("an SVG") << QStringLiteral("SVG");
        QTest::newRow("a PNG cut short") << QStringLiteral("CUT");
    }

    void answers_that_are_no_flag_are_neither_kept_nor_shown()
    {
        QFETCH(QString, code);
        // One try, whose end lets the label go.
        set_flag_retry_delays_for_tests({});
        FlagLabel label(code, *m_cache);
        // No picture will come to wait for, so the end of the only try is seen by the label
        // leaving the count.
        QTRY_COMPARE(waiting_flag_label_count(), 0);
        QCOMPARE(hits(code.toLower().toStdString()), 1);
        QVERIFY(label.pixmap().isNull());
        QVERIFY(!m_cache->get(code));
        // Hidden and System also list dot files and special files, so a temporary file left by a
        // save would be noticed.
        QVERIFY(QDir(m_cache->folder()).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
    }

    // What stands in the cache folder under a flag's name and is no flag:
    // passed over at once, and the flag downloaded in its place.
    void a_cache_file_that_is_no_flag_is_passed_over_data()
    {
        QTest::addColumn<QString>("kind");
#ifdef Q_OS_UNIX
        // Opening a pipe for reading normally blocks until somebody opens it for writing.
        QTest::newRow("a named pipe") << QStringLiteral("fifo");
        // Reading it never reaches an end, so a reader without a size limit would not return.
        QTest::newRow("a link to /dev/zero") << QStringLiteral("zero");
#endif
        QTest::newRow("larger than any flag") << QStringLiteral("large");
        QTest::newRow("a web page an earlier run kept") << QStringLiteral("page");
        QTest::newRow("a PNG cut short an earlier run kept") << QStringLiteral("cut");
    }

    void a_cache_file_that_is_no_flag_is_passed_over()
    {
        QFETCH(QString, kind);
        const QString path = m_cache->folder() + QStringLiteral("/bra.png");
        // A QVERIFY that fails in here returns from the lambda only; the test function runs on,
        // but the failure is recorded.
        const auto write = [&path](const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("large")) {
            // Starts with a complete PNG and exceeds the limit by that PNG's length, so it is the
            // size that has to rule it out.
            write(QByteArray::fromStdString(m_png) + QByteArray(int(MAX_FLAG_BYTES), '\0'));
        } else if (kind == QLatin1String("page")) {
            write("<html><body>Entre na rede</body></html>");
        } else {
            write(QByteArray::fromStdString(m_png.substr(0, m_png.size() / 2)));
        }

        // Read on a second thread so that a blocked read shows up as a timeout instead of hanging
        // the whole run.
        auto read = std::async(std::launch::async, [this] { return m_cache->get(QStringLiteral("BRA")); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // The reader waits for a writer of the pipe: give it one.
            QFile writer(path);
            // Opening the pipe releases the blocked reader and closing it signals the end of the
            // data. The read has to finish before QFAIL returns, because the future of std::async
            // waits for its task when destroyed.
            writer.open(QIODevice::WriteOnly);
            writer.close();
            read.wait();
            QFAIL("reading the cache waited for the pipe");
        }
        QVERIFY(!read.get());
        // A device is nothing to write over, whatever a save makes of links.
        if (kind == QLatin1String("zero"))
            QVERIFY(QFile::remove(path));

        // Except for the device link, the bad entry still stands at the path, so the save must put
        // the flag in its place.
        FlagLabel label(QStringLiteral("BRA"), *m_cache);
        QTRY_VERIFY(!label.pixmap().isNull());
        QCOMPARE(hits("bra"), 1);
        QCOMPARE(read_file(path).toStdString(), m_png);
    }

    void label_destroyed_before_the_answer()
    {
        auto doomed = std::make_unique<FlagLabel>(QStringLiteral("SLO"), *m_cache);
        FlagLabel survivor(QStringLiteral("SLO"), *m_cache);
        // Wait until the request is stalled in the server, so the label below is destroyed while
        // its download is running.
        QTRY_COMPARE(hits("slo"), 1);
        doomed.reset();
        // A destroyed label leaves the count at once, and the running download goes on for the
        // other one.
        QCOMPARE(waiting_flag_label_count(), 1);
        m_gate_open = true;
        QTRY_VERIFY(!survivor.pixmap().isNull());
        QCOMPARE(hits("slo"), 1);
        QCOMPARE(waiting_flag_label_count(), 0);
    }

    void every_label_destroyed_still_fills_the_caches()
    {
        {
            // Places are free, so the download starts with the constructor. Once running it is
            // carried through without labels, unlike a queued one, which is skipped.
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
        // The gate is opened from another thread because finish_flag_downloads() blocks this one
        // until the stalled download ends.
        std::thread opener([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            m_gate_open = true;
        });
        finish_flag_downloads();
        // Joined ahead of the checks: a failing check returns, and destroying a thread that is
        // still joinable ends the program.
        opener.join();
        // The answer is stored before the call returns; the label follows
        // once the event loop delivers it.
        QVERIFY(QFile::exists(m_cache->folder() + QStringLiteral("/slo.png")));
        QTRY_VERIFY(!waiting.pixmap().isNull());
    }

    void quitting_drops_the_queued_downloads()
    {
        std::vector<std::unique_ptr<FlagLabel>> held;
        for (int i = 0; i < MAX_FLAG_DOWNLOADS; ++i)
            held.push_back(std::make_unique<FlagLabel>(QStringLiteral("h%1").arg(i), *m_cache));
        QTRY_COMPARE(m_in_flight.load(), MAX_FLAG_DOWNLOADS);
        FlagLabel queued(QStringLiteral("QZ"), *m_cache);
        // Opened before the call below, which would otherwise wait for the held downloads until
        // their deadline.
        m_gate_open = true;
        finish_flag_downloads();
        // The held labels still wait for the event loop to deliver their pictures. The queued
        // label is already out of the count, or it would be one higher.
        QCOMPARE(waiting_flag_label_count(), MAX_FLAG_DOWNLOADS);
        QTRY_VERIFY(std::all_of(held.begin(), held.end(), [](const auto &l) { return !l->pixmap().isNull(); }));
        QTRY_COMPARE(waiting_flag_label_count(), 0);
        // Gives a download that was wrongly kept in the queue time to reach the server.
        QTest::qWait(50);
        QCOMPARE(hits("qz"), 0);
        QVERIFY(queued.pixmap().isNull());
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
        // No waiting here: a flag found on disk is shown by the constructor, with no trip through
        // the event loop.
        QVERIFY(!after_restart.pixmap().isNull());
        QCOMPARE(waiting_flag_label_count(), 0);
        QTest::qWait(50);
        QCOMPARE(hits("fra"), 1);
    }

    void unsafe_codes_stay_blank_data()
    {
        QTest::addColumn<QString>("code");
        // The codes in this table would alter the file path or the address they are put into, or
        // fall outside short ASCII names.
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
        // The server's own count runs on across tests, so only the difference means anything.
        const int before = m_server.request_count();
        FlagLabel label(code, *m_cache);
        QCOMPARE(label.size(), QSize(24, 16));
        QVERIFY(label.pixmap().isNull());
        QCOMPARE(waiting_flag_label_count(), 0);
        QTest::qWait(50);
        QCOMPARE(m_server.request_count(), before);
        QVERIFY(QDir(m_cache->folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        // A code such as "../x" could end up outside the cache folder, so the application's data
        // folder is checked as well.
        QVERIFY(QDir(m_home->path() + QStringLiteral("/AppData/Corvane"))
                    .entryList(QDir::Files | QDir::NoDotAndDotDot)
                    .isEmpty());
    }

    void downloads_run_a_few_at_a_time()
    {
        if (!QFileInfo(QStringLiteral("/proc/self/task")).isDir())
            QSKIP("needs /proc/self/task to count threads");
        const int requests_before = m_server.request_count();
        // Threads that already run, the server's included, are subtracted from every later sample.
        const int threads_before = thread_count();
        int most_threads = 0;
        const auto note_threads = [&] { most_threads = std::max(most_threads, thread_count() - threads_before); };

        std::vector<std::unique_ptr<FlagLabel>> labels;
        for (int i = 0; i < 500; ++i) {
            labels.push_back(std::make_unique<FlagLabel>(QStringLiteral("P%1").arg(i), *m_cache));
            note_threads();
        }
        // The first downloads hang in the stalled server; the rest wait.
        QTRY_COMPARE(m_in_flight.load(), MAX_FLAG_DOWNLOADS);
        note_threads();
        // Exactly the allowed number of requests got through; the other codes have not reached the
        // server.
        QCOMPARE(m_server.request_count() - requests_before, MAX_FLAG_DOWNLOADS);
        // Running and queued downloads both keep their labels in the count.
        QCOMPARE(waiting_flag_label_count(), 500);

        m_gate_open = true;
        const auto all_shown = [&] {
            // QTRY evaluates this again and again, so the thread count is sampled for as long as
            // the queue drains.
            note_threads();
            return std::all_of(labels.begin(), labels.end(),
                               [](const auto &label) { return !label->pixmap().isNull(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(all_shown(), 60000);
        QVERIFY2(most_threads <= MAX_FLAG_DOWNLOADS, qPrintable(QString::number(most_threads)));
        // Equality shows both that the limit was reached and that it was not passed, as seen from
        // the server.
        QCOMPARE(m_most_in_flight.load(), MAX_FLAG_DOWNLOADS);
        for (int i = 0; i < 500; ++i)
            QCOMPARE(hits("p" + std::to_string(i)), 1);
        QCOMPARE(m_server.request_count() - requests_before, 500);
        QCOMPARE(waiting_flag_label_count(), 0);
    }

    void queued_codes_go_in_order_and_without_their_labels_are_skipped()
    {
        const int requests_before = m_server.request_count();
        // Four held downloads take every place.
        std::vector<std::unique_ptr<FlagLabel>> held;
        for (int i = 0; i < MAX_FLAG_DOWNLOADS; ++i)
            held.push_back(std::make_unique<FlagLabel>(QStringLiteral("h%1").arg(i), *m_cache));
        QTRY_COMPARE(m_in_flight.load(), MAX_FLAG_DOWNLOADS);

        auto gone = std::make_unique<FlagLabel>(QStringLiteral("QGONE"), *m_cache);
        FlagLabel first(QStringLiteral("QA"), *m_cache);
        // Shares the code "qb" with the next label. Destroying this one must not drop the code, as
        // the other still wants it.
        auto second_gone = std::make_unique<FlagLabel>(QStringLiteral("QB"), *m_cache);
        FlagLabel second(QStringLiteral("qb"), *m_cache);
        FlagLabel third(QStringLiteral("QC"), *m_cache);
        gone.reset();
        second_gone.reset();
        // The held labels plus first, second and third; the two destroyed ones no longer count.
        QCOMPARE(waiting_flag_label_count(), MAX_FLAG_DOWNLOADS + 3);

        // One place frees up: the queued codes follow one another in the
        // order they were asked for, the one nobody waits for any more left out.
        release("h0");
        // The other places stay held, so the queue runs through a single place, one code after
        // another. Once the last code is shown, the earlier ones must be too.
        QTRY_VERIFY(!third.pixmap().isNull());
        QVERIFY(!first.pixmap().isNull());
        QVERIFY(!second.pixmap().isNull());
        QCOMPARE(last_arrivals(3), (std::vector<std::string>{"qa", "qb", "qc"}));
        QCOMPARE(m_server.request_count() - requests_before, MAX_FLAG_DOWNLOADS + 3);
        QCOMPARE(hits("qgone"), 0);
        QVERIFY(!QFile::exists(m_cache->folder() + QStringLiteral("/qgone.png")));

        // A later label for the skipped code downloads it.
        m_gate_open = true;
        // Being skipped is not remembered as a failure, unlike a code whose tries were all used
        // up.
        FlagLabel again(QStringLiteral("qgone"), *m_cache);
        QTRY_VERIFY(!again.pixmap().isNull());
        QCOMPARE(hits("qgone"), 1);
        QTRY_COMPARE(waiting_flag_label_count(), 0);
    }

private:
    // Counts the requests being answered at once, and the most so far.
    struct InFlight {
        explicit InFlight(TestFlagLabel &t)
            : test(t)
        {
            const int now = ++test.m_in_flight;
            int most = test.m_most_in_flight;
            // A failed exchange reloads most, so the test is repeated with the current value. With
            // now at 3 and most at 2, another thread may store 4 first; most then becomes 4 and
            // the loop ends.
            while (now > most && !test.m_most_in_flight.compare_exchange_weak(most, now)) {
            }
        }
        ~InFlight() { --test.m_in_flight; }
        // A copy would run the destructor twice for one increment.
        InFlight(const InFlight &) = delete;
        InFlight &operator=(const InFlight &) = delete;
        TestFlagLabel &test;
    };

    static int thread_count()
    {
        // Linux keeps one folder per thread of the process there.
        return static_cast<int>(
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }

    int hits(const std::string &code)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_hits.find(code);
        // Looked up with find, so asking about a code that was never requested adds no entry.
        return it == m_hits.end() ? 0 : it->second;
    }

    bool released(const std::string &code)
    {
        std::lock_guard lock(m_mutex);
        return m_released.count(code) > 0;
    }

    void release(const std::string &code)
    {
        std::lock_guard lock(m_mutex);
        m_released.insert(code);
    }

    std::vector<std::string> last_arrivals(std::size_t n)
    {
        std::lock_guard lock(m_mutex);
        // With 7 arrivals and n of 3 this starts at index 4. With fewer than n it starts at 0, as
        // the unsigned subtraction would wrap around.
        const std::size_t from = m_arrivals.size() > n ? m_arrivals.size() - n : 0;
        return {m_arrivals.begin() + static_cast<std::ptrdiff_t>(from), m_arrivals.end()};
    }

    // Its handlers use the members below, which are destroyed before it, so cleanupTestCase() has
    // to stop it first.
    LocalServer m_server;
    std::string m_png;
    // Not recursive: hits(), released(), release() and last_arrivals() each lock it and must not
    // be called with it held.
    std::mutex m_mutex;
    std::string m_small_png;
    std::map<std::string, int> m_hits;
    std::vector<std::string> m_arrivals;
    std::set<std::string> m_released;
    std::atomic_int m_in_flight{0};
    std::atomic_int m_most_in_flight{0};
    std::atomic_bool m_gate_open{false};
    std::unique_ptr<TempHome> m_home;
    // Declared after m_home, so it is destroyed before the folder it works in.
    std::unique_ptr<FlagCache> m_cache;
};

QTEST_MAIN(TestFlagLabel)
#include "test_flag_label.moc"
