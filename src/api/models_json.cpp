/*
 * Builds each JSON object by assigning its members one by one; ordered_json keeps insertion order,
 * so the order of the assignments is the order of the output. Small helpers turn strings into
 * UTF-8 and empty optionals into null, and match_to_json nests what the other converters return.
 */
#include "api/models_json.h"

using nlohmann::ordered_json;

namespace {

// toStdString gives UTF-8, which the JSON library expects. An empty string stays "" and does not
// become null, so "empty" and "absent" remain distinct.
ordered_json text(const QString &value)
{
    return value.toStdString();
}

ordered_json optional_text(const std::optional<QString> &value)
{
    // A default-constructed ordered_json is null, so the member is still written when the value is
    // absent.
    return value ? text(*value) : ordered_json();
}

ordered_json optional_int(const std::optional<int> &value)
{
    return value ? ordered_json(*value) : ordered_json();
}

ordered_json optional_player(const std::optional<Player> &player)
{
    return player ? player_to_json(*player) : ordered_json();
}

} // namespace

ordered_json player_to_json(const Player &player)
{
    ordered_json out = ordered_json::object();
    out["name"] = text(player.name);
    out["short_name"] = text(player.short_name);
    out["country_code"] = text(player.country_code);
    // An unseeded player gets null here, so the object has the same four members either way.
    out["seed"] = optional_int(player.seed);
    return out;
}

ordered_json set_score_to_json(const SetScore &set)
{
    ordered_json out = ordered_json::object();
    out["home"] = set.home;
    out["away"] = set.away;
    out["home_tiebreak"] = optional_int(set.home_tiebreak);
    out["away_tiebreak"] = optional_int(set.away_tiebreak);
    return out;
}

ordered_json tournament_to_json(const Tournament &tournament)
{
    ordered_json out = ordered_json::object();
    out["id"] = tournament.id;
    out["name"] = text(tournament.name);
    out["slug"] = text(tournament.slug);
    out["country"] = text(tournament.country);
    out["surface"] = text(tournament.surface);
    out["start_date"] = text(tournament.start_date);
    out["end_date"] = text(tournament.end_date);
    return out;
}

ordered_json match_to_json(const Match &match)
{
    // Starting from an explicit array makes a match without sets give [] instead of null.
    ordered_json sets = ordered_json::array();
    for (const SetScore &set : match.sets)
        sets.push_back(set_score_to_json(set));

    ordered_json out = ordered_json::object();
    out["id"] = match.id;
    out["tournament"] = tournament_to_json(match.tournament);
    out["category"] = text(category_code(match.category));
    out["round_name"] = text(match.round_name);
    out["court"] = optional_text(match.court);
    out["status"] = text(status_value(match.status));
    out["home_player"] = player_to_json(match.home_player);
    out["away_player"] = player_to_json(match.away_player);
    out["home_partner"] = optional_player(match.home_partner);
    out["away_partner"] = optional_player(match.away_partner);
    // The array was built before the object but is placed here to keep the field order; it is
    // moved to spare a copy and must not be used afterwards.
    out["sets"] = std::move(sets);
    out["current_set_home"] = optional_int(match.current_set_home);
    out["current_set_away"] = optional_int(match.current_set_away);
    out["current_server"] = optional_text(match.current_server);
    out["scheduled_time_utc"] = optional_text(match.scheduled_time_utc);
    out["start_time_utc"] = optional_text(match.start_time_utc);
    out["live_period"] = optional_text(match.live_period);
    out["winner_code"] = optional_text(match.winner_code);
    out["current_game_home"] = optional_int(match.current_game_home);
    out["current_game_away"] = optional_int(match.current_game_away);
    out["is_tiebreak"] = match.is_tiebreak;
    out["retired_code"] = optional_text(match.retired_code);
    return out;
}
