// Loading the stores of ~/.corvane from files with many entries: the
// settings with thousands of keys of their own, the started cache with
// thousands of remembered matches, the history with thousands of rows. Each
// runs beside its anchor, the bare parse of the same bytes by nlohmann's
// unordered json.
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/store_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QDateTime NOW(QDate(2026, 7, 6), QTime(14, 0));

// A scratch home whose store folder holds one file.
struct Home {
    QTemporaryDir dir;

    Home()
    {
        qputenv("CORVANE_HOME", QFile::encodeName(dir.path()));
        qputenv("HOME", QFile::encodeName(dir.path()));
        QDir().mkpath(store_folder());
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(store_path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
};

QByteArray stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
}

// The twelve known keys and n of the user's own.
QByteArray settings_file(int n)
{
    QByteArray file = R"({"notify_in_app": true, "notify_system": false, "theme": "dark", )"
                      R"("notify_event_started": true, "notify_event_game": false, "notify_event_set": true, )"
                      R"("notify_event_ended": true, "notify_event_postponed": true, "notify_event_resumed": true, )"
                      R"("notify_event_deuce": true, "notify_event_break_point": true, "auto_hide_mode": "off")";
    for (int i = 0; i < n; ++i)
        file += ", \"chave_" + QByteArray::number(i) + "\": true";
    return file + "}";
}

// n remembered matches; with `expiring`, every other one is four days old.
QByteArray started_file(int n, bool expiring)
{
    QByteArray file = "{";
    for (int i = 0; i < n; ++i) {
        const QDateTime when = expiring && i % 2 ? NOW.addDays(-4) : NOW.addSecs(-i);
        file += (i ? ", \"" : "\"") + QByteArray::number(401000 + i) + "\": \"" + stamp(when) + "\"";
    }
    return file + "}";
}

// n entries of the last hour, newest first.
QByteArray history_file(int n)
{
    QByteArray file = "[";
    for (int i = 0; i < n; ++i) {
        file += (i ? ", " : "") + QByteArray(R"({"id": "00000000-0000-4000-8000-)") +
                QByteArray::number(i).rightJustified(12, '0') +
                R"(", "event_type": "game", "player_name": "Jogadora Exemplo", "detail": "home:3–2", "timestamp": ")" +
                stamp(NOW.addSecs(-i / 100)) + R"(", "read": false})";
    }
    return file + "]";
}

void BM_settings_load(benchmark::State &state)
{
    const Home home;
    const QByteArray bytes = settings_file(int(state.range(0)));
    home.write(QStringLiteral("settings.json"), bytes);
    for (auto _ : state) {
        SettingsStore settings;
        benchmark::DoNotOptimize(settings.theme());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_started_cache_load(benchmark::State &state)
{
    const Home home;
    const QByteArray bytes = started_file(int(state.range(0)), false);
    home.write(QStringLiteral("notified_started.json"), bytes);
    for (auto _ : state) {
        NotifiedStartCache cache([] { return NOW; });
        benchmark::DoNotOptimize(cache.seen(401000));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Half the entries expired: the load drops them and writes the rest back.
void BM_started_cache_load_and_expire(benchmark::State &state)
{
    const Home home;
    const QByteArray bytes = started_file(int(state.range(0)), true);
    for (auto _ : state) {
        state.PauseTiming();
        home.write(QStringLiteral("notified_started.json"), bytes);
        state.ResumeTiming();
        NotifiedStartCache cache([] { return NOW; });
        benchmark::DoNotOptimize(cache.seen(401000));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The load keeps the newest ten and writes them back.
void BM_history_load(benchmark::State &state)
{
    const Home home;
    const QByteArray bytes = history_file(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        home.write(QStringLiteral("notification_history.json"), bytes);
        state.ResumeTiming();
        NotificationHistory history([] { return NOW; });
        benchmark::DoNotOptimize(history.unread_count());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The anchor: the bare parse of a file's bytes, without order or checks.
template <QByteArray (*make)(int)>
void BM_anchor_bare_parse(benchmark::State &state)
{
    const QByteArray bytes = make(int(state.range(0)));
    for (auto _ : state) {
        const nlohmann::json value = nlohmann::json::parse(bytes.cbegin(), bytes.cend());
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

QByteArray started_file_fresh(int n)
{
    return started_file(n, false);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// 80 000 rows are about 15 MiB, just under the biggest store file read.
void history_sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_settings_load)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_anchor_bare_parse, settings_file)->Apply(sizes);
BENCHMARK(BM_started_cache_load)->Apply(sizes);
BENCHMARK(BM_started_cache_load_and_expire)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_anchor_bare_parse, started_file_fresh)->Apply(sizes);
BENCHMARK(BM_history_load)->Apply(history_sizes);
BENCHMARK_TEMPLATE(BM_anchor_bare_parse, history_file)->Apply(history_sizes);

BENCHMARK_MAIN();
