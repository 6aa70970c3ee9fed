#pragma once

#include "api/models.h"

#include <QDate>

// The abstract source of match data. The controller and its fetch worker
// know only this interface. get_matches runs on a worker thread, so an
// implementation touches no user-interface object. Network failures and
// unreadable answers become an empty or partial list; anything else it
// cannot absorb is thrown as a std::exception whose what() is shown to the
// user on the popup's error line.
class TennisAPIClient
{
public:
    virtual ~TennisAPIClient();

    virtual MatchList get_matches(const QDate &for_date) = 0;
    virtual QList<Tournament> get_tournaments(const QDate &for_date) = 0;
    virtual bool health_check() = 0;

    // Stops a transfer in progress from another thread (used when quitting).
    virtual void abort() {}
};
