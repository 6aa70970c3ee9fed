#pragma once

#include "api/base.h"

// A scoreboard without matches, for widgets that need a controller.
class EmptyClient final : public TennisAPIClient
{
public:
    MatchList get_matches(const QDate &) override { return {}; }
    QList<Tournament> get_tournaments(const QDate &) override { return {}; }
    bool health_check() override { return true; }
};
