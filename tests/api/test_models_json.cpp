/*
 * Fixes the JSON form of a match, down to the order of its fields. An empty match shows that
 * absent values are written as null instead of being left out, and a filled one is compared with
 * its complete text. The ordered JSON type keeps insertion order, which is what makes both checks
 * of the order possible.
 */
#include "api/models_json.h"

#include <QTest>

using nlohmann::ordered_json;

class TestModelsJson final : public QObject
{
    Q_OBJECT

private slots:
    void empty_match_has_every_field_in_order()
    {
        const ordered_json out = match_to_json(Match{});
        std::vector<std::string> keys;
        for (const auto &item : out.items())
            keys.push_back(item.key());
        const std::vector<std::string> expected = {
            "id", "tournament", "category", "round_name", "court", "status", "home_player", "away_player",
            "home_partner", "away_partner", "sets", "current_set_home", "current_set_away", "current_server",
            "scheduled_time_utc", "start_time_utc", "live_period", "winner_code", "current_game_home",
            "current_game_away", "is_tiebreak", "retired_code"};
        // This runs before the lookups below because indexing a const JSON object with a missing
        // key is undefined; once the names match, each lookup is valid.
        QCOMPARE(keys, expected);
        for (const char *absent : {"court", "home_partner", "away_partner", "current_set_home", "current_server",
                                   "scheduled_time_utc", "winner_code", "current_game_home", "retired_code"})
            QVERIFY2(out[absent].is_null(), absent);
        // A default match counts as a scheduled men's singles match, so these two fields have text
        // even when nothing was filled in.
        QCOMPARE(out["status"].get<std::string>(), std::string("notstarted"));
        QCOMPARE(out["category"].get<std::string>(), std::string("MS"));
        QVERIFY(out["sets"].is_array() && out["sets"].empty());
    }

    void filled_match_keeps_its_values()
    {
        Match m;
        m.id = -42;
        m.tournament = {7, QStringLiteral("Aberto São Paulo"), QStringLiteral("s:1"), {}, {},
                        QStringLiteral("2025-06-01"), QStringLiteral("2025-06-08")};
        m.category = MatchCategory::MIXED_DOUBLES;
        m.status = MatchStatus::CANCELLED;
        m.home_player = {QStringLiteral("Ana Home"), QStringLiteral("A. Home"), QStringLiteral("BRA"), 2};
        m.home_partner = Player{QStringLiteral("Bia"), QStringLiteral("B."), QString(), std::nullopt};
        // The first set carries tie-break points and the second has none, so the output shows
        // numbers once and null once.
        m.sets = {{7, 6, 7, 5}, {1, 0, std::nullopt, std::nullopt}};
        // A zero score is a value and must be written as 0, not as null.
        m.current_set_home = 0;
        m.current_set_away = 3;
        m.current_game_home = 40;
        m.is_tiebreak = true;
        // Assigning even a null string gives the optional court a value, so it comes out as an
        // empty text. In the empty match above it is null.
        m.court = QString();
        const ordered_json out = match_to_json(m);
        // Comparing the whole text also covers the order inside players, sets and the tournament,
        // and that the accented letters are written as UTF-8 rather than escaped.
        QCOMPARE(out.dump(),
                 std::string(R"({"id":-42,"tournament":{"id":7,"name":"Aberto São Paulo","slug":"s:1","country":"",)"
                             R"("surface":"","start_date":"2025-06-01","end_date":"2025-06-08"},"category":"XD",)"
                             R"("round_name":"","court":"","status":"canceled",)"
                             R"("home_player":{"name":"Ana Home","short_name":"A. Home","country_code":"BRA","seed":2},)"
                             R"("away_player":{"name":"","short_name":"","country_code":"","seed":null},)"
                             R"("home_partner":{"name":"Bia","short_name":"B.","country_code":"","seed":null},)"
                             R"("away_partner":null,"sets":[{"home":7,"away":6,"home_tiebreak":7,"away_tiebreak":5},)"
                             R"({"home":1,"away":0,"home_tiebreak":null,"away_tiebreak":null}],)"
                             R"("current_set_home":0,"current_set_away":3,"current_server":null,)"
                             R"("scheduled_time_utc":null,"start_time_utc":null,"live_period":null,"winner_code":null,)"
                             R"("current_game_home":40,"current_game_away":null,"is_tiebreak":true,"retired_code":null})"));
    }
};

QTEST_GUILESS_MAIN(TestModelsJson)
#include "test_models_json.moc"
