/*
 * Checks how long MatchCache keeps a day's matches and where FlagCache puts its flag files. The
 * lifetime tests give the cache a clock that reads a shared number, so they age an entry by adding
 * to that number instead of waiting. The flag tests set up a TempHome before the cache and expect
 * its folder below that home.
 */
#include "core/cache.h"

#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

MatchList list_of(MatchStatus status)
{
    Match m;
    m.id = 11;
    m.status = status;
    return MatchList{m};
}

} // namespace

class TestCache final : public QObject
{
    Q_OBJECT

private slots:
    // A list with a live match lasts 10 s, a finished or empty one 28 s. The limit itself is
    // already too old: 9.999 s still hits, 10.0 s misses.
    void match_entry_lifetime_data()
    {
        QTest::addColumn<MatchList>("matches");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("fresh");
        const MatchList live = list_of(MatchStatus::LIVE);
        const MatchList quiet = list_of(MatchStatus::FINISHED);
        QTest::newRow("live, just stored") << live << 0.0 << true;
        QTest::newRow("live, 9.999 s") << live << 9.999 << true;
        QTest::newRow("live, exactly 10 s") << live << 10.0 << false;
        QTest::newRow("quiet, 10 s") << quiet << 10.0 << true;
        QTest::newRow("quiet, 27.999 s") << quiet << 27.999 << true;
        QTest::newRow("quiet, exactly 28 s") << quiet << 28.0 << false;
        QTest::newRow("empty list, 27 s") << MatchList{} << 27.0 << true;
        QTest::newRow("empty list, 28 s") << MatchList{} << 28.0 << false;
    }
    void match_entry_lifetime()
    {
        QFETCH(MatchList, matches);
        QFETCH(double, age);
        QFETCH(bool, fresh);
        // The lambda copies the pointer, not the number, so later writes reach the cache. Going
        // from 500 to 510 gives an age of exactly 10, without rounding.
        auto now = std::make_shared<double>(500.0);
        MatchCache cache([now] { return *now; });
        cache.set(QStringLiteral("2026-10-02"), matches);
        *now += age;
        // This call must also drop an expired entry: the clock then returns to 500, the age is 0
        // again, and a cache that only compared ages would find it.
        const auto got = cache.get(QStringLiteral("2026-10-02"));
        QCOMPARE(got.has_value(), fresh);
        if (fresh)
            QCOMPARE(*got, matches);
        // An expired entry is gone, even if the clock went back.
        *now -= age;
        QCOMPARE(cache.get(QStringLiteral("2026-10-02")).has_value(), fresh);
    }

    void set_replaces_and_invalidate_drops()
    {
        auto now = std::make_shared<double>(0.0);
        MatchCache cache([now] { return *now; });
        QVERIFY(!cache.get(QStringLiteral("2026-10-02")));
        cache.set(QStringLiteral("2026-10-02"), list_of(MatchStatus::LIVE));
        cache.set(QStringLiteral("2026-10-03"), list_of(MatchStatus::SCHEDULED));
        *now = 9.0;
        // Replacing stores the new list with the present time.
        cache.set(QStringLiteral("2026-10-02"), list_of(MatchStatus::LIVE));
        *now = 18.0;
        // Stored again at 9, the entry is 9 s old at 18, under the live limit of 10. Had it kept
        // its first time, it would be 18 s old and gone.
        QVERIFY(cache.get(QStringLiteral("2026-10-02")));
        cache.invalidate(QStringLiteral("2026-10-02"));
        cache.invalidate(QStringLiteral("2026-10-09"));
        QVERIFY(!cache.get(QStringLiteral("2026-10-02")));
        QCOMPARE(*cache.get(QStringLiteral("2026-10-03")), list_of(MatchStatus::SCHEDULED));
    }

    void flags_go_under_appdata_else_the_profile_home_data()
    {
        QTest::addColumn<bool>("appdata_set");
        QTest::addColumn<QString>("below_home");
        QTest::newRow("APPDATA") << true << QStringLiteral("/AppData/Corvane/flags");
        QTest::newRow("no APPDATA") << false << QStringLiteral("/Corvane/flags");
    }
    void flags_go_under_appdata_else_the_profile_home()
    {
        QFETCH(bool, appdata_set);
        QFETCH(QString, below_home);
        TempHome home;
        QTemporaryDir other;
        // HOME points elsewhere, so the row without APPDATA passes only when the folder comes from
        // the profile home and not from HOME.
        qputenv("HOME", QFile::encodeName(other.path()));
        if (!appdata_set)
            qunsetenv("APPDATA");
        const FlagCache cache;
        QCOMPARE(QDir(cache.folder()).absolutePath(), QDir(home.path() + below_home).absolutePath());
    }

    void a_flag_takes_the_place_of_a_link_not_of_what_it_points_to()
    {
        TempHome home;
        FlagCache cache;
        const QString target = home.path() + QStringLiteral("/elsewhere.txt");
        QFile other(target);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a flag");
        other.close();
        const QString path = cache.folder() + QStringLiteral("/bra.png");
        // Linking succeeds only if the flags folder exists by now, before any flag was stored.
        QVERIFY(QFile::link(target, path));

        QVERIFY(cache.set(QStringLiteral("BRA"), "flag"));
        QCOMPARE(read_file(target), QByteArray("not a flag"));
        QVERIFY(!QFileInfo(path).isSymbolicLink());
        QCOMPARE(read_file(path), QByteArray("flag"));
    }

    void default_clock_keeps_a_fresh_entry()
    {
        // On the real clock this holds while the two calls are less than 10 s apart.
        MatchCache cache;
        cache.set(QStringLiteral("k"), list_of(MatchStatus::LIVE));
        QVERIFY(cache.get(QStringLiteral("k")));
    }
};

QTEST_GUILESS_MAIN(TestCache)
#include "test_cache.moc"
