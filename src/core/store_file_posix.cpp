/*
 * Supplies LF as the line break and forces a file's written bytes to disk through its descriptor,
 * passing on errno's text on failure.
 */
#include "core/store_file.h"
#include "core/store_file_platform.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

#include <unistd.h>

LineBreak platform_line_break()
{
    return LineBreak::Lf;
}

bool sync_before_commit(QFileDevice &file, QString *reason)
{
    if (::fsync(file.handle()) == 0)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
