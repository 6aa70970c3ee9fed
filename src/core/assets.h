#pragma once

#include <QString>

// Folder of the read-only files installed beside the program ("assets" next
// to the executable). Needs a QCoreApplication.
// The read-only files installed beside the program: <program folder>/assets.
// Without an application object, the assets folder of the working directory.
QString assets_dir();
