#pragma once

#include <QString>

// Folder of the read-only files installed beside the program ("assets" next
// to the executable). Needs a QCoreApplication.
QString assets_dir();
