#pragma once

#include "api/base.h"
#include "core/cache.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class FetchWorker;

// Keeps the selected day's list of matches up to date: a refresh timer
// (15 s after a list with a live match, 30 s otherwise), a short-lived cache
// and at most one background fetch.
//
// A list that arrives for a day that is no longer selected is cached but not
// announced (nor is a failure of such a fetch), and the selected day is
// fetched as soon as that fetch ends, so every announced list and error is
// the selected day's.
//
// The selected day follows the calendar: when a refresh finds that the
// local date has changed since the last one (midnight, or a clock that
// jumped: set back, set forward, a resume from suspend) and today was
// selected, the new today is selected and fetched. A day picked by hand
// stays picked.
class MatchController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchController)

public:
    static constexpr int LIVE_MS = 15000;
    static constexpr int NORMAL_MS = 30000;

    // The refresh intervals, the cache's clock and the calendar's (the
    // local date of today); tests shorten or drive them.
    struct Timing {
        int live_ms = LIVE_MS;
        int normal_ms = NORMAL_MS;
        MatchCache::Clock clock;
        std::function<QDate()> today;
    };

    explicit MatchController(TennisAPIClient &client, QObject *parent = nullptr);
    MatchController(TennisAPIClient &client, Timing timing, QObject *parent = nullptr);
    // Aborts a running fetch and waits for its thread.
    ~MatchController() override;

    QDate selected_date() const { return m_selected_date; }
    // The local date of today, by the controller's calendar.
    QDate today() const;
    FlagCache &flag_cache() { return m_flag_cache; }
    // Read-only view of the refresh timer (interval and whether it runs).
    const QTimer &refresh_timer() const { return m_timer; }
    bool is_fetching() const;

    void set_active(bool active);
    void set_date(const QDate &target);
    void navigate(int delta);
    void refresh_now();

signals:
    // Today was selected and the calendar moved on: the new today is
    // selected and its list is on the way. Emitted by a refresh, before it
    // fetches; set_date never emits it.
    void date_followed_today(const QDate &today);
    void data_updated(const MatchList &matches);
    void error_occurred(const QString &text);
    void loading_state(bool loading);

private:
    void _refresh();
    // Selects the new today when the date changed with today selected.
    void _follow_the_calendar();
    void _on_done(const QDate &date, const MatchList &matches);
    void _on_error(const QDate &date, const QString &text);
    void _on_worker_finished(quint64 generation);

    TennisAPIClient &m_client;
    Timing m_timing;
    MatchCache m_cache;
    FlagCache m_flag_cache;
    QTimer m_timer;
    QDate m_selected_date;
    // Today as of the last refresh or pick.
    QDate m_today;
    QPointer<FetchWorker> m_worker;
    quint64 m_generation = 0; // counts the workers started
};
