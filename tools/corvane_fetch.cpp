// corvane-fetch: asks the scoreboard of both tours for one day, against the
// configured service hosts (CORVANE_ESPN_API_BASE, ...), and prints every
// match as one JSON object per line, in the order the popup shows them.
// When a match is live, its scoring comes from the live scoring service, as
// in the application; --no-live leaves the scoreboard's scores.
//
//   corvane-fetch --date YYYY-MM-DD [--today YYYY-MM-DD] [--no-live]

#include "api/espn.h"
#include "api/http.h"
#include "api/models_json.h"
#include "core/worker.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

struct Options {
    QDate date;
    std::optional<QDate> today; // the real local date when absent
    bool live = true;
};

const char USAGE[] = "usage: corvane-fetch --date YYYY-MM-DD [--today YYYY-MM-DD] [--no-live]";

std::optional<QDate> iso_date(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Parses the arguments; on a mistake fills error with a one-line message.
std::optional<Options> parse_arguments(const QStringList &arguments, QString &error)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        if (name == QLatin1String("--no-live")) {
            options.live = false;
            continue;
        }
        if (name != QLatin1String("--date") && name != QLatin1String("--today")) {
            error = QStringLiteral("unknown argument: ") + name;
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            error = name + QStringLiteral(" needs a date (YYYY-MM-DD)");
            return std::nullopt;
        }
        const QString value = arguments.at(++i);
        const auto date = iso_date(value);
        if (!date) {
            error = name + QStringLiteral(": not a date (YYYY-MM-DD): ") + value;
            return std::nullopt;
        }
        if (name == QLatin1String("--date"))
            options.date = *date;
        else
            options.today = *date;
    }
    if (!options.date.isValid()) {
        error = QStringLiteral("--date is required");
        return std::nullopt;
    }
    return options;
}

MatchList fetch_scoreboard(const Options &options)
{
    ESPNClient client;
    if (options.today) {
        const QDate today = *options.today;
        client.set_today_provider([today] { return today; });
    }
    return client.get_matches(options.date);
}

void print_matches(const MatchList &matches)
{
    for (const Match &match : matches) {
        const std::string line = match_to_json(match).dump();
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QString error;
    const auto options = parse_arguments(arguments, error);
    if (!options) {
        std::fprintf(stderr, "corvane-fetch: %s (%s)\n", error.toLocal8Bit().constData(), USAGE);
        return 2;
    }

    HttpClient::global_init();
    try {
        MatchList matches = fetch_scoreboard(*options);
        if (options->live)
            matches = live_enrichment::with_live_scoring(matches, nullptr, options->today.value_or(QDate()));
        print_matches(matches);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "corvane-fetch: %s\n", e.what());
        return 1;
    }
    return 0;
}
