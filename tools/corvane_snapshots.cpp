// corvane-snapshots: renders the real popup window offscreen into PNG files,
// for looking at the design without a desktop.
//
//   corvane-snapshots OUTDIR
//
// Writes collapsed.png, collapsed_live.png, list_live.png, expanded_dark.png
// and expanded_light.png. The matches come from a captured scoreboard answer
// when its folder is there (CORVANE_FIXTURES_DIR), else from a small list
// built here; the live ones are that day with two matches put in progress. Nothing leaves the machine: the service
// hosts point at a closed local port and the profile is a temporary folder.

#include "api/espn.h"
#include "core/controller.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "ui/popup.h"
#include "ui/styles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Serves one list for every day.
class SnapshotClient final : public TennisAPIClient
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

QString fixtures_folder()
{
    const QString from_env = qEnvironmentVariable("CORVANE_FIXTURES_DIR");
    return from_env.isEmpty() ? QStringLiteral(CORVANE_FIXTURES_DIR) : from_env;
}

MatchList fixture_matches(const QString &file, const QDate &day)
{
    QFile input(fixtures_folder() + QStringLiteral("/espn/") + file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    try {
        return espn::matches_from_answers({input.readAll()}, {day, day, false});
    } catch (const std::exception &) {
        return {};
    }
}

Match built_match(std::int64_t id, const QString &tournament, MatchStatus status, MatchCategory category,
                  const QString &home, const QString &away)
{
    Match match;
    match.id = id;
    match.status = status;
    match.category = category;
    match.tournament.name = tournament;
    match.round_name = QStringLiteral("Quartas de final");
    match.court = QStringLiteral("Court 1");
    match.home_player.name = home;
    match.away_player.name = away;
    if (status == MatchStatus::LIVE) {
        match.sets = {{6, 4, {}, {}}};
        match.current_set_home = 3;
        match.current_set_away = 2;
        match.current_server = QStringLiteral("home");
    }
    return match;
}

MatchList quiet_matches()
{
    MatchList matches;
    const MatchList all = fixture_matches(QStringLiteral("atp-scoreboard-2025-06-01-roland-garros-full.json"),
                                          QDate(2025, 6, 1));
    for (const Match &match : all) {
        if (match.status != MatchStatus::LIVE)
            matches.append(match);
    }
    if (matches.isEmpty()) {
        matches = {built_match(3, QStringLiteral("Roland Garros"), MatchStatus::FINISHED, MatchCategory::MENS_SINGLES,
                               QStringLiteral("Rui Costa"), QStringLiteral("Jan Novak"))};
    }
    return matches;
}

// The quiet day with its first two matches put in progress.
MatchList live_matches()
{
    MatchList matches = quiet_matches();
    for (qsizetype i = 0; i < std::min<qsizetype>(2, matches.size()); ++i) {
        Match &match = matches[i];
        match.status = MatchStatus::LIVE;
        match.winner_code.reset();
        match.live_period.reset();
        match.sets = {{6, 4, {}, {}}};
        match.current_set_home = 2;
        match.current_set_away = 3;
        match.current_game_home = 30;
        match.current_game_away = 40;
        match.current_server = QStringLiteral("away");
    }
    return matches;
}

// Runs the event loop until the controller has been quiet for a moment, so
// any date move and its fetch have finished.
void settle(MatchController &controller)
{
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer total;
    total.start();
    QObject guard;
    QObject::connect(&controller, &MatchController::data_updated, &guard, [&quiet] { quiet.restart(); });
    QObject::connect(&controller, &MatchController::loading_state, &guard, [&quiet] { quiet.restart(); });
    while (quiet.elapsed() < 400 && total.elapsed() < 8000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Let finished slide animations end.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 350)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool save(QWidget &window, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    const bool ok = window.grab().save(path, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

QPushButton *button(QWidget &window, const QString &tooltip)
{
    const auto buttons = window.findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons) {
        if (candidate->toolTip() == tooltip)
            return candidate;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *name : {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_365_WEB_ORIGIN",
                             "CORVANE_FLAGS_BASE"})
        qputenv(name, "http://127.0.0.1:9");
    QTemporaryDir profile;
    qputenv("HOME", QFile::encodeName(profile.path()));
    qputenv("APPDATA", QFile::encodeName(profile.path() + QStringLiteral("/AppData")));

    register_model_metatypes();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: corvane-snapshots OUTDIR\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    SnapshotClient client;
    MatchController controller(client);
    WatchlistStore watchlist;
    PlayerCache players;
    NotificationHistory history;
    SettingsStore settings;
    bool ok = true;

    apply_theme(app, QStringLiteral("dark"));
    client.set_matches(quiet_matches());
    {
        PopupWindow window(controller, &watchlist, &players, &history, &settings);
        window.show_at_startup();
        settle(controller);
        ok &= save(window, folder, QStringLiteral("collapsed.png"));

        client.set_matches(live_matches());
        controller.refresh_now();
        settle(controller);
        ok &= save(window, folder, QStringLiteral("collapsed_live.png"));

        button(window, QStringLiteral("Expandir"))->click();
        settle(controller);
        ok &= save(window, folder, QStringLiteral("list_live.png"));

        client.set_matches(quiet_matches());
        controller.refresh_now();
        settle(controller);
        window.update_notification_badge(3);
        ok &= save(window, folder, QStringLiteral("expanded_dark.png"));
    }
    apply_theme(app, QStringLiteral("light"));
    {
        PopupWindow window(controller, &watchlist, &players, &history, &settings, QStringLiteral("light"));
        window.show_near(QRect());
        settle(controller);
        ok &= save(window, folder, QStringLiteral("expanded_light.png"));
    }
    return ok ? 0 : 1;
}
