/*
 * Splits argv in one pass into the program's own request and the arguments left over, which keep
 * their order. Mistakes only set a flag during the pass, so the action is chosen once at the end,
 * when every argument has been seen. The usage texts and the line that words a mute's state stand
 * beside it.
 */
#include "core/command_line.h"

#include <QByteArray>
#include <QString>

const char *const USAGE = "usage: corvane [--mute MINUTES|tomorrow | --unmute | --quit | --help]\n";

const char *const HELP =
    "usage: corvane [--mute MINUTES|tomorrow | --unmute | --quit | --help]\n"
    "  --mute MINUTES   silence notifications for 1 to 10080 minutes\n"
    "  --mute tomorrow  silence notifications until 08:00 tomorrow\n"
    "  --unmute         notifications on again\n"
    "  --quit           end the Corvane that runs, and wait until it has ended\n"
    "  --help           this text\n"
    "A request goes to the Corvane that runs for this user; without one, Corvane starts with it\n"
    "(a --quit then ends at once).\n";

namespace {

bool is_one_of_ours(const QByteArray &arg)
{
    // Prefix tests, so this also matches the correct spellings; the caller must try those first.
    return arg.startsWith("--mute") || arg.startsWith("--unmute") || arg.startsWith("--quit") || arg.startsWith("--help");
}

} // namespace

CommandLine parse_command_line(int argc, char **argv)
{
    CommandLine line;
    bool help = false;
    bool malformed = false;
    const auto ask = [&](std::optional<MuteRequest> request) {
        // One request per start; a second one, or one that does not read,
        // makes the whole line malformed.
        if (!request || line.mute || line.quit)
            malformed = true;
        else
            line.mute = request;
    };
    if (argc > 0)
        line.rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--quit") {
            // Together with the test in ask, this rejects a quit combined with a mute in either
            // order, and a repeated --quit.
            if (line.mute || line.quit)
                malformed = true;
            line.quit = true;
        } else if (arg == "--unmute") {
            ask(MuteRequest{MuteRequest::Kind::Off, 0});
        } else if (arg == "--mute") {
            // The length is the next argument, consumed here whatever it looks like; a --mute in
            // last place yields no request and so is malformed.
            ask(i + 1 < argc ? parse_mute_length(QString::fromLocal8Bit(argv[++i])) : std::nullopt);
        } else if (arg.startsWith("--mute=")) {
            // Skips the 7 characters of "--mute=": "--mute=60" leaves "60".
            ask(parse_mute_length(QString::fromLocal8Bit(arg.mid(7))));
        } else if (is_one_of_ours(arg)) {
            // --mute60, --unmute=now, --helpme: a slip of ours, not Qt's.
            malformed = true;
        } else {
            // The pointer itself is kept, not a copy, so argv must outlive the result.
            line.rest.push_back(argv[i]);
        }
    }
    line.rest.push_back(nullptr);
    // Help wins over malformed: "--help --mute60" still gives Help.
    line.action = help ? CommandLine::Action::Help : malformed ? CommandLine::Action::Malformed : CommandLine::Action::Run;
    return line;
}

QString mute_state_line(const QDateTime &until, const QDateTime &now)
{
    if (!until.isValid())
        return QStringLiteral("corvane: not silenced");
    return QStringLiteral("corvane: silenced until ") + mute_end_text(until, now, QStringLiteral("yyyy-MM-dd"));
}
