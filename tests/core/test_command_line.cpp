/*
 * Checks the command line parser and the line that reports the mute state, both against tables of
 * rows. A parse is first reduced to a short text such as "run, mute 60", so that one string
 * comparison covers the action, the mute request and the quit flag. For lines that run the
 * application, the arguments left for Qt are compared as well.
 */
#include "core/command_line.h"

#include <QTest>

namespace {

// What a parse gave, in a form that compares and prints.
QString outcome(const CommandLine &line)
{
    QString text;
    // Help and a malformed line return at once, so a mute or quit found beside them does not show
    // in the text. Only Run goes on to the parts below.
    switch (line.action) {
    case CommandLine::Action::Run:
        text = QStringLiteral("run");
        break;
    case CommandLine::Action::Help:
        return QStringLiteral("help");
    case CommandLine::Action::Malformed:
        return QStringLiteral("usage");
    }
    if (line.mute) {
        switch (line.mute->kind) {
        case MuteRequest::Kind::For:
            text += QStringLiteral(", mute %1").arg(line.mute->minutes);
            break;
        case MuteRequest::Kind::UntilTomorrow:
            text += QStringLiteral(", mute until tomorrow");
            break;
        case MuteRequest::Kind::Off:
            text += QStringLiteral(", unmute");
            break;
        }
    }
    if (line.quit)
        text += QStringLiteral(", quit");
    return text;
}

} // namespace

class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<QString>("outcome");
        // What is left for Qt, after the program's name.
        QTest::addColumn<QByteArrayList>("rest");

        // Also stands in the help and usage rows, where parse() returns before it looks at the
        // rest.
        const QByteArrayList none;
        QTest::newRow("nothing") << none << "run" << none;
        QTest::newRow("Qt's own options") << QByteArrayList{"-platform", "offscreen", "--style", "fusion", "-reverse"}
                                          << "run" << QByteArrayList{"-platform", "offscreen", "--style", "fusion", "-reverse"};
        QTest::newRow("minutes") << QByteArrayList{"--mute", "60"} << "run, mute 60" << none;
        QTest::newRow("minutes after an equals sign") << QByteArrayList{"--mute=45"} << "run, mute 45" << none;
        QTest::newRow("one minute") << QByteArrayList{"--mute", "1"} << "run, mute 1" << none;
        // The longest mute is 7 * 24 * 60 = 10080 minutes; 10081 is refused further down.
        QTest::newRow("a week of minutes") << QByteArrayList{"--mute", "10080"} << "run, mute 10080" << none;
        QTest::newRow("tomorrow") << QByteArrayList{"--mute", "tomorrow"} << "run, mute until tomorrow" << none;
        QTest::newRow("tomorrow after an equals sign") << QByteArrayList{"--mute=tomorrow"} << "run, mute until tomorrow"
                                                       << none;
        QTest::newRow("unmute") << QByteArrayList{"--unmute"} << "run, unmute" << none;
        QTest::newRow("quit") << QByteArrayList{"--quit"} << "run, quit" << none;
        // Our option goes together with its value, and Qt's keep their order: five arguments in,
        // three left.
        QTest::newRow("ours among Qt's") << QByteArrayList{"-reverse", "--mute", "30", "-platform", "xcb"}
                                         << "run, mute 30" << QByteArrayList{"-reverse", "-platform", "xcb"};
        QTest::newRow("help") << QByteArrayList{"--help"} << "help" << none;
        QTest::newRow("short help") << QByteArrayList{"-h"} << "help" << none;
        // "soon" is no valid length and would give the usage text alone, but a request for help
        // wins over the mistake.
        QTest::newRow("help beside a slip") << QByteArrayList{"--mute", "soon", "--help"} << "help" << none;

        // Each of these refuses the whole line. Near misses such as --mute60 or --helpme must not
        // slip through to Qt as unknown options, and 99999999999 must not wrap round into a valid
        // int. A line takes one request at most, so a repeated or second one is an error too.
        for (const auto &[name, args] : std::initializer_list<std::pair<const char *, QByteArrayList>>{
                 {"a mute without length", {"--mute"}},
                 {"no minutes", {"--mute", "0"}},
                 {"more than a week", {"--mute", "10081"}},
                 {"a number too long for an int", {"--mute", "99999999999"}},
                 {"negative", {"--mute", "-5"}},
                 {"a plus sign", {"--mute", "+5"}},
                 {"a unit", {"--mute", "5m"}},
                 {"a space", {"--mute", " 5"}},
                 {"a fraction", {"--mute", "1.5"}},
                 {"tomorrow in capitals", {"--mute", "Tomorrow"}},
                 {"nothing after the equals sign", {"--mute="}},
                 {"stuck to the option", {"--mute60"}},
                 {"an option as the length", {"--mute", "--unmute"}},
                 {"unmute with a value", {"--unmute=now"}},
                 {"a longer help", {"--helpme"}},
                 {"two requests", {"--mute", "5", "--unmute"}},
                 {"the same request twice", {"--unmute", "--unmute"}},
                 {"quit and a mute", {"--quit", "--mute", "5"}},
                 {"a mute and quit", {"--unmute", "--quit"}},
                 {"quit twice", {"--quit", "--quit"}},
                 {"quit with a value", {"--quit=now"}},
             })
            QTest::newRow(name) << args << "usage" << none;
    }

    void parse()
    {
        QFETCH(QByteArrayList, args);
        QFETCH(QString, outcome);
        QFETCH(QByteArrayList, rest);
        QByteArrayList storage{"corvane"};
        storage += args;
        // Holds pointers into the byte arrays of storage, so storage must be complete before the
        // loop and outlive both argv and the parsed line.
        std::vector<char *> argv;
        for (QByteArray &arg : storage)
            argv.push_back(arg.data());
        // As in main(), a null pointer closes the array and is not counted: the count passed is
        // storage.size(), one less than argv.size().
        argv.push_back(nullptr);

        const CommandLine line = parse_command_line(int(storage.size()), argv.data());
        // The fetched string hides the function of the same name, hence the leading colons.
        QCOMPARE(::outcome(line), outcome);
        if (line.action != CommandLine::Action::Run)
            return;
        // The same strings, for the application object to read.
        QCOMPARE(line.rest.back(), nullptr);
        QCOMPARE(line.rest.front(), argv.front());
        QByteArrayList left;
        // Skips the program's name in front and the null at the end: corvane, -reverse, null
        // leaves just -reverse.
        for (std::size_t i = 1; i + 1 < line.rest.size(); ++i)
            left << QByteArray(line.rest[i]);
        QCOMPARE(left, rest);
    }

    void state_line_data()
    {
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("line");
        const QDateTime noon(QDate(2027, 1, 3), QTime(12, 0));
        // A null date and time stands for no mute.
        QTest::newRow("not muted") << QDateTime() << QStringLiteral("corvane: not silenced");
        QTest::newRow("later today") << noon.addSecs(150 * 60) << QStringLiteral("corvane: silenced until 14:30");
        // 20 hours ahead and past midnight, yet the time alone is enough. The next row, three days
        // ahead, needs the date as well.
        QTest::newRow("tomorrow morning") << QDateTime(QDate(2027, 1, 4), QTime(8, 0))
                                          << QStringLiteral("corvane: silenced until 08:00");
        QTest::newRow("three days away") << noon.addDays(3).addSecs(150 * 60)
                                         << QStringLiteral("corvane: silenced until 2027-01-06 14:30");
    }

    void state_line()
    {
        QFETCH(QDateTime, until);
        QFETCH(QString, line);
        // The present is passed in as the same noon the rows count from, so the result does not
        // depend on the day the test runs.
        QCOMPARE(mute_state_line(until, QDateTime(QDate(2027, 1, 3), QTime(12, 0))), line);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
