// corvane-snapshots: renders the real popup window offscreen into PNG files,
// for looking at the design without a desktop.
//
//   corvane-snapshots OUTDIR
//
// Writes collapsed.png, collapsed_live.png, list_live.png, expanded_dark.png,
// expanded_light.png; long_names_dark.png and long_names_light.png (the
// doubles pairs with the longest names, live and finished, and a longer
// made-up pair); date_after_expand_dark.png and date_after_expand_light.png
// (started collapsed with a three-week tournament around today, then
// expanded); empty_day_dark.png and empty_day_light.png; docked_top_dark.png
// and docked_side_light.png (expanded in a docking mode: the docked edge's
// corners square); panel_sliding_dark.png and panel_sliding_light.png (the
// settings panel half way in); grand_slam_day_dark.png (the capture's
// busiest day); the tray's menu with its "Silenciar notificações" submenu
// open, not muted and muted, in both themes (tray_menu_dark.png,
// tray_menu_muted_dark.png and the same _light); the window with the banner
// that sums up a mute's end (mute_summary_dark.png, mute_summary_light.png);
// and, from a second run of itself at QT_SCALE_FACTOR=2 (the internal
// argument --at-200), expanded_dark_200.png and expanded_light_200.png at
// 200 %. The matches come from captured scoreboard answers when their folder is there
// (CORVANE_FIXTURES_DIR), else from small lists built here. Nothing leaves
// the machine: the service hosts point at a closed local port and the
// profile is a temporary folder.

#include "day_client.h"
#include "popup_world.h"

#include "api/espn.h"
#include "core/controller.h"
#include "core/mute.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "ui/notification_channels.h"
#include "ui/popup.h"
#include "ui/styles.h"
#include "ui/tray.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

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

// Every match of the full Grand Slam capture, over all the days it holds.
MatchList grand_slam_matches()
{
    QFile input(fixtures_folder() + QStringLiteral("/espn/atp-scoreboard-2025-06-01-roland-garros-full.json"));
    if (!input.open(QIODevice::ReadOnly))
        return {};
    const QByteArray answer = input.readAll();
    MatchList matches;
    for (QDate day(2025, 5, 19); day <= QDate(2025, 6, 9); day = day.addDays(1))
        matches += espn::matches_from_answers({answer}, {day, day, false});
    return matches;
}

// In progress, a set up, the away side serving at 30-40.
void put_in_progress(Match &match)
{
    match.status = MatchStatus::LIVE;
    match.winner_code.reset();
    match.retired_code.reset();
    match.live_period.reset();
    match.sets = {{6, 4, {}, {}}};
    match.current_set_home = 2;
    match.current_set_away = 3;
    match.current_game_home = 30;
    match.current_game_away = 40;
    match.current_server = QStringLiteral("away");
}

QString shown_names(const Match &match)
{
    QString text;
    for (const std::optional<Player> &player :
         {std::optional<Player>(match.home_player), match.home_partner, std::optional<Player>(match.away_player),
          match.away_partner}) {
        if (player)
            text += player->short_name.isEmpty() ? player->name : player->short_name;
    }
    return text;
}

// The doubles of the capture with the longest names, the first two put in
// progress, and a longer made-up pair.
MatchList long_name_matches()
{
    MatchList doubles;
    for (const Match &match : grand_slam_matches()) {
        if (match.home_partner && match.away_partner)
            doubles.append(match);
    }
    std::stable_sort(doubles.begin(), doubles.end(), [](const Match &a, const Match &b) {
        return shown_names(a).size() > shown_names(b).size();
    });
    doubles = doubles.mid(0, 4);
    for (qsizetype i = 0; i < std::min<qsizetype>(2, doubles.size()); ++i)
        put_in_progress(doubles[i]);

    Match made_up = built_match(90, QStringLiteral("Roland Garros"), MatchStatus::LIVE, MatchCategory::MIXED_DOUBLES,
                                QStringLiteral("Maximiliana Wolkenstein-Oberhollenzer"),
                                QStringLiteral("Josephine Vandersteen-Rakotomanga"));
    made_up.home_partner = Player{QStringLiteral("Bartholomew de la Fuente Montalbán"), {}, QStringLiteral("ESP"), 3};
    made_up.away_partner = Player{QStringLiteral("Constantin Davidovich-Zandschulp"), {}, QStringLiteral("NED"), {}};
    made_up.home_player.country_code = QStringLiteral("AUT");
    put_in_progress(made_up);
    doubles.append(made_up);
    return doubles;
}

// Two tournaments played from ten days before today to ten days after.
MatchList three_weeks_around_today()
{
    const QDate today = QDate::currentDate();
    MatchList matches = {
        built_match(70, QStringLiteral("Hong Kong Tennis Open"), MatchStatus::SCHEDULED, MatchCategory::WOMENS_SINGLES,
                    QStringLiteral("Ana Lima"), QStringLiteral("Eva Kral")),
        built_match(71, QStringLiteral("Hong Kong Tennis Open"), MatchStatus::LIVE, MatchCategory::WOMENS_SINGLES,
                    QStringLiteral("Mia Sousa"), QStringLiteral("Ida Berg")),
        built_match(72, QStringLiteral("Basel Indoors"), MatchStatus::FINISHED, MatchCategory::MENS_SINGLES,
                    QStringLiteral("Rui Costa"), QStringLiteral("Jan Novak")),
    };
    for (Match &match : matches) {
        match.tournament.start_date = today.addDays(-10).toString(Qt::ISODate);
        match.tournament.end_date = today.addDays(10).toString(Qt::ISODate);
    }
    matches[2].sets = {{6, 3, {}, {}}, {7, 6, 7, 4}};
    matches[2].winner_code = QStringLiteral("home");
    return matches;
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
    for (qsizetype i = 0; i < std::min<qsizetype>(2, matches.size()); ++i)
        put_in_progress(matches[i]);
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

// The source answers with the list from now on, also for a day already
// fetched.
void serve(DayClient &client, MatchController &controller, const MatchList &matches)
{
    client.set_matches(matches);
    controller.refresh_now();
    settle(controller);
}

bool save(QWidget &window, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    const bool ok = window.grab().save(path, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    std::fflush(ok ? stdout : stderr);
    return ok;
}

// The tray's menu with the submenu of its entry that has one open beside
// it, the entry highlighted, as one picture.
bool save_tray_menu(TennisTrayIcon &tray, const QString &folder, const QString &name)
{
    QMenu *menu = tray.menu();
    QAction *entry = nullptr;
    for (QAction *action : menu->actions())
        if (action->menu())
            entry = action;
    if (!entry)
        return false;
    menu->popup(QPoint(40, 40));
    menu->setActiveAction(entry);
    QMenu *submenu = entry->menu();
    const int top = menu->actionGeometry(entry).top();
    submenu->popup(menu->pos() + QPoint(menu->width(), top));
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QPixmap left = menu->grab();
    const QPixmap right = submenu->grab();
    submenu->hide();
    menu->hide();
    const qreal ratio = left.devicePixelRatio();
    QPixmap picture(QSize(menu->width() + submenu->width(), std::max(menu->height(), top + submenu->height())) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, left);
    painter.drawPixmap(menu->width(), top, right);
    painter.end();
    const QString path = folder + QLatin1Char('/') + name;
    const bool ok = picture.save(path, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s (tooltip: %s)\n", ok ? "wrote" : "could not write", qPrintable(path),
                 qPrintable(tray.toolTip()));
    std::fflush(ok ? stdout : stderr);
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

// The expanded window on the quiet day in both themes, with a badge on the
// bell, for the run at 200 %.
bool render_at_200(PopupWorld<DayClient> &world, const QString &folder)
{
    auto &[client, controller, watchlist, players, history, settings] = world;
    bool ok = true;
    serve(client, controller, quiet_matches());
    for (const QString &theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        apply_theme(*qApp, theme);
        PopupWindow window(controller, &watchlist, &players, &history, &settings, theme);
        window.show_near(QRect());
        settle(controller);
        window.update_notification_badge(3);
        ok &= save(window, folder, QStringLiteral("expanded_%1_200.png").arg(theme));
    }
    return ok;
}

// This tool once more at 200 %, for the high-density pictures.
bool run_at_200(const QString &folder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {folder, QStringLiteral("--at-200")});
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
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
    qputenv("CORVANE_HOME", QFile::encodeName(profile.path()));
    qputenv("HOME", QFile::encodeName(profile.path()));
    qputenv("APPDATA", QFile::encodeName(profile.path() + QStringLiteral("/AppData")));

    register_model_metatypes();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool at_200 = arguments.size() == 3 && arguments.at(2) == QLatin1String("--at-200");
    if (arguments.size() != 2 && !at_200) {
        std::fprintf(stderr, "usage: corvane-snapshots OUTDIR\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    PopupWorld<DayClient> world;
    auto &[client, controller, watchlist, players, history, settings] = world;
    if (at_200)
        return render_at_200(world, folder) ? 0 : 1;
    bool ok = true;

    apply_theme(app, QStringLiteral("dark"));
    // A favourite on the first card, to see the stars' two states.
    if (const MatchList quiet = quiet_matches(); !quiet.isEmpty())
        watchlist.add(quiet.first().home_player.name);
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
        window.update_notification_badge(12);
        ok &= save(window, folder, QStringLiteral("expanded_light.png"));
    }

    for (const QString &theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        apply_theme(app, theme);
        serve(client, controller, long_name_matches());
        {
            PopupWindow window(controller, &watchlist, &players, &history, &settings, theme);
            window.show_near(QRect());
            settle(controller);
            ok &= save(window, folder, QStringLiteral("long_names_%1.png").arg(theme));
        }

        controller.set_date(QDate::currentDate());
        serve(client, controller, three_weeks_around_today());
        {
            PopupWindow window(controller, &watchlist, &players, &history, &settings, theme);
            window.show_at_startup();
            settle(controller);
            button(window, QStringLiteral("Expandir"))->click();
            settle(controller);
            ok &= save(window, folder, QStringLiteral("date_after_expand_%1.png").arg(theme));
        }

        serve(client, controller, {});
        {
            PopupWindow window(controller, &watchlist, &players, &history, &settings, theme);
            window.show_near(QRect());
            settle(controller);
            ok &= save(window, folder, QStringLiteral("empty_day_%1.png").arg(theme));
        }
    }

    // Docked, and a panel half way in.
    serve(client, controller, quiet_matches());
    for (const auto &[theme, mode] : {std::pair(QStringLiteral("dark"), std::string("top")),
                                      std::pair(QStringLiteral("light"), std::string("side"))}) {
        apply_theme(app, theme);
        settings.set(QStringLiteral("auto_hide_mode"), mode);
        {
            PopupWindow window(controller, &watchlist, &players, &history, &settings, theme);
            window.show_at_startup();
            settle(controller);
            button(window, QStringLiteral("Expandir"))->click();
            settle(controller);
            ok &= save(window, folder,
                       QStringLiteral("docked_%1_%2.png").arg(QString::fromStdString(mode), theme));
        }
        settings.set(QStringLiteral("auto_hide_mode"), std::string("off"));
        {
            PopupWindow window(controller, &watchlist, &players, &history, &settings, theme);
            window.show_near(QRect());
            settle(controller);
            button(window, QStringLiteral("Configurações"))->click();
            for (QPropertyAnimation *slide : window.findChildren<QPropertyAnimation *>()) {
                if (slide->state() == QAbstractAnimation::Running && slide->loopCount() != -1) {
                    slide->pause();
                    slide->setCurrentTime(slide->totalDuration() / 2);
                }
            }
            QCoreApplication::processEvents();
            ok &= save(window, folder, QStringLiteral("panel_sliding_%1.png").arg(theme));
        }
    }

    // The day of the capture with the most matches.
    apply_theme(app, QStringLiteral("dark"));
    {
        MatchList busiest;
        for (QDate day(2025, 5, 19); day <= QDate(2025, 6, 9); day = day.addDays(1)) {
            const MatchList matches = fixture_matches(
                QStringLiteral("atp-scoreboard-2025-06-01-roland-garros-full.json"), day);
            if (matches.size() > busiest.size())
                busiest = matches;
        }
        serve(client, controller, busiest);
        PopupWindow window(controller, &watchlist, &players, &history, &settings);
        window.show_near(QRect());
        settle(controller);
        ok &= save(window, folder, QStringLiteral("grand_slam_day_dark.png"));
    }

    for (const QString &theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        apply_theme(app, theme);
        PopupWindow window(controller, &watchlist, &players, &history, &settings, theme);
        NotificationMute mute(settings, [] { return QDateTime(QDate(2027, 1, 3), QTime(13, 29, 41)); });
        TennisTrayIcon tray(window, &mute);
        ok &= save_tray_menu(tray, folder, QStringLiteral("tray_menu_%1.png").arg(theme));
        mute.apply({MuteRequest::Kind::For, 60});
        ok &= save_tray_menu(tray, folder, QStringLiteral("tray_menu_muted_%1.png").arg(theme));
        mute.apply({MuteRequest::Kind::Off, 0});

        window.show_near(QRect());
        settle(controller);
        window.show_summary(held_back_summary(3));
        settle(controller);
        ok &= save(window, folder, QStringLiteral("mute_summary_%1.png").arg(theme));
    }

    ok &= run_at_200(folder);
    return ok ? 0 : 1;
}
