/*
 * Checks how AnswerReader sorts a JSON text into Ok, Invalid, TooDeep or TooLarge, and that the
 * parsers built on it refuse what it refuses. The nesting rows pin down how depth is counted, each
 * read twice: from an exact-size buffer and from one with spare room. The other tests feed whole
 * answers to espn::ScoreboardReader and parse_live_games, on both sides of the depth limit and
 * past the size cap. The captured answers are read only where the fixtures folder exists.
 */
#include "api/espn.h"
#include "api/http.h"
#include "api/answer_reader.h"
#include "api/scores365.h"

#include "temp_home.h"

#include <QDir>
#include <QTest>

// Lets an AnswerRead be stored in a QVariant, which the "read" column and its QFETCH need.
Q_DECLARE_METATYPE(AnswerRead)

namespace {

// Wraps inner in depth lists: nested(3, "1") gives [[[1]]].
QByteArray nested(int depth, const QByteArray &inner = {})
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

} // namespace

class TestAnswerReader final : public QObject
{
    Q_OBJECT

private slots:
    void nesting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("max_depth");
        QTest::addColumn<AnswerRead>("read");
        QTest::newRow("empty") << QByteArray() << 2 << AnswerRead::Invalid;
        QTest::newRow("flat object") << QByteArray("{\"a\": 1, \"b\": [1, 2]}") << 2 << AnswerRead::Ok;
        QTest::newRow("at the limit") << nested(3, "1") << 3 << AnswerRead::Ok;
        QTest::newRow("one past the limit") << nested(4, "1") << 3 << AnswerRead::TooDeep;
        QTest::newRow("far past the limit") << nested(100000, "1") << 64 << AnswerRead::TooDeep;
        // The innermost empty list holds no value of its own.
        QTest::newRow("empty list one past the limit") << nested(4) << 3 << AnswerRead::Ok;
        QTest::newRow("empty list two past the limit") << nested(5) << 3 << AnswerRead::TooDeep;
        QTest::newRow("objects and arrays mixed") << QByteArray("{\"a\": [{\"b\": [1]}]}") << 3 << AnswerRead::TooDeep;
        // Depth counts the lists open at once, here two, and not the five opened in all.
        QTest::newRow("siblings do not add up") << QByteArray("[[1], [2], [3], [4]]") << 2 << AnswerRead::Ok;
        QTest::newRow("brackets inside a string") << QByteArray("[\"[[[[{{{{\"]") << 1 << AnswerRead::Ok;
        // The text is ["\"[[[[", 1]: the escaped quote does not end the string, so the brackets
        // stay text.
        QTest::newRow("escaped quote inside a string") << QByteArray("[\"\\\"[[[[\", 1]") << 1 << AnswerRead::Ok;
        // The text is ["\\", [[1]]]: the backslash pair is complete, so the next quote ends the
        // string and the 1 sits at depth three.
        QTest::newRow("escaped backslash ends the string") << QByteArray("[\"\\\\\", [[1]]]") << 2 << AnswerRead::TooDeep;
        // nested(3) alone would pass a limit of 2, its innermost list being empty, so Invalid
        // comes from the closers.
        QTest::newRow("stray closers before the value") << QByteArray("]]]]" + nested(3)) << 2 << AnswerRead::Invalid;
        QTest::newRow("cut off inside the limit") << QByteArray("[[1]") << 3 << AnswerRead::Invalid;
        QTest::newRow("byte-order mark before the value") << QByteArray("\xEF\xBB\xBF[1]") << 1 << AnswerRead::Ok;
        QTest::newRow("not UTF-8") << QByteArray("[\"\xC3\"]") << 1 << AnswerRead::Invalid;
    }
    void nesting()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, max_depth);
        QFETCH(AnswerRead, read);
        AnswerReader reader(max_depth);
        simdjson::dom::element root;
        QCOMPARE(reader.read(text, &root), read);
        // The same text with room after its end is read in place, alike.
        QByteArray roomy;
        // Reserving before the append leaves spare capacity behind the text without adding to its
        // size; simdjson needs such padding to parse without a copy.
        roomy.reserve(text.size() + HttpClient::BODY_SPARE_BYTES);
        roomy.append(text);
        QCOMPARE(reader.read(roomy, &root), read);
    }

    void answers_over_the_size_cap_are_refused()
    {
        // One byte over the cap, and otherwise a valid empty list, so only the size can cause the
        // refusal.
        QByteArray body(HttpClient::MAX_BODY_BYTES + 1, ' ');
        body[0] = '[';
        body[body.size() - 1] = ']';
        AnswerReader reader;
        simdjson::dom::element root;
        QCOMPARE(reader.read(body, &root), AnswerRead::TooLarge);
        espn::ScoreboardReader board(reader, {QDate(2025, 6, 1), QDate(2025, 6, 1), false});
        // Swaps the outer brackets for an object with an events list: MAX_BODY_BYTES - 1 blanks
        // and 21 other bytes, 20 over the cap.
        QVERIFY(!board.add_answer("{\"events\": []," + body.mid(1, body.size() - 2) + "\"x\": 1}"));
    }

    // Every captured answer reads, well within the limit.
    void captured_answers_pass()
    {
        const QString fixtures = fixtures_dir();
        if (fixtures.isEmpty())
            QSKIP("the captured answers (../shared/fixtures) are not here");
        AnswerReader reader;
        for (const QString &sub : {QStringLiteral("espn"), QStringLiteral("scores365")}) {
            const QDir dir(fixtures + QLatin1Char('/') + sub);
            for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
                simdjson::dom::element root;
                QVERIFY2(reader.read(read_file(file.filePath()), &root) == AnswerRead::Ok, qPrintable(file.fileName()));
            }
        }
    }

    // A deep answer is refused, by both services' parsers.
    void deep_answers_are_refused()
    {
        AnswerReader reader;
        const QDate day(2025, 6, 1);
        const QByteArray deep_events = "{\"events\": " + nested(100000) + "}";
        QVERIFY(!espn::ScoreboardReader(reader, {day, day, false}).add_answer(deep_events));
        const QByteArray deep_games =
            "{\"games\": [{\"statusGroup\": 3, \"homeCompetitor\": {\"name\": \"Ana Costa\"}, "
            "\"awayCompetitor\": {\"name\": \"Bo Erikson\"}, \"stages\": " + nested(100000) + "}]}";
        QVERIFY(parse_live_games(deep_games, reader).is_empty());
        // Just inside the limit the answers still read.
        const QByteArray events = "{\"events\": [], \"deep\": " + nested(MAX_ANSWER_DEPTH - 1, "1") + "}";
        // The object itself is one level, so MAX_ANSWER_DEPTH - 1 lists around the 1 end exactly
        // at the limit.
        QVERIFY(espn::ScoreboardReader(reader, {day, day, false}).add_answer(events));
        QVERIFY(!espn::ScoreboardReader(reader, {day, day, false})
                     .add_answer("{\"events\": [], \"deep\": " + nested(MAX_ANSWER_DEPTH, "1") + "}"));
        // The outer object, the games list and the game take three levels, which leaves
        // MAX_ANSWER_DEPTH - 3 for the lists.
        const QByteArray games = "{\"games\": [{\"statusGroup\": 3, \"homeCompetitor\": {\"name\": \"Ana Costa\"}, "
                                 "\"awayCompetitor\": {\"name\": \"Bo Erikson\"}, \"deep\": "
            + nested(MAX_ANSWER_DEPTH - 3, "1") + "}]}";
        QCOMPARE(parse_live_games(games, reader).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAnswerReader)
#include "test_answer_reader.moc"
