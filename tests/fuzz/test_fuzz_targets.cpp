// Replays the inputs that once broke a fuzz target (tests/data/fuzz/<target>/)
// and the fuzzers' own seeds through the same target functions, in every
// build, so that a fixed fault stays fixed. A broken promise inside a target
// ends the process with its message (see fuzz/fuzz_targets.h).
#include "fuzz_targets.h"

#include "temp_home.h"

#include <QDir>
#include <QTest>

class TestFuzzTargets final : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestFuzzTargets::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");
    const QStringList roots{test_data_dir() + QStringLiteral("/fuzz"), QStringLiteral(CORVANE_FUZZ_SEEDS_DIR)};
    int rows = 0;
    for (const fuzz::Target &target : fuzz::all_targets()) {
        const QString name = QString::fromLatin1(target.name);
        for (const QString &root : roots) {
            const QDir dir(root + QLatin1Char('/') + name);
            for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
                const QString row = name + QLatin1Char('/') + QDir(root).dirName() + QLatin1Char('/') + info.fileName();
                QTest::newRow(qPrintable(row)) << name << info.filePath();
                ++rows;
            }
        }
    }
    if (rows == 0)
        QTest::newRow("no inputs") << QString() << QString();
}

void TestFuzzTargets::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, file);
    if (target.isEmpty())
        QSKIP("no saved fuzz inputs");
    const TempHome home;
    for (const fuzz::Target &t : fuzz::all_targets()) {
        if (target == QLatin1String(t.name))
            t.run(read_file(file));
    }
}

QTEST_GUILESS_MAIN(TestFuzzTargets)
#include "test_fuzz_targets.moc"
