/*
 * Checks the guard that measures how deeply brackets nest in a JSON text before a parser sees it.
 * Table rows give json_nesting_exceeds short texts with a limit, then the captured answers run
 * against its default limit. Last, answers 100000 levels deep go through both services' parsers,
 * which must return nothing.
 */
#include "api/espn.h"
#include "api/json_depth.h"
#include "api/scores365.h"

#include "temp_home.h"

#include <QDir>
#include <QTest>

namespace {

// Wraps inner in depth arrays, so nested(3) is [[[]]] and counts as three levels.
QByteArray nested(int depth, const QByteArray &inner = {})
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

} // namespace

class TestJsonDepth final : public QObject
{
    Q_OBJECT

private slots:
    void nesting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("max_depth");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("empty") << QByteArray() << 2 << false;
        QTest::newRow("flat object") << QByteArray("{\"a\": 1, \"b\": [1, 2]}") << 2 << false;
        // The limit itself is allowed: three levels pass with a limit of 3, and the fourth in the
        // next row exceeds it.
        QTest::newRow("at the limit") << nested(3) << 3 << false;
        QTest::newRow("one past the limit") << nested(4) << 3 << true;
        QTest::newRow("objects and arrays mixed") << QByteArray("{\"a\": [{\"b\": [1]}]}") << 3 << true;
        QTest::newRow("siblings do not add up") << QByteArray("[[1], [2], [3], [4]]") << 2 << false;
        QTest::newRow("brackets inside a string") << QByteArray("[\"[[[[{{{{\"]") << 1 << false;
        // The escaped quote does not end the string, so the four brackets after it are plain
        // characters and the depth stays 1.
        QTest::newRow("escaped quote inside a string") << QByteArray("[\"\\\"[[[[\", 1]") << 1 << false;
        // The string holds one backslash and ends at the next quote, so the two arrays after it
        // count: 1 + 2 = 3 levels.
        QTest::newRow("escaped backslash ends the string") << QByteArray("[\"\\\\\", [[1]]]") << 2 << true;
        // If the four closers counted as minus four, the three openers would peak at -1 and hide a
        // real depth of 3.
        QTest::newRow("stray closers do not lower the count below zero")
            << QByteArray("]]]]" + nested(3)) << 2 << true;
    }
    void nesting()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, max_depth);
        QFETCH(bool, exceeds);
        QCOMPARE(json_nesting_exceeds(text, max_depth), exceeds);
    }

    // Every captured answer is well within the limit.
    void captured_answers_pass()
    {
        const QString fixtures = fixtures_dir();
        if (fixtures.isEmpty())
            QSKIP("the captured answers (../shared/fixtures) are not here");
        for (const QString &sub : {QStringLiteral("espn"), QStringLiteral("scores365")}) {
            const QDir dir(fixtures + QLatin1Char('/') + sub);
            for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files))
                QVERIFY2(!json_nesting_exceeds(read_file(file.filePath())), qPrintable(file.fileName()));
        }
    }

    // A deep answer is refused before it is parsed, by both services' parsers.
    void deep_answers_are_refused()
    {
        const QByteArray deep_events = "{\"events\": " + nested(100000) + "}";
        QVERIFY(espn::parse_scoreboard_events(deep_events).empty());
        const QByteArray deep_games =
            "{\"games\": [{\"statusGroup\": 3, \"homeCompetitor\": {\"name\": \"Ana Costa\"}, "
            "\"awayCompetitor\": {\"name\": \"Bo Erikson\"}, \"stages\": " + nested(100000) + "}]}";
        QVERIFY(parse_live_games(deep_games).is_empty());
        // Just inside the limit the answers still read.
        const QByteArray events = "{\"events\": " + nested(MAX_ANSWER_DEPTH - 1) + "}";
        // The object is one level and the arrays add MAX_ANSWER_DEPTH - 1, which lands exactly on
        // the limit. The outermost array has one element, hence one event.
        QCOMPARE(espn::parse_scoreboard_events(events).size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestJsonDepth)
#include "test_json_depth.moc"
