// Saves two different large store files in turn, forever, so that a test can
// kill it at a random moment in the middle of a save.
#include "core/store_file.h"
#include "store_writer_content.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString name = QString::fromLocal8Bit(argv[1]);
    const nlohmann::ordered_json a = store_writer_content('a');
    const nlohmann::ordered_json b = store_writer_content('b');
    bool announced = false;
    for (unsigned round = 0;; ++round) {
        if (!write_store(name, round % 2 ? a : b))
            return 1;
        if (!announced) {
            std::fputs("saved\n", stdout);
            std::fflush(stdout);
            announced = true;
        }
    }
}
