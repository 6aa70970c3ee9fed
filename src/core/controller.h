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
class MatchController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchController)

public:
    explicit MatchController(TennisAPIClient &client, QObject *parent = nullptr);
    ~MatchController() override;

    QDate selected_date() const { return m_selected_date; }
    FlagCache &flag_cache() { return m_flag_cache; }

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
    void _on_error(const QString &text);

    TennisAPIClient &m_client;
    MatchCache m_cache;
    FlagCache m_flag_cache;
    QTimer m_timer;
    QDate m_selected_date;
    QPointer<FetchWorker> m_worker;
};
