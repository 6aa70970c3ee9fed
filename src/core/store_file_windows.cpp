/*
 * Supplies CR LF and leaves the syncing to the commit itself.
 */
#include "core/store_file.h"
#include "core/store_file_platform.h"

LineBreak platform_line_break()
{
    return LineBreak::CrLf;
}

bool sync_before_commit(QFileDevice &, QString *)
{
    return true;
}
