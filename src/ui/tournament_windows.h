#pragma once

#include "api/models.h"

#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>
#include <utility>

// The dates on which each tournament is played, learnt from the matches as
// they arrive: from the earliest start to the latest end seen under its
// name. A window only grows; none is ever forgotten.
class TournamentWindows final
{
public:
    // Matches with empty or unparsable tournament dates add nothing.
    void ingest(const MatchList &matches);

    // The days the date bar offers for a tournament: its window when known.
    // For all tournaments (none given): from the earliest start to the
    // latest end of every window. Without a known window: a week before
    // today to two weeks after.
    std::pair<QDate, QDate> range_for(const std::optional<QString> &tournament, const QDate &today) const;

private:
    QMap<QString, QPair<QDate, QDate>> m_windows;
};
