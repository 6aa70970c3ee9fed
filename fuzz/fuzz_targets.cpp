/*
 * Feeds arbitrary bytes to the answer parsers and the store loaders and aborts when a result
 * breaks a rule. The parser targets work in memory. The store targets write the bytes to the
 * store's own file, open the store over it and change it, then open the store again to see that
 * the change was saved. They all use the folder that the environment names, so
 * prepare_scratch_home() or a test's own setup must come first.
 */
#include "fuzz_targets.h"

#include "api/espn.h"
#include "api/scores365.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/store_file.h"
#include "core/watchlist.h"
#include "core/worker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

[[noreturn]] void fail(const char *target, const char *what)
{
    std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
    // abort() need not flush open streams, so the message is pushed out before it.
    std::fflush(stderr);
    std::abort();
}

void check(bool condition, const char *target, const char *what)
{
    if (!condition)
        fail(target, what);
}

// The day asked for: the first match date of the answer, so that the date
// filter lets the answer's own matches through; a fixed day otherwise.
QDate day_of(const QByteArray &body)
{
    // Matches plain text, not parsed JSON, so it also works on a broken answer and finds the key
    // at any depth. Only the first 64 KiB (1 << 16 bytes) are searched.
    static const QRegularExpression date(QStringLiteral("\"(?:date|startDate)\"\\s*:\\s*\"(\\d{4}-\\d{2}-\\d{2})"));
    const QRegularExpressionMatch found = date.match(QString::fromUtf8(body.left(1 << 16)));
    // Digits of the right form can still be no date: 2026-13-40 matches, fromString gives an
    // invalid QDate, and the fixed day is used.
    const QDate day = found.hasMatch() ? QDate::fromString(found.captured(1), Qt::ISODate) : QDate();
    return day.isValid() ? day : QDate(2026, 7, 6);
}

// The matches of one tour's answer, as the scoreboard client reads it: a
// FieldError ends the fetch with an empty list; nothing else may escape.
MatchList scoreboard_matches(const QByteArray &body)
{
    const QDate day = day_of(body);
    try {
        // The same day is both the requested date and today, so the result depends on the input
        // alone and not on the real clock.
        return espn::matches_from_answers({body}, {day, day, false});
    } catch (const espn::FieldError &) {
        return {};
    }
}

void write_store_file(const QString &name, const QByteArray &bytes)
{
    // mkpath also succeeds when the folder is already there, as it is from the second input on.
    QDir().mkpath(store_folder());
    QFile file(store_path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("store", "cannot write the scratch store file");
    // The file is closed when QFile goes out of scope, so the bytes are written out before the
    // caller constructs its store.
    file.write(bytes);
}

// The saved file must read back as a value of the store's shape.
nlohmann::ordered_json saved(const QString &name, const char *target, bool object)
{
    const StoreRead read = read_store(name);
    check(read.ok(), target, "the saved store file does not read back as JSON");
    // The caller says which shape its store keeps: true for an object, false for a list.
    check(object ? read.value.is_object() : read.value.is_array(), target, "the saved store file has the wrong shape");
    return read.value;
}

} // namespace

void scoreboard(const QByteArray &data)
{
    const MatchList matches = scoreboard_matches(data);
    // Comparing neighbours is enough to prove the whole order. Equal ranks are allowed, and a list
    // of none or one passes.
    for (qsizetype i = 1; i < matches.size(); ++i)
        check(espn::sort_rank(matches[i - 1].status) <= espn::sort_rank(matches[i].status), "scoreboard",
              "matches are not sorted by state");
}

void live_scoring(const QByteArray &data)
{
    const LiveSnapshot snapshot = parse_live_games(data);
    for (const LiveSnapshot::Entry &entry : snapshot.entries()) {
        // Entries may share a key, so find() only has to return some entry, not this one.
        check(snapshot.find(entry.key) != nullptr, "live_scoring", "an entry cannot be found by its key");
        (void)point_display(entry.scoring.current_game_home, entry.scoring.is_tiebreak);
        (void)point_display(entry.scoring.current_game_away, entry.scoring.is_tiebreak);
    }
}

void enrichment(const QByteArray &data)
{
    // For "{}", NUL, "[]" the board is "{}" and the live part "[]". Without a NUL the whole input
    // is the board and the live part is empty; later NULs stay in the live part.
    const qsizetype split = data.indexOf('\0');
    const QByteArray board = split < 0 ? data : data.left(split);
    const QByteArray live = split < 0 ? QByteArray() : data.mid(split + 1);

    const MatchList matches = scoreboard_matches(board);
    const LiveSnapshot snapshot = parse_live_games(live);
    const MatchList enriched = live_enrichment::enrich_live_matches(matches, snapshot);

    // This check must stay ahead of the loop, which indexes both lists by the size of the first.
    check(enriched.size() == matches.size(), "enrichment", "the enrichment changed the number of matches");
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const Match &before = matches[i];
        const Match &after = enriched[i];
        check(after.id == before.id, "enrichment", "the enrichment changed the order of the matches");
        // A match that is not live must come back equal in every compared field; a live one may
        // change, but not its id or players.
        if (before.status != MatchStatus::LIVE)
            check(after == before, "enrichment", "the enrichment changed a match that is not live");
        check(after.home_player == before.home_player && after.away_player == before.away_player, "enrichment",
              "the enrichment changed the players");
    }
}

void settings_store(const QByteArray &data)
{
    const QString file = QStringLiteral("settings.json");
    write_store_file(file, data);
    {
        // The block ends the first store's life, so the checks after it see only what reached the
        // file.
        SettingsStore settings;
        (void)settings.notify_in_app();
        (void)settings.notify_system();
        (void)settings.theme();
        (void)settings.auto_hide_mode();
        // The getters run over whatever types the input gave these settings; their results are
        // dropped because any value is acceptable here.
        for (const char *type : {"started", "game", "set", "ended", "postponed", "resumed", "deuce", "break_point"})
            (void)settings.notify_event(QString::fromLatin1(type));
        settings.set(QStringLiteral("theme"), "light");
    }
    saved(file, "settings_store", true);
    SettingsStore again;
    // The theme is the one setting whose value is known whatever the input held.
    check(again.theme() == QLatin1String("light"), "settings_store", "a saved setting did not come back");
}

void watchlist_store(const QByteArray &data)
{
    const QString file = QStringLiteral("watchlist.json");
    write_store_file(file, data);
    const QString added = QStringLiteral("Fuzz Player");
    QSet<QString> expected;
    {
        WatchlistStore watchlist;
        // The baseline is what the loader accepted, not the raw input, so entries it refused do
        // not count as lost later.
        expected = watchlist.all();
        for (const QString &name : std::as_const(expected))
            (void)watchlist.contains(name);
        watchlist.add(added);
        // A set holds a name once, so an input that already has the added name changes nothing
        // here.
        expected.insert(added);
    }
    saved(file, "watchlist_store", false);
    WatchlistStore again;
    check(again.all() == expected, "watchlist_store", "the saved watchlist did not come back whole");
}

void player_cache(const QByteArray &data)
{
    const QString file = QStringLiteral("known_players.json");
    write_store_file(file, data);
    // No seed: the file alone is under test.
    const QString no_seed = store_path(QStringLiteral("no_seed.json"));
    QMap<QString, QString> expected;
    {
        PlayerCache players(no_seed);
        expected = players.all();
        players.merge({{QStringLiteral("Fuzz Player"), QStringLiteral("BRA")}});
        // QMap::insert replaces an existing value: if the input gave Fuzz Player another country,
        // the merge is expected to turn it into BRA.
        expected.insert(QStringLiteral("Fuzz Player"), QStringLiteral("BRA"));
        check(players.all() == expected, "player_cache", "a merge lost or changed other players");
    }
    saved(file, "player_cache", true);
    PlayerCache again(no_seed);
    check(again.all() == expected, "player_cache", "the saved players did not come back whole");
}

void notified_started(const QByteArray &data)
{
    const QString file = QStringLiteral("notified_started.json");
    write_store_file(file, data);
    // Both caches get the same fixed moment, so a difference between them cannot come from time
    // passing.
    const QDateTime now(QDate(2026, 7, 6), QTime(14, 0));
    const auto clock = [now] { return now; };
    QStringList expected;
    {
        NotifiedStartCache cache(clock);
        expected = cache.ids();
        // An id that is not a number becomes 0 in toLongLong, which is still a valid argument for
        // the lookup.
        for (const QString &id : std::as_const(expected))
            (void)cache.seen(id.toLongLong());
        cache.mark(42);
        // The lists are compared in order: a new 42 is expected at the end, while one already
        // loaded keeps its place and is not doubled.
        if (!expected.contains(QStringLiteral("42")))
            expected.append(QStringLiteral("42"));
    }
    saved(file, "notified_started", true);
    NotifiedStartCache again(clock);
    check(again.seen(42), "notified_started", "a marked match was forgotten");
    check(again.ids() == expected, "notified_started", "the saved ids did not come back whole");
}

void notification_history(const QByteArray &data)
{
    const QString file = QStringLiteral("notification_history.json");
    write_store_file(file, data);
    const QDateTime now(QDate(2026, 7, 6), QTime(14, 0));
    const auto clock = [now] { return now; };
    QList<HistoryEntry> expected;
    {
        NotificationHistory history(clock);
        (void)history.unread_count();
        history.push({QStringLiteral("set"), QStringLiteral("Fuzz Player"), Match{}, QStringLiteral("6–4")});
        // Taken after the push, so whatever the push did to older entries is part of the baseline.
        expected = history.entries();
        check(!expected.isEmpty() && expected.constFirst().player_name == QLatin1String("Fuzz Player"),
              "notification_history", "a pushed entry is not the newest");
    }
    saved(file, "notification_history", false);
    {
        NotificationHistory again(clock);
        check(again.entries() == expected, "notification_history", "the saved entries did not come back whole");
        // Marked in one instance and counted in the next, so the read state has to pass through
        // the file.
        again.mark_all_read();
    }
    NotificationHistory read_back(clock);
    check(read_back.unread_count() == 0, "notification_history", "entries marked read came back unread");
}

const std::vector<Target> &all_targets()
{
    // Built at the first call and kept until exit, so callers may hold the reference. A new target
    // needs a row here to be found by name.
    static const std::vector<Target> targets{
        {"scoreboard", &scoreboard},
        {"live_scoring", &live_scoring},
        {"enrichment", &enrichment},
        {"settings_store", &settings_store},
        {"watchlist_store", &watchlist_store},
        {"player_cache", &player_cache},
        {"notified_started", &notified_started},
        {"notification_history", &notification_history},
    };
    return targets;
}

void prepare_scratch_home()
{
    // A memory file system when there is one: every input is written and
    // saved, and the atomic writer syncs to disk.
    static QTemporaryDir home(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/corvane-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/corvane-fuzz-XXXXXX"));
    if (!home.isValid())
        fail("setup", "cannot create a temporary home folder");
    // The folder object is static: a second call sets the same path again, and the folder is
    // removed at a normal exit.
    qputenv("CORVANE_HOME", QFile::encodeName(home.path()));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("APPDATA", QFile::encodeName(home.path()));
}

} // namespace fuzz
