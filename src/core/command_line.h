#pragma once

#include "core/mute.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The program's own options, read before the application object exists:
//
//   corvane [--mute MINUTES|tomorrow | --unmute | --quit | --help]
//
// A mute request goes to the running instance when there is one, else the
// program starts with it. --quit ends the running instance (the installer
// asks it before it replaces the program) and never starts one. Every other
// argument is left for Qt, which reads its own options (-platform, -style,
// ...) from them.
struct CommandLine {
    enum class Action {
        Run,
        Help,      // --help: the usage on standard output, exit 0
        Malformed, // the usage line on standard error, exit 2
    };
    Action action = Action::Run;
    std::optional<MuteRequest> mute;
    bool quit = false;
    // argv without our options, argv[0] first and a null pointer last.
    std::vector<char *> rest;
};

CommandLine parse_command_line(int argc, char **argv);

// One line, with its line break.
extern const char *const USAGE;
// What --help prints: the usage line, then a few lines on each option.
extern const char *const HELP;

// The line that tells the mute's new state: "corvane: silenced until 14:30"
// (with the date in front when the end is a day or more away) or
// "corvane: not silenced".
QString mute_state_line(const QDateTime &until, const QDateTime &now);
