// Checks that every store file in a folder (by default the profile folder, $CORVANE_HOME/.corvane or ~/.corvane) reads
// as a store: strict UTF-8 without byte-order mark and valid JSON, by the
// stores' own reader. Prints one line per file; exit status 1 when any file
// is unreadable or invalid, 2 when the folder is missing.
//
//   corvane-check-stores [FOLDER]
#include "core/store_file.h"

#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : store_folder();
    const QDir dir(folder);
    if (!dir.exists()) {
        std::fprintf(stderr, "no store folder %s\n", qPrintable(folder));
        return 2;
    }
    int bad = 0;
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const StoreRead read = read_json_file(info.filePath());
        const bool ok = read.ok();
        std::printf("%s %s\n", ok ? "ok     " : "INVALID", qPrintable(info.fileName()));
        bad += ok ? 0 : 1;
    }
    return bad == 0 ? 0 : 1;
}
