#include "core/thread_exit.h"

#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

// Threads end as the program's do (the start-up's font thread, the fetch
// and flag workers) after matching a regular expression, while another
// thread allocates and writes small blocks, as the GUI thread does at the
// same time. Where the runtime freed a thread's thread_local memory before
// their destructors ran, one of those destructors read what the other
// thread had written there and the process crashed within a few hundred
// threads.
class TestThreadExit final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { make_thread_exit_safe(); }

    void threads_that_matched_a_pattern_end_cleanly()
    {
        std::atomic<bool> stop{false};
        std::thread allocating([&stop] {
            std::vector<void *> blocks(64, nullptr);
            for (unsigned round = 0; !stop; ++round) {
                for (void *&block : blocks) {
                    std::free(block);
                    block = std::malloc(8 + (round * 7 + reinterpret_cast<std::uintptr_t>(&block)) % 24);
                    std::memset(block, 0xFF, 8);
                }
            }
            for (void *block : blocks)
                std::free(block);
        });
        std::atomic<int> matched{0};
        for (int i = 0; i < 300; ++i) {
            std::thread([&matched] {
                static const QRegularExpression pattern(QStringLiteral("\\.(ttf|otf)$"));
                if (pattern.match(QStringLiteral("Inter-Regular.otf")).hasMatch())
                    ++matched;
            }).join();
        }
        stop = true;
        allocating.join();
        QCOMPARE(matched.load(), 300);
    }
};

QTEST_GUILESS_MAIN(TestThreadExit)
#include "test_thread_exit.moc"
