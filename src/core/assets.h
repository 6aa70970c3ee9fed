#pragma once

#include <QString>

// The read-only files installed beside the program: <program folder>/assets.
// Without an application object, the assets folder of the working directory.
QString assets_dir();
