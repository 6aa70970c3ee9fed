#pragma once

#include <QString>

class QFileDevice;

// What store_file.cpp leaves to the system's own file (store_file_posix.cpp,
// store_file_windows.cpp), beside platform_line_break().

// Puts what was written to the file on the disk, before its commit renames
// it over the old file; false, with the system's reason, when that fails
// (a file system that allocates late, or a network one, reports a full disk
// only then). Where the commit's own sync is all there is, true.
bool sync_before_commit(QFileDevice &file, QString *reason);
