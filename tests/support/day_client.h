#pragma once

#include "api/base.h"

#include <QMutex>
#include <QMutexLocker>

// A source of matches that answers every day with the same list (empty until
// set), for widgets fed by a real controller.
class DayClient final : public TennisAPIClient
{
public:
    void set_matches(const MatchList &matches)
    {
        QMutexLocker lock(&m_mutex);
        m_matches = matches;
    }
    MatchList get_matches(const QDate &) override
    {
        QMutexLocker lock(&m_mutex);
        return m_matches;
    }
    QList<Tournament> get_tournaments(const QDate &) override { return {}; }
    bool health_check() override { return true; }

private:
    QMutex m_mutex;
    MatchList m_matches;
};
