/*
 * Keeps one span of dates per tournament name and answers which days to offer. ingest() widens the
 * spans from each batch of matches, and range_for() reads them without changing anything. The
 * caller's today matters only where no span is known.
 */
#include "ui/tournament_windows.h"

#include <algorithm>

void TournamentWindows::ingest(const MatchList &matches)
{
    for (const Match &match : matches) {
        const QString &start_text = match.tournament.start_date;
        const QString &end_text = match.tournament.end_date;
        if (start_text.isEmpty() || end_text.isEmpty())
            continue;
        const QDate start = QDate::fromString(start_text, Qt::ISODate);
        const QDate end = QDate::fromString(end_text, Qt::ISODate);
        if (!start.isValid() || !end.isValid())
            continue;
        const QString &name = match.tournament.name;
        // The union of both spans is stored: 1 to 7 June, then 3 to 10 June, gives 1 to 10 June.
        const auto known = m_windows.constFind(name);
        if (known == m_windows.constEnd())
            m_windows.insert(name, {start, end});
        else
            m_windows.insert(name, {std::min(known->first, start), std::max(known->second, end)});
    }
}

std::pair<QDate, QDate> TournamentWindows::range_for(const std::optional<QString> &tournament,
                                                     const QDate &today) const
{
    if (!tournament) {
        // first() needs a non-empty map, so this case leaves before the loop is seeded with it.
        if (m_windows.isEmpty())
            return {today.addDays(-7), today.addDays(14)};
        QDate start = m_windows.first().first;
        QDate end = m_windows.first().second;
        for (const auto &window : m_windows) {
            start = std::min(start, window.first);
            end = std::max(end, window.second);
        }
        return {start, end};
    }
    if (const auto known = m_windows.constFind(*tournament); known != m_windows.constEnd())
        return {known->first, known->second};
    return {today.addDays(-7), today.addDays(14)};
}
