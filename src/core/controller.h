#pragma once

#include "api/base.h"
#include "core/cache.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>

class FetchWorker;

// Keeps the selected day's list of matches up to date: a refresh timer
// (15 s after a list with a live match, 30 s otherwise), a short-lived cache
// and at most one background fetch.
//
// A list that arrives for a day that is no longer selected is cached but not
// announced (nor is a failure of such a fetch), and the selected day is
// fetched as soon as that fetch ends, so every announced list and error is
// the selected day's.
class MatchController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchController)

public:
    static constexpr int LIVE_MS = 15000;
    static constexpr int NORMAL_MS = 30000;

    // The refresh intervals and the cache's clock; tests shorten or drive them.
    struct Timing {
        int live_ms = LIVE_MS;
        int normal_ms = NORMAL_MS;
        MatchCache::Clock clock;
    };

    explicit MatchController(TennisAPIClient &client, QObject *parent = nullptr);
    MatchController(TennisAPIClient &client, Timing timing, QObject *parent = nullptr);
    // Aborts a running fetch and waits for its thread.
    ~MatchController() override;

    QDate selected_date() const { return m_selected_date; }
    FlagCache &flag_cache() { return m_flag_cache; }
    // Read-only view of the refresh timer (interval and whether it runs).
    const QTimer &refresh_timer() const { return m_timer; }
    bool is_fetching() const;

    void set_active(bool active);
    void set_date(const QDate &target);
    void navigate(int delta);
    void refresh_now();

signals:
    void data_updated(const MatchList &matches);
    void error_occurred(const QString &text);
    void loading_state(bool loading);

private:
    void _refresh();
    void _on_done(const QDate &date, const MatchList &matches);
    void _on_error(const QDate &date, const QString &text);
    void _on_worker_finished(quint64 generation);

    TennisAPIClient &m_client;
    Timing m_timing;
    MatchCache m_cache;
    FlagCache m_flag_cache;
    QTimer m_timer;
    QDate m_selected_date;
    QPointer<FetchWorker> m_worker;
    quint64 m_generation = 0; // counts the workers started
};
