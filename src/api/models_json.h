#pragma once

#include "api/models.h"

#include <nlohmann/json.hpp>

// The match records as JSON objects whose members carry the records' field
// names in their order: states as their values ("inprogress"), draws as
// their codes ("MS"), absent values as null. Used by the developer tools and
// the demo data.
nlohmann::ordered_json player_to_json(const Player &player);
nlohmann::ordered_json set_score_to_json(const SetScore &set);
nlohmann::ordered_json tournament_to_json(const Tournament &tournament);
nlohmann::ordered_json match_to_json(const Match &match);
