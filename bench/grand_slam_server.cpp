// corvane-grand-slam-server: serves a captured Grand Slam scoreboard on
// 127.0.0.1 as if one of its days were today, for the Grand Slam figures of
// bench/footprint.sh.
//
//   corvane-grand-slam-server FILE YYYY-MM-DD [--live N] [--encoding gzip|identity]
//
// Every ISO date in FILE is moved by the days between YYYY-MM-DD and today,
// so the application's first fetch of today gets that day of the event. Both
// tours answer with the same document (the service sends the combined events
// to both). With --live N (default 0) the first N singles matches of the day
// are in progress, their last set being played, and the live scoring service
// has a game for each of them whose point moves on with every request;
// otherwise it has no games. Every flag is a small PNG.
//
// The scoreboard is compressed once at start: with --encoding gzip (the
// default, as the service answers) a client that accepts gzip gets those
// bytes, any other the plain text; --encoding identity always sends the
// plain text. Compressing 1.8 MB on every request would make the server, not
// the client, set the pace. Prints "listening on http://127.0.0.1:<port>"
// first, then what it serves.

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTimeZone>

#include <atomic>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;

QByteArray shifted(const QByteArray &document, qint64 days)
{
    static const QRegularExpression iso(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2}))"));
    const QString text = QString::fromUtf8(document);
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = iso.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += date.isValid() ? date.addDays(days).toString(Qt::ISODate) : m.captured();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

std::string flag_png()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#3C6EB4")));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string gzipped(const std::string &text)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done == Z_STREAM_END ? out : std::string();
}

// One side's name as the live service writes it: the scoreboard's short
// name, so that the two services' family names agree.
struct LiveMatch {
    std::string home;
    std::string away;
};

// Puts the first count singles matches listed on today (at UTC-03:00, where
// the application lists them) in progress: no winner, the last set being
// played, the home side serving.
std::vector<LiveMatch> put_in_progress(ordered_json &board, int count)
{
    std::vector<LiveMatch> live;
    const QDate today = QDate::currentDate();
    const QTimeZone shown(-3 * 3600);
    for (ordered_json &event : board["events"]) {
        for (ordered_json &grouping : event["groupings"]) {
            const std::string slug = grouping["grouping"].value("slug", "");
            if (slug != "mens-singles" && slug != "womens-singles")
                continue;
            for (ordered_json &competition : grouping["competitions"]) {
                if (static_cast<int>(live.size()) >= count)
                    return live;
                const QDateTime start = QDateTime::fromString(
                    QString::fromStdString(competition.value("date", "")), Qt::ISODate);
                if (!start.isValid() || start.toTimeZone(shown).date() != today)
                    continue;
                ordered_json &type = competition["status"]["type"];
                type["name"] = "STATUS_IN_PROGRESS";
                type["state"] = "in";
                type["completed"] = false;
                type["detail"] = "3rd Set";
                type["shortDetail"] = "3rd Set";
                LiveMatch names;
                for (ordered_json &competitor : competition["competitors"]) {
                    const bool home = competitor.value("homeAway", "") == "home";
                    competitor["winner"] = false;
                    competitor["possession"] = home;
                    ordered_json &sets = competitor["linescores"];
                    if (sets.is_array() && !sets.empty())
                        sets.back().erase("winner");
                    const auto athlete = competitor.find("athlete");
                    if (athlete != competitor.end() && athlete->is_object())
                        (home ? names.home : names.away) = athlete->value("shortName", "");
                }
                live.push_back(names);
            }
        }
    }
    return live;
}

// The live scoring answer for the matches in progress; the point of the
// game moves on with step.
std::string live_games(const std::vector<LiveMatch> &matches, unsigned step)
{
    static const double POINTS[] = {0.0, 15.0, 30.0, 40.0};
    ordered_json games = ordered_json::array();
    int n = 0;
    for (const LiveMatch &match : matches) {
        ++n;
        ordered_json stages = ordered_json::array();
        stages.push_back({{"shortName", "Game"},
                          {"homeCompetitorScore", POINTS[(step + static_cast<unsigned>(n)) % 4]},
                          {"awayCompetitorScore", POINTS[step % 4]},
                          {"isLive", true}});
        stages.push_back({{"shortName", "S1"}, {"homeCompetitorScore", 6.0}, {"awayCompetitorScore", 4.0}, {"isEnded", true}});
        stages.push_back({{"shortName", "S2"}, {"homeCompetitorScore", 4.0}, {"awayCompetitorScore", 6.0}, {"isEnded", true}});
        stages.push_back({{"shortName", "S3"}, {"homeCompetitorScore", 3.0}, {"awayCompetitorScore", 2.0}, {"isLive", true}});
        games.push_back({{"id", 4900000 + n},
                         {"sportId", 3},
                         {"statusGroup", 3},
                         {"homeCompetitor", {{"name", match.home}, {"inPossession", true}}},
                         {"awayCompetitor", {{"name", match.away}}},
                         {"stages", stages}});
    }
    return ordered_json{{"games", games}}.dump();
}

} // namespace

int main(int argc, char **argv)
{
    int live_count = 0;
    bool gzip = true;
    std::vector<char *> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--live") == 0 && i + 1 < argc)
            live_count = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--encoding") == 0 && i + 1 < argc)
            gzip = std::strcmp(argv[++i], "identity") != 0;
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2) {
        std::cerr << "usage: corvane-grand-slam-server FILE YYYY-MM-DD [--live N] [--encoding gzip|identity]\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);
    QFile file(QString::fromLocal8Bit(positional[0]));
    const QDate day = QDate::fromString(QString::fromLatin1(positional[1]), Qt::ISODate);
    if (!file.open(QIODevice::ReadOnly) || !day.isValid()) {
        std::cerr << "corvane-grand-slam-server: cannot read " << positional[0] << " or bad day " << positional[1]
                  << "\n";
        return 2;
    }
    std::string board = shifted(file.readAll(), day.daysTo(QDate::currentDate())).toStdString();
    std::vector<LiveMatch> live;
    if (live_count > 0) {
        ordered_json document = ordered_json::parse(board);
        live = put_in_progress(document, live_count);
        board = document.dump();
    }
    const std::string board_gzip = gzip ? gzipped(board) : std::string();
    const std::string flag = flag_png();
    std::atomic_uint live_requests{0};

    // A content type with a parameter, as the service sends it: the server
    // library compresses only a bare "application/json" itself.
    const char *json_type = "application/json;charset=UTF-8";
    httplib::Server server;
    server.Get(R"(/apis/site/v2/sports/tennis/(atp|wta)/scoreboard)",
               [&](const httplib::Request &req, httplib::Response &res) {
                   if (!board_gzip.empty() && req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
                       res.set_header("Content-Encoding", "gzip");
                       res.set_content(board_gzip, json_type);
                   } else {
                       res.set_content(board, json_type);
                   }
               });
    server.Get("/web/games/", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(live_games(live, live_requests++), json_type);
    });
    server.Get(R"(/i/teamlogos/countries/500/([a-z0-9]+)\.png)",
               [&flag](const httplib::Request &, httplib::Response &res) { res.set_content(flag, "image/png"); });

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::cout << "listening on http://127.0.0.1:" << port << "\n"
              << live.size() << " matches live; scoreboard answer " << board.size() << " bytes"
              << (board_gzip.empty() ? std::string() : ", " + std::to_string(board_gzip.size()) + " gzipped")
              << std::endl;
    server.listen_after_bind();
    return 0;
}
