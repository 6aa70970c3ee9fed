// Rebuilding the watchlist panel's list with a few thousand known players,
// as typing in its search field and clicking a star do.

#include "png_bytes.h"
#include "widget_bench.h"
#include "core/cache.h"
#include "core/watchlist.h"
#include "ui/styles.h"
#include "ui/watchlist_panel.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <algorithm>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int PLAYERS = 3000;

const char *const CODES[] = {"BRA", "ARG", "ESP", "FRA", "GER", "ITA", "USA", "AUS", "SRB", "RUS",
                             "CZE", "POL", "JPN", "CHN", "GBR", "CAN", "SUI", "NED", "BEL", "CRO"};

// A profile in a temporary folder with PLAYERS known players, three of them
// favourites, and every flag already cached.
struct Profile {
    QTemporaryDir dir;
    std::unique_ptr<WatchlistStore> watchlist;
    std::unique_ptr<PlayerCache> players;
    std::unique_ptr<FlagCache> flags;

    Profile()
    {
        qputenv("CORVANE_HOME", dir.path().toLocal8Bit());
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("APPDATA", dir.path().toLocal8Bit());
        watchlist = std::make_unique<WatchlistStore>();
        players = std::make_unique<PlayerCache>(dir.filePath(QStringLiteral("no_seed.json")));
        flags = std::make_unique<FlagCache>();
        const QByteArray png = png_bytes();
        QMap<QString, QString> known;
        for (int i = 0; i < PLAYERS; ++i) {
            const QString code = QString::fromLatin1(CODES[i % std::size(CODES)]);
            known.insert(QStringLiteral("Jogadora %1 Sobrenome%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 97),
                         i % 50 == 0 ? QString() : code);
        }
        for (const char *code : CODES)
            flags->set(QString::fromLatin1(code).toLower(), png);
        players->merge(known);
        watchlist->add(QStringLiteral("Jogadora 0001 Sobrenome1"));
        watchlist->add(QStringLiteral("Jogadora 0002 Sobrenome2"));
        watchlist->add(QStringLiteral("Alguém Desconhecida"));
    }
};

// What one keystroke costs before control returns to the user: the rebuild
// with its first rows and the layout and deletions that are then pending.
void keystroke(WatchlistPanel &panel, const QString &text)
{
    panel.rebuild(text);
    QCoreApplication::sendPostedEvents();
}

QScrollBar *scroll_bar(WatchlistPanel &panel)
{
    return panel.findChild<QScrollArea *>(QStringLiteral("WatchlistScroll"))->verticalScrollBar();
}

// Lets the event loop finish: removed rows deleted, layouts done.
void settle()
{
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
}

// Scrolls until the last row of the list has been built.
void scroll_to_end(WatchlistPanel &panel)
{
    QScrollBar *bar = scroll_bar(panel);
    for (int guard = 0; panel.is_filling() && guard < 1000; ++guard) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
}

// One keystroke into the search field. Before each, the list shows every
// player with the first screen built (typical), or scrolled to its end so
// that all 3000 rows exist and go (the worst case).
void run(benchmark::State &state, const QString &text, bool from_end)
{
    Profile profile;
    WatchlistPanel panel(*profile.watchlist, *profile.players, *profile.flags);
    panel.resize(500, 640);
    panel.show();
    for (auto _ : state) {
        state.PauseTiming();
        keystroke(panel, QString());
        if (from_end)
            scroll_to_end(panel);
        settle();
        state.ResumeTiming();
        keystroke(panel, text);
        // The removed rows go over the next turns of the event loop, a few
        // blocks per turn; the longest such turn is reported below.
    }
    QElapsedTimer turn;
    qint64 longest_turn_us = 0;
    for (int i = 0; i < 200; ++i) {
        turn.start();
        QCoreApplication::processEvents();
        longest_turn_us = std::max(longest_turn_us, turn.nsecsElapsed() / 1000);
    }
    state.counters["longest_later_turn_ms"] = static_cast<double>(longest_turn_us) / 1000.0;
}

void BM_KeystrokeOneLetter(benchmark::State &state)
{
    run(state, QStringLiteral("a"), false);
}

void BM_KeystrokeNarrow(benchmark::State &state)
{
    run(state, QStringLiteral("sobrenome42"), false);
}

void BM_KeystrokeOneLetterAfterScrollingToEnd(benchmark::State &state)
{
    run(state, QStringLiteral("a"), true);
}

void BM_KeystrokeNarrowAfterScrollingToEnd(benchmark::State &state)
{
    run(state, QStringLiteral("sobrenome42"), true);
}

// A star clicked after the list was scrolled until `rows` rows existed: the
// rebuild keeps that many rows so that the view stays in place. The time is
// the click and the events it posts (layout, paint); counters: the longest
// of the later turns (the removed widgets deleted), and the part of the
// click spent writing the watchlist file.
void BM_StarAfterScrolling(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    Profile profile;
    WatchlistPanel panel(*profile.watchlist, *profile.players, *profile.flags);
    panel.resize(500, 640);
    panel.show();
    const auto visible_rows = [&panel] {
        QList<QWidget *> shown;
        for (QWidget *row : panel.findChildren<QWidget *>(QStringLiteral("WatchlistRow")))
            if (row->isVisibleTo(&panel))
                shown << row;
        return shown;
    };
    QElapsedTimer timer;
    qint64 longest_turn_ns = 0;
    qint64 write_ns = 0;
    qint64 writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keystroke(panel, QString());
        QScrollBar *bar = scroll_bar(panel);
        while (visible_rows().size() < rows && panel.is_filling()) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        settle();
        QWidget *row = visible_rows().last();
        const QString name = row->findChild<QLabel *>(QStringLiteral("WatchlistPlayerName"))->text();
        QPushButton *star = row->findChild<QPushButton *>(QStringLiteral("WatchlistStarBtn"));
        state.ResumeTiming();
        star->click();
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        for (int i = 0; i < 50; ++i) {
            timer.start();
            QCoreApplication::processEvents();
            longest_turn_ns = std::max(longest_turn_ns, timer.nsecsElapsed());
        }
        // Undone, so that every pass stars a player who is not a favourite.
        timer.start();
        profile.watchlist->remove(name);
        write_ns += timer.nsecsElapsed();
        ++writes;
        state.ResumeTiming();
    }
    state.counters["longest_later_turn_ms"] = static_cast<double>(longest_turn_ns) / 1e6;
    state.counters["file_write_ms"] = static_cast<double>(write_ns) / 1e6 / static_cast<double>(std::max(writes, qint64(1)));
}

} // namespace

BENCHMARK(BM_StarAfterScrolling)->Arg(30)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeOneLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeNarrow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeOneLetterAfterScrollingToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeNarrowAfterScrollingToEnd)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return run_widget_benchmarks(argc, argv);
}
