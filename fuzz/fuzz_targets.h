#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The bodies of the fuzz targets: each takes any bytes as one outside input
// (a service answer or a store file) and runs the code that reads it. Any
// crash or sanitizer report is a fault; so is a broken promise of the code
// under test, which the target reports and ends with abort().
//
// The libFuzzer programs (fuzz_<name>, sanitizer builds only) call one of
// them per input; the regression test replays the saved inputs of
// tests/data/fuzz/<name>/ through the same functions in every build.
//
// The store targets write the input to $CORVANE_HOME/.corvane/<file>: it must point
// at a scratch folder (prepare_scratch_home() or a test's TempHome).
namespace fuzz {

// The scoreboard answer: matches_from_answers.
void scoreboard(const QByteArray &data);
// The live scoring answer: parse_live_games.
void live_scoring(const QByteArray &data);
// A scoreboard answer and a live scoring answer, separated by the first NUL
// byte (neither can hold one), parsed and merged by the live enrichment.
void enrichment(const QByteArray &data);

// Store loaders: construct the store over the file, use it, change it once,
// and check that what it saved reads back as a valid store.
void settings_store(const QByteArray &data);
void watchlist_store(const QByteArray &data);
void player_cache(const QByteArray &data);
void notified_started(const QByteArray &data);
void notification_history(const QByteArray &data);

struct Target {
    const char *name;
    void (*run)(const QByteArray &data);
};
// Every target, by the name of its fuzz program without "fuzz_".
const std::vector<Target> &all_targets();

// Points CORVANE_HOME, HOME and APPDATA at a new temporary folder for the rest of the
// process (the fuzz programs call it once at start).
void prepare_scratch_home();

} // namespace fuzz
