/*
 * Runs MatchController against scoreboards the test controls and checks what it announces, when it
 * fetches and how its refresh timer is set. Control starts on the test thread with calls such as
 * set_active, set_date or refresh_now; the client is asked on another thread, and the result comes
 * back as signals that spies record. ScriptedClient can hold a call open, so a test can act while
 * a fetch is under way, and FakeClock ages cache entries without waiting. The last two scenarios
 * use HTTP against a local server. They redirect the services through environment variables, which
 * are set before the client and controller are built and put back at the end.
 */
#include "core/controller.h"

#include "api/espn.h"
#include "api/http.h"
#include "core/worker.h"

#include "local_server.h"
#include "temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Sets the id, the status and the two names; everything else keeps the defaults of Match. Tests
// use the id to recognise a list when it is announced.
Match make_match(std::int64_t id, MatchStatus status, const QString &home = QStringLiteral("Ana Costa"),
                 const QString &away = QStringLiteral("Bia Lima"))
{
    Match m;
    m.id = id;
    m.status = status;
    m.home_player.name = home;
    m.away_player.name = away;
    return m;
}

// A scoreboard that answers from a script, optionally holding each call
// until the test releases it.
class ScriptedClient final : public TennisAPIClient
{
public:
    // Called on whatever thread calls get_matches, with no lock around it. Assign it before the
    // first fetch, and let anything it captures by reference outlive the controller.
    std::function<MatchList(const QDate &)> answer = [](const QDate &) { return MatchList{}; };
    // Atomic because the test thread changes it while a fetch may be reading it. Each call reads
    // it once, so clearing it does not free a call that already waits at the gate; that still
    // takes a release().
    std::atomic_bool hold{false};

    // Notes the date and thread before it can block, so asked() shows a held call as already
    // started. The inner scope drops the lock before the gate: holding it there would make asked()
    // block the test thread, which is the one that has to release the call.
    MatchList get_matches(const QDate &for_date) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_asked.append(for_date);
            m_threads.append(QThread::currentThread());
        }
        if (hold)
            m_gate.acquire();
        // Tested after the gate, so a call woken by abort() ends in an exception and not in a
        // list. The flag is never cleared, so later calls on this client throw as well.
        if (m_aborted)
            throw std::runtime_error("aborted");
        return answer(for_date);
    }
    QList<Tournament> get_tournaments(const QDate &) override { return {}; }
    bool health_check() override { return true; }
    void abort() override
    {
        // The flag goes up before the permits are handed out. The other way round, a woken call
        // could still see false and return a normal answer. The permits stay in the semaphore, so
        // held calls that come later pass too.
        m_aborted = true;
        m_gate.release(1000);
    }

    void release() { m_gate.release(); }
    QList<QDate> asked()
    {
        // Returns a copy made under the lock, since the fetching thread may append at the same
        // moment.
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    QList<QThread *> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    QList<QDate> m_asked;
    QList<QThread *> m_threads;
    QSemaphore m_gate;
    std::atomic_bool m_aborted{false};
};

// A scoreboard over HTTP: one match per line of the answer, "id status".
class HttpScoreboard final : public TennisAPIClient
{
public:
    explicit HttpScoreboard(QString url)
        : m_url(std::move(url))
    {
    }
    MatchList get_matches(const QDate &) override
    {
        // The date is ignored and the same address is asked each time. An answer that is not ok()
        // gives an empty list, which the caller cannot tell from a day without matches.
        const HttpResult r = m_http.get(m_url);
        MatchList out;
        if (!r.ok())
            return out;
        // An answer of "1 inprogress\n" splits into "1 inprogress" and an empty last piece. The
        // first has two parts and becomes match 1; the empty one has a single part and is skipped.
        // A status word that status_from_value does not know falls back to SCHEDULED.
        for (const QByteArray &line : r.body.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                out.append(make_match(parts[0].toLongLong(),
                                      status_from_value(QString::fromLatin1(parts[1])).value_or(MatchStatus::SCHEDULED)));
        }
        return out;
    }
    QList<Tournament> get_tournaments(const QDate &) override { return {}; }
    bool health_check() override { return true; }
    void abort() override { m_http.abort(); }

private:
    QString m_url;
    HttpClient m_http{{}, 30.0};
};

// A clock in seconds that stands still until a test adds to *now. The value sits behind a shared
// pointer, so the function handed to the controller and the test look at the same number.
struct FakeClock {
    std::shared_ptr<double> now = std::make_shared<double>(1000.0);
    MatchCache::Clock clock() const
    {
        // Copies the pointer instead of capturing this, so the function stays valid even if the
        // FakeClock is moved or destroyed first.
        return [now = now] { return *now; };
    }
};

// Unpacks the list carried by emission i, counted from 0. The caller must know that many emissions
// were recorded, because at() does not accept an index past the end.
MatchList announced(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<MatchList>();
}

} // namespace

// Each test declares its client before its controller, so the controller is destroyed while the
// client still exists. Keep that order in new tests: a fetch may still be inside the client when
// the controller goes away.
class TestController final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test. It points the live scoring service at the
    // local server for the whole run, so only tests that set these variables themselves need to
    // restore them.
    void initTestCase()
    {
        register_model_metatypes();
        // The shared live answer lists no games, so there is nothing to combine with the scripted
        // matches.
        m_live.serve("/web/games/", R"({"games":[]})");
        m_live.start();
        qputenv("CORVANE_365_API_BASE", m_live.base_url().toUtf8());
        qputenv("CORVANE_365_WEB_ORIGIN", m_live.base_url().toUtf8());
    }

    void starts_idle_on_today()
    {
        ScriptedClient client;
        MatchController controller(client);
        // Creating a controller selects a day but asks for nothing: the timer, the fetching flag
        // and the client all stay untouched until a call such as set_active(true).
        QCOMPARE(controller.selected_date(), QDate::currentDate());
        QVERIFY(!controller.refresh_timer().isActive());
        QVERIFY(!controller.is_fetching());
        QVERIFY(client.asked().isEmpty());
        QVERIFY(QDir(controller.flag_cache().folder()).exists());
    }

    // Holds the first fetch open and activates again. The second call has to restart the timer,
    // yet leave the running fetch as the only one.
    void second_set_active_during_a_fetch_starts_no_second_fetch()
    {
        ScriptedClient client;
        client.hold = true;
        // A short normal interval shows whether the second call restarted it.
        MatchController controller(client, {MatchController::LIVE_MS, 2000, {}, {}});
        QSignalSpy loading(&controller, &MatchController::loading_state);
        QSignalSpy data(&controller, &MatchController::data_updated);

        controller.set_active(true);
        QTRY_COMPARE(client.asked().size(), 1);
        // After 600 ms of a 2000 ms interval, a timer that was not restarted has about 1400 ms
        // left. Finding more than 1800 ms therefore proves the restart, with room for a coarse
        // timer firing 5 % early (1900 ms).
        QTest::qWait(600);
        controller.set_active(true);
        QVERIFY(controller.refresh_timer().isActive());
        QCOMPARE(controller.refresh_timer().interval(), 2000);
        QVERIFY2(controller.refresh_timer().remainingTime() > 1800,
                 qPrintable(QString::number(controller.refresh_timer().remainingTime())));

        client.release();
        QVERIFY(data.wait());
        QCOMPARE(client.asked().size(), 1);
        // One fetch gives one "on" and one "off". A second fetch would have added another pair.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(loading.at(0).at(0).toBool(), true);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
        QCOMPARE(data.size(), 1);
    }

    // Asking for a refresh while a fetch runs adds no request and no second loading signal; the
    // list already on its way serves both.
    void refresh_now_during_a_fetch_waits_for_its_list()
    {
        ScriptedClient client;
        client.hold = true;
        client.answer = [](const QDate &) { return MatchList{make_match(7, MatchStatus::FINISHED)}; };
        MatchController controller(client);
        QSignalSpy loading(&controller, &MatchController::loading_state);
        QSignalSpy data(&controller, &MatchController::data_updated);

        controller.set_active(true);
        QTRY_COMPARE(client.asked().size(), 1);
        controller.refresh_now();
        QCOMPARE(loading.size(), 1);
        client.release();
        QVERIFY(data.wait());
        QCOMPARE(announced(data, 0).size(), 1);
        QCOMPARE(announced(data, 0).at(0).id, 7);
        // The client must be asked away from the test thread, or a slow scoreboard would block the
        // thread that owns the controller.
        QVERIFY(client.threads().at(0) != QThread::currentThread());
        // Leaves time for a wrongly queued second fetch to show up before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(client.asked().size(), 1);
        QCOMPARE(data.size(), 1);
        QCOMPARE(loading.size(), 2);
    }

    // The expected intervals are written as plain numbers and not taken from LIVE_MS and
    // NORMAL_MS, so a change of those defaults shows up here.
    void interval_follows_the_last_outcome_data()
    {
        QTest::addColumn<MatchList>("first");
        QTest::addColumn<bool>("second_fails");
        QTest::addColumn<int>("interval");
        QTest::newRow("list with a live match") << MatchList{make_match(1, MatchStatus::FINISHED), make_match(2, MatchStatus::LIVE)}
                                                << false << 15000;
        QTest::newRow("list without a live match") << MatchList{make_match(1, MatchStatus::SCHEDULED)} << false << 30000;
        QTest::newRow("empty list") << MatchList{} << false << 30000;
        QTest::newRow("failure after a live list keeps 15 s")
            << MatchList{make_match(2, MatchStatus::LIVE)} << true << 15000;
        QTest::newRow("failure after a quiet list keeps 30 s")
            << MatchList{make_match(1, MatchStatus::SCHEDULED)} << true << 30000;
    }
    // The first fetch succeeds in all rows; in the failing rows a second one throws. A failure
    // must leave the interval chosen by the last list that did arrive.
    void interval_follows_the_last_outcome()
    {
        QFETCH(MatchList, first);
        QFETCH(bool, second_fails);
        QFETCH(int, interval);
        ScriptedClient client;
        std::atomic_int calls{0};
        client.answer = [&](const QDate &) {
            // Counts before it tests, so the number advances in the succeeding rows too. Only the
            // second call can throw.
            if (++calls == 2 && second_fails)
                throw std::runtime_error("scoreboard broke");
            return first;
        };
        MatchController controller(client);
        QSignalSpy data(&controller, &MatchController::data_updated);
        QSignalSpy errors(&controller, &MatchController::error_occurred);
        controller.set_active(true);
        QVERIFY(data.wait());
        if (second_fails) {
            QTest::qWait(30);
            // The first list is milliseconds old here, yet the client is asked again: refresh_now
            // does not settle for the cached list. The error cannot come from a timer tick either,
            // since the shortest interval in use is 15 s and wait() gives up after 5.
            controller.refresh_now();
            QVERIFY(errors.wait());
        }
        QVERIFY(controller.refresh_timer().isActive());
        QCOMPARE(controller.refresh_timer().interval(), interval);
        // Left out after a failure, where only the interval is pinned and not the time left. For
        // 15000 the bound is 14100, just under the 14250 that a timer firing 5 % early would show.
        if (!second_fails) {
            // Setting the interval restarted the timer: the next tick is one
            // full interval after the list arrived (a coarse timer may fire
            // up to 5 % early).
            QVERIFY2(controller.refresh_timer().remainingTime() > interval * 94 / 100,
                     qPrintable(QString::number(controller.refresh_timer().remainingTime())));
        }
    }

    // Activating again resets the interval even when the cached list holds a live match, so the
    // short interval comes from a fetched list and not from a cached one.
    void set_active_brings_back_the_normal_interval()
    {
        ScriptedClient client;
        client.answer = [](const QDate &) { return MatchList{make_match(2, MatchStatus::LIVE)}; };
        MatchController controller(client);
        QSignalSpy data(&controller, &MatchController::data_updated);
        controller.set_active(true);
        QVERIFY(data.wait());
        QCOMPARE(controller.refresh_timer().interval(), 15000);
        // Served from the cache, and still back to 30 s until the next live list.
        controller.set_active(true);
        // The count has grown without the event loop running, so a cached list is announced inside
        // the set_active call itself.
        QCOMPARE(data.size(), 2);
        QCOMPARE(controller.refresh_timer().interval(), 30000);
        controller.set_active(false);
        QVERIFY(!controller.refresh_timer().isActive());
    }

    // Uses 40 ms for live lists and 5000 ms otherwise. Since the second wait gives up after 2000
    // ms, a second list can only come from a tick of the live interval.
    void timer_ticks_refetch()
    {
        ScriptedClient client;
        client.answer = [](const QDate &) { return MatchList{make_match(2, MatchStatus::LIVE)}; };
        FakeClock clock;
        MatchController controller(client, {40, 5000, clock.clock(), {}});
        QSignalSpy data(&controller, &MatchController::data_updated);
        controller.set_active(true);
        QVERIFY(data.wait());
        // A live list brings the short interval; the tick finds the entry
        // expired (the clock moved past 10 s) and fetches again.
        *clock.now += 10.0;
        QVERIFY(data.wait(2000));
        // The fake clock stands still again after its jump, so the second list stays fresh and
        // further ticks ask for nothing.
        QCOMPARE(client.asked().size(), 2);
    }

    // A live list is still good at 9 s and expired at exactly 10 s. For a quiet list the rows only
    // bracket the limit: good at 5 s, expired by 29 s, which is before the next 30 s tick.
    void cache_answers_a_quick_reopen_data()
    {
        QTest::addColumn<MatchStatus>("status");
        QTest::addColumn<double>("later");
        QTest::addColumn<bool>("from_cache");
        QTest::newRow("quiet list 5 s later") << MatchStatus::SCHEDULED << 5.0 << true;
        QTest::newRow("quiet list 29 s later") << MatchStatus::SCHEDULED << 29.0 << false;
        QTest::newRow("live list 9 s later") << MatchStatus::LIVE << 9.0 << true;
        QTest::newRow("live list 10 s later") << MatchStatus::LIVE << 10.0 << false;
    }
    void cache_answers_a_quick_reopen()
    {
        QFETCH(MatchStatus, status);
        QFETCH(double, later);
        QFETCH(bool, from_cache);
        ScriptedClient client;
        client.answer = [&](const QDate &) { return MatchList{make_match(3, status)}; };
        FakeClock clock;
        MatchController controller(client, {MatchController::LIVE_MS, MatchController::NORMAL_MS, clock.clock(), {}});
        QSignalSpy data(&controller, &MatchController::data_updated);
        QSignalSpy loading(&controller, &MatchController::loading_state);
        controller.set_active(true);
        QVERIFY(data.wait());
        // The list can be announced before the controller counts as idle. Activating too early
        // would run into the fetch still in progress instead of putting the question to the cache.
        QTRY_VERIFY(!controller.is_fetching());
        // Drops the on and off of the first fetch, so the counts below belong to the reopening
        // alone.
        loading.clear();

        *clock.now += later;
        controller.set_active(true);
        if (from_cache) {
            // At once, without loading signals and without a request.
            QCOMPARE(data.size(), 2);
            QCOMPARE(announced(data, 1), announced(data, 0));
            QCOMPARE(loading.size(), 0);
            QTest::qWait(30);
            QCOMPARE(client.asked().size(), 1);
        } else {
            // An expired entry is not shown while the new one loads: right after the call there is
            // a loading signal but still only the first list.
            QCOMPARE(data.size(), 1);
            QCOMPARE(loading.size(), 1);
            QVERIFY(data.wait());
            QCOMPARE(client.asked().size(), 2);
        }
    }

    // The row with delta 0 picks the day that is already selected, which must still fetch and not
    // fall back on the fresh cache entry.
    void set_date_and_navigate_fetch_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("use_navigate");
        QTest::newRow("set_date with the selected date") << 0 << false;
        QTest::newRow("set_date with another date") << 3 << false;
        QTest::newRow("navigate(-1)") << -1 << true;
        QTest::newRow("navigate(1)") << 1 << true;
    }
    void set_date_and_navigate_fetch()
    {
        QFETCH(int, delta);
        QFETCH(bool, use_navigate);
        ScriptedClient client;
        MatchController controller(client);
        QSignalSpy data(&controller, &MatchController::data_updated);
        QSignalSpy loading(&controller, &MatchController::loading_state);
        controller.set_active(true);
        QVERIFY(data.wait());
        // Waits until the controller is idle, so the date change starts its own fetch at once and
        // its loading signal is there to count.
        QTRY_VERIFY(!controller.is_fetching());

        const QDate today = QDate::currentDate();
        const QDate target = today.addDays(delta);
        if (use_navigate)
            controller.navigate(delta);
        else
            controller.set_date(target);
        // The selection changes inside the call. The loading count that follows is 3: on and off
        // from the first fetch, and on from the one just started.
        QCOMPARE(controller.selected_date(), target);
        // The entry of the target was dropped: a fetch, even for the same day.
        QCOMPARE(loading.size(), 3);
        QVERIFY(data.wait());
        QCOMPARE(client.asked(), (QList<QDate>{today, target}));
    }

    // The calendar moves on while the controller runs: with today selected
    // the selection follows to the new today at the next refresh, a day
    // picked by hand stays.
    void selection_follows_the_calendar_data()
    {
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<int>("picked");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDate>("fetched");
        // Fifteen seconds lie between these two moments, but the date changes, so the rows built
        // on them test the calendar day and not the time that passed.
        const QDateTime late(QDate(2027, 1, 2), QTime(23, 59, 50));
        const QDateTime early(QDate(2027, 1, 3), QTime(0, 0, 5));
        QTest::newRow("midnight with today selected") << late << 0 << early << QDate(2027, 1, 3);
        // Here the picked day turns into today. The fetched date would be the same if the
        // selection had followed, so it is the missing date_followed_today signal that tells the
        // two apart.
        QTest::newRow("midnight with tomorrow picked") << late << 1 << early << QDate(2027, 1, 3);
        QTest::newRow("midnight with yesterday picked") << late << -1 << early << QDate(2027, 1, 1);
        QTest::newRow("midnight with the day after tomorrow picked") << late << 2 << early << QDate(2027, 1, 4);
        // Following also works backwards: from 3 January 00:30 to 2 January 23:30, the selection
        // returns to 2 January.
        QTest::newRow("clock set back an hour across midnight")
            << QDateTime(QDate(2027, 1, 3), QTime(0, 30)) << 0 << QDateTime(QDate(2027, 1, 2), QTime(23, 30))
            << QDate(2027, 1, 2);
        QTest::newRow("resumed two days later") << late << 0 << late.addDays(2) << QDate(2027, 1, 4);
        QTest::newRow("an hour later, the same day") << QDateTime(QDate(2027, 1, 2), QTime(9, 0)) << 0
                                                    << QDateTime(QDate(2027, 1, 2), QTime(10, 0)) << QDate(2027, 1, 2);
    }

    // Two clocks are at work: the fake one ages the cache, and the date function says which day is
    // today. Both must move for a refetch on a new day, and a normal interval of 30 ms makes the
    // next tick come quickly.
    void selection_follows_the_calendar()
    {
        QFETCH(QDateTime, before);
        QFETCH(int, picked);
        QFETCH(QDateTime, after);
        QFETCH(QDate, fetched);
        ScriptedClient client;
        // The match id is the Julian day that was asked for, so an announced list shows which date
        // it belongs to.
        client.answer = [](const QDate &d) { return MatchList{make_match(d.toJulianDay(), MatchStatus::SCHEDULED)}; };
        FakeClock clock;
        auto now = std::make_shared<QDateTime>(before);
        MatchController controller(client, {MatchController::LIVE_MS, 30, clock.clock(), [now] { return now->date(); }});
        QSignalSpy data(&controller, &MatchController::data_updated);
        QSignalSpy followed(&controller, &MatchController::date_followed_today);
        QCOMPARE(controller.selected_date(), before.date());
        // A picked day starts its fetch through set_date alone; otherwise set_active does it.
        // Either way, the set_active(true) after the first list leaves the controller active with
        // its timer running.
        if (picked != 0)
            controller.set_date(before.date().addDays(picked));
        else
            controller.set_active(true);
        QVERIFY(data.wait());
        controller.set_active(true);

        // The cached list has aged when the calendar moves on: the next
        // tick fetches.
        *now = after;
        *clock.now += 60.0;
        // No event loop runs between moving the clocks and this line, so the next list announced
        // is one delivered after the change. The 60 s added are well past the age at which a quiet
        // list expires.
        data.clear();
        QVERIFY(data.wait());
        QCOMPARE(client.asked().last(), fetched);
        QCOMPARE(controller.selected_date(), fetched);
        QCOMPARE(controller.today(), after.date());
        QCOMPARE(announced(data, 0).at(0).id, fetched.toJulianDay());
        // With today picked, going from 2 to 3 January gives one signal, while 09:00 to 10:00 on
        // the same day gives none. A day picked by hand gives none in any row.
        const bool follows = picked == 0 && after.date() != before.date();
        QCOMPARE(followed.size(), follows ? 1 : 0);
        if (follows)
            QCOMPARE(followed.at(0).at(0).toDate(), fetched);
    }

    void loading_ends_before_the_outcome_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("failure: loaded, then the error")
            << true << QStringList{QStringLiteral("loading"), QStringLiteral("loaded"),
                                   QStringLiteral("error HTTP 418 do placar")};
        QTest::newRow("list: loaded, then the list")
            << false << QStringList{QStringLiteral("loading"), QStringLiteral("loaded"), QStringLiteral("data")};
    }
    // All three signals write to one log because their relative order is what matters, and
    // separate spies would not show it.
    void loading_ends_before_the_outcome()
    {
        QFETCH(bool, fails);
        QFETCH(QStringList, expected);
        ScriptedClient client;
        client.answer = [fails](const QDate &) -> MatchList {
            // The text of a FetchError has to reach error_occurred unchanged; the log only puts
            // "error " in front.
            if (fails)
                throw FetchError(QStringLiteral("HTTP 418 do placar"));
            return {make_match(4, MatchStatus::SCHEDULED)};
        };
        MatchController controller(client);
        QStringList log;
        connect(&controller, &MatchController::loading_state, this,
                [&log](bool on) { log.append(on ? QStringLiteral("loading") : QStringLiteral("loaded")); });
        connect(&controller, &MatchController::error_occurred, this,
                [&log](const QString &text) { log.append(QStringLiteral("error ") + text); });
        connect(&controller, &MatchController::data_updated, this,
                [&log](const MatchList &) { log.append(QStringLiteral("data")); });
        controller.set_active(true);
        QTRY_COMPARE(log.size(), 3);
        // Gives a surplus fourth signal the chance to arrive, which would make the comparison
        // fail.
        QTest::qWait(30);
        QCOMPARE(log, expected);
        // The timer goes on, so the next tick fetches again.
        QVERIFY(controller.refresh_timer().isActive());
    }

    // The day changes while today's list is still held back. That list must not be shown under the
    // new day, and the new day has to be fetched without another call from the test.
    void list_of_a_day_no_longer_selected_is_not_announced()
    {
        ScriptedClient client;
        client.hold = true;
        client.answer = [](const QDate &d) {
            return MatchList{make_match(d.toJulianDay(), MatchStatus::SCHEDULED)};
        };
        MatchController controller(client);
        QSignalSpy data(&controller, &MatchController::data_updated);
        QSignalSpy loading(&controller, &MatchController::loading_state);
        const QDate today = QDate::currentDate();
        const QDate tomorrow = today.addDays(1);

        controller.set_active(true);
        QTRY_COMPARE(client.asked().size(), 1);
        controller.set_date(tomorrow);
        // Changing the day does not start a fetch beside the running one; tomorrow is asked for
        // only once today's call has returned.
        QCOMPARE(client.asked().size(), 1);
        // Cleared before the release. In the opposite order the follow-up call for tomorrow could
        // still see hold set and wait at an empty gate.
        client.hold = false;
        client.release();

        // Today's list waits in the cache; tomorrow is fetched right after.
        QTRY_COMPARE(data.size(), 1);
        QCOMPARE(announced(data, 0).at(0).id, tomorrow.toJulianDay());
        QCOMPARE(client.asked(), (QList<QDate>{today, tomorrow}));
        // Two fetches, each with its own on and off, although only one of them ended in an
        // announcement.
        QTRY_COMPARE(loading.size(), 4);
        QTest::qWait(30);
        QCOMPARE(data.size(), 1);
    }

    // The same change of day, but today's fetch fails. Its error must be dropped, since it would
    // otherwise appear over a day that loaded well.
    void failure_for_a_day_no_longer_selected_is_not_announced()
    {
        ScriptedClient client;
        client.hold = true;
        client.answer = [](const QDate &d) -> MatchList {
            if (d == QDate::currentDate())
                throw std::runtime_error("falhou");
            return {make_match(1, MatchStatus::SCHEDULED)};
        };
        MatchController controller(client);
        QSignalSpy data(&controller, &MatchController::data_updated);
        QSignalSpy errors(&controller, &MatchController::error_occurred);
        controller.set_active(true);
        QTRY_COMPARE(client.asked().size(), 1);
        controller.navigate(-1);
        client.hold = false;
        client.release();
        QVERIFY(data.wait());
        // Yesterday is fetched only after today's call has ended, so by now the failure is over
        // and an error signal would have been recorded.
        QCOMPARE(errors.size(), 0);
        QCOMPARE(client.asked().size(), 2);
        QCOMPARE(client.asked().at(1), QDate::currentDate().addDays(-1));
    }

    // Follows one list all the way: two scoreboards and the live service answer over HTTP, the
    // client parses them, the scoring is merged and the result is delivered on the test thread.
    void whole_road_over_http()
    {
        const QString dir = fixtures_dir();
        if (dir.isEmpty())
            QSKIP("captured answers not found");
        const QByteArray wta =
            read_file(dir + QStringLiteral("/espn/wta-scoreboard-2026-10-19-fieldtrimmed-in-progress-possession.json"));
        // Fixtures that are not there at all skip the test, but an empty capture in a folder that
        // exists is a failure.
        QVERIFY(!wta.isEmpty());
        LocalServer server;
        // The other tour has no events, so any match in the result comes from the capture below.
        server.serve("/apis/site/v2/sports/tennis/atp/scoreboard", R"({"events":[]})");
        // This capture lost the groupings' slugs; give them back from the display names.
        nlohmann::json board = nlohmann::json::parse(wta.toStdString());
        for (auto &event : board["events"]) {
            for (auto &grouping : event["groupings"]) {
                // A grouping without a display name reads as an empty text and so counts as
                // singles.
                const bool doubles = grouping["grouping"].value("displayName", "").find("Doubles") != std::string::npos;
                grouping["grouping"]["slug"] = doubles ? "womens-doubles" : "womens-singles";
            }
        }
        server.serve("/apis/site/v2/sports/tennis/wta/scoreboard", board.dump());
        // The live service lists the match the other way round.
        nlohmann::json live_game = {
            {"statusGroup", 3},
            {"homeCompetitor", {{"name", "M. Stoiana"}, {"inPossession", true}}},
            {"awayCompetitor", {{"name", "Oliynykova O."}}},
            {"stages",
             {{{"shortName", "S1"}, {"homeCompetitorScore", 4.0}, {"awayCompetitorScore", 6.0}, {"isEnded", true}},
              {{"shortName", "S2"}, {"homeCompetitorScore", 3.0}, {"awayCompetitorScore", 1.0}, {"isLive", true}},
              {{"shortName", "Game"}, {"homeCompetitorScore", 40.0}, {"awayCompetitorScore", 30.0}, {"isLive", true}}}}};
        nlohmann::json live_answer = nlohmann::json::object();
        // Builds the one-element list explicitly. Bare braces around a single json value can be
        // taken as a copy of that value, which would lose the list.
        live_answer["games"] = nlohmann::json::array({live_game});
        server.serve("/web/games/", live_answer.dump());
        server.start();
        qputenv("CORVANE_ESPN_API_BASE", server.base_url().toUtf8());
        qputenv("CORVANE_365_API_BASE", server.base_url().toUtf8());

        ESPNClient client;
        client.set_today_provider([] { return QDate(2026, 10, 20); });
        MatchController controller(client);
        // Doubles as the sign of arrival: it stays null until data_updated is delivered, and then
        // holds the receiving thread.
        QThread *delivered_on = nullptr;
        MatchList got;
        connect(&controller, &MatchController::data_updated, this, [&](const MatchList &matches) {
            delivered_on = QThread::currentThread();
            got = matches;
        });
        controller.set_date(QDate(2026, 10, 20));
        QVERIFY(controller.is_fetching());
        QTRY_VERIFY(delivered_on);
        QCOMPARE(delivered_on, QThread::currentThread());
        // One request for each of the two scoreboards and one for the live service.
        QCOMPARE(server.request_count(), 3);

        const auto live = std::find_if(got.cbegin(), got.cend(), [](const Match &m) { return m.status == MatchStatus::LIVE; });
        // Must hold before the iterator is followed below; with no live match it would point past
        // the end.
        QVERIFY(live != got.cend());
        QCOMPARE(live->home_player.short_name, QStringLiteral("O. Oliynykova"));
        // Scoring from the live service, turned to the scoreboard's sides.
        QCOMPARE(live->sets, (QList<SetScore>{SetScore{6, 4, {}, {}}}));
        // The service gives 3 to 1 in the running set with Stoiana as home. The scoreboard has
        // Oliynykova at home, so the score reads 1 to 3; likewise 40 to 30 becomes 30 to 40, and
        // the serve moves to "away".
        QCOMPARE(live->current_set_home, 1);
        QCOMPARE(live->current_set_away, 3);
        QCOMPARE(live->current_game_home, 30);
        QCOMPARE(live->current_game_away, 40);
        QCOMPARE(live->current_server, QStringLiteral("away"));
        QCOMPARE(controller.refresh_timer().interval(), 15000);

        // The local server goes away with this function, so later tests must not be left pointing
        // at it.
        qputenv("CORVANE_365_API_BASE", m_live.base_url().toUtf8());
        qunsetenv("CORVANE_ESPN_API_BASE");
    }

    // Each row stalls a different request: the scoreboard of the ESPN client, the plain HTTP
    // scoreboard, or the live scoring asked after a scoreboard that did answer.
    void quitting_during_a_stalled_fetch_data()
    {
        QTest::addColumn<bool>("espn");
        QTest::addColumn<QByteArray>("scoreboard");
        QTest::addColumn<QByteArray>("live_path");
        QTest::newRow("scoreboard client stalls") << true << QByteArray() << QByteArray("/web/games/");
        QTest::newRow("scoreboard stalls") << false << QByteArray("/stall") << QByteArray("/web/games/");
        QTest::newRow("live scoring stalls") << false << QByteArray("/live-list") << QByteArray("/stall-live");
    }
    // Destroys the controller while its fetch waits on a server that does not answer. The
    // destructor has to interrupt that request and must not sit it out.
    void quitting_during_a_stalled_fetch()
    {
        QFETCH(bool, espn);
        QFETCH(QByteArray, scoreboard);
        QFETCH(QByteArray, live_path);
        LocalServer server;
        auto stall = [&server](const httplib::Request &, httplib::Response &res) {
            server.stall_point();
            res.set_content("1 finished\n", "text/plain");
        };
        // The handlers are in place before the server starts. A prefix such as /stall-live belongs
        // to the base address, and the service's own path follows it.
        server.server().Get("/stall", stall);
        server.server().Get("/stall-espn/apis/site/v2/sports/tennis/atp/scoreboard", stall);
        server.server().Get("/stall-live/web/games/", stall);
        server.serve("/live-list", "1 inprogress\n", 200, "text/plain");
        server.start();
        qputenv("CORVANE_365_API_BASE", (server.base_url() + QString::fromLatin1(live_path)).toUtf8());
        qputenv("CORVANE_ESPN_API_BASE", (server.base_url() + QStringLiteral("/stall-espn")).toUtf8());

        std::unique_ptr<TennisAPIClient> client;
        if (espn)
            client = std::make_unique<ESPNClient>();
        else
            client = std::make_unique<HttpScoreboard>(server.base_url() + QString::fromLatin1(scoreboard));
        auto controller = std::make_unique<MatchController>(*client);
        controller->set_active(true);
        // Shows that the intended request is the one that hangs: live scoring is the second
        // request, after the scoreboard's answer, while in the other rows the first request stalls
        // already.
        QTRY_COMPARE(server.request_count(), live_path == "/stall-live" ? 2 : 1);
        QTest::qWait(50);
        QVERIFY(controller->is_fetching());

        QElapsedTimer timer;
        timer.start();
        // Only the controller is destroyed inside the timed stretch; the client it uses lives on
        // until the test returns.
        controller.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        qputenv("CORVANE_365_API_BASE", m_live.base_url().toUtf8());
        qunsetenv("CORVANE_ESPN_API_BASE");
    }

private:
    // Members of the test object and not locals, so both stay in place for the whole run of tests.
    TempHome m_home;
    LocalServer m_live;
};

// Runs with a core application only: signals, timers and waits work, and no display is needed.
QTEST_GUILESS_MAIN(TestController)
#include "test_controller.moc"
