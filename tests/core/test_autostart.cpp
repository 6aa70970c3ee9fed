/*
 * Checks the text that run_command builds for a program path, and that switching autostart on and
 * off has no effect where the platform isn't Windows. The data slot fills a table of paths and
 * results, and Qt Test runs the slot of the same name once for each row.
 */
#include "core/autostart.h"

#include "temp_home.h"

#include <QDir>
#include <QString>
#include <QTest>

// The Windows registry side is exercised by the Windows check program
// (tests/win32); here: the value's text and the stand-in on other systems.
class TestAutostart final : public QObject
{
    Q_OBJECT

private slots:
    void run_command_quotes_the_full_path_data();
    void run_command_quotes_the_full_path();
    void does_nothing_off_windows();
};

void TestAutostart::run_command_quotes_the_full_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("C:\\Corvane\\Corvane.exe")
                           << QStringLiteral("\"C:\\Corvane\\Corvane.exe\"");
    QTest::newRow("spaces") << QStringLiteral("C:\\Program Files\\Corvane\\Corvane.exe")
                            << QStringLiteral("\"C:\\Program Files\\Corvane\\Corvane.exe\"");
    // A letter outside ASCII has to come through the wide string unchanged.
    QTest::newRow("non-ASCII") << QStringLiteral("C:\\Users\\Jo\u00e3o\\Corvane.exe")
                               << QStringLiteral("\"C:\\Users\\Jo\u00e3o\\Corvane.exe\"");
}

void TestAutostart::run_command_quotes_the_full_path()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdWString(autostart::run_command(path.toStdWString())), expected);
}

void TestAutostart::does_nothing_off_windows()
{
#ifdef Q_OS_WIN
    QSKIP("Windows: covered by the Windows check program");
#endif
    // The folder listed at the end, where set_enabled(true) must have left nothing, hidden entries
    // included.
    const TempHome home;
    QVERIFY(!autostart::is_enabled());
    autostart::set_enabled(true);
    QVERIFY(!autostart::is_enabled());
    // The second call covers switching off what is already off.
    autostart::set_enabled(false);
    autostart::set_enabled(false);
    QVERIFY(!autostart::is_enabled());
    QVERIFY(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
