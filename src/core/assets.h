#pragma once

#include <QString>

// The read-only files the program ships with: the folder "assets" beside the
// program (a build folder), else the installed tree's data folder relative to
// the program's folder ("../share/corvane" for a program in <prefix>/bin).
// When neither exists, the first. Without an application object, the assets
// folder of the working directory.
QString assets_dir();
