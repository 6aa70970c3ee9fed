// The installed program, as a user gets it: `cmake --install` into a scratch
// root and the Debian package unpacked there. Checks the tree's files, the
// desktop entry, the package's dependencies, and runs the installed binary
// against the demo server: it must find its icons and its seed players on
// its own and show the day's list. What the running program shows is read by
// a small Qt plugin that the program loads (install_probe.cpp).

#include "temp_home.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

// code stays -1 when the program did not start, had to be killed or crashed, so a check for 0
// catches these as well. If it did not start, output holds QProcess's reason.
struct Run {
    int code = -1;
    QString output;
};

// Blocks until the program ends or timeout_ms is over. Standard error is merged into output, so a
// failed check that prints output also shows the tool's own complaint.
Run run(const QString &program, const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeout_ms = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Run result;
    if (!process.waitForStarted(10000)) {
        result.output = process.errorString();
        return result;
    }
    // The second wait lets the killed process be reaped, so what it wrote before the limit can
    // still be read and follows "timed out".
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(5000);
        result.output = QStringLiteral("timed out\n");
    }
    result.output += QString::fromLocal8Bit(process.readAll());
    // exitCode() means something only after a normal exit; a crash or kill is mapped to -1
    // instead.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// Every file under root, as paths relative to it.
QSet<QString> files_under(const QString &root)
{
    QSet<QString> files;
    const QDir base(root);
    // Hidden and System add dot files and entries such as broken links, which a plain file listing
    // would leave out. Directories are not listed, so an empty one goes unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(base.relativeFilePath(it.next()));
    return files;
}

// Sorted because the lists come from sets, whose order may change from run to run; the messages
// then stay comparable. The list is taken by value, so the caller's order is untouched.
QString describe(QStringList items)
{
    items.sort();
    return items.join(QLatin1Char(' '));
}

// The values of the [Desktop Entry] group.
QMap<QString, QString> desktop_entry(const QString &path)
{
    QMap<QString, QString> values;
    // Turned on and off by each group header, so keys of other groups, such as desktop actions,
    // cannot overwrite those of the main one.
    bool in_group = false;
    for (const QString &line : QString::fromUtf8(read_file(path)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            in_group = line == QLatin1String("[Desktop Entry]");
        else if (in_group && line.contains(QLatin1Char('=')))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return values;
}

// Package names of a Depends field ("a (>= 1), b | c" gives a, b, c).
QSet<QString> package_names(const QString &depends)
{
    // An empty field yields the empty set: split() then returns one empty item, which the
    // isEmpty() check drops.
    QSet<QString> names;
    for (const QString &alternatives : depends.split(QLatin1Char(',')))
        for (const QString &item : alternatives.split(QLatin1Char('|')))
            if (const QString name = item.trimmed().section(QLatin1Char(' '), 0, 0); !name.isEmpty())
                names.insert(name);
    return names;
}

// The shared libraries a program names itself (not those they pull in).
QStringList needed_libraries(const QString &program)
{
    QStringList libraries;
    // The exit code is not looked at. If objdump cannot run, the list comes back empty, so callers
    // first check for a library that has to be in it.
    const Run dump = run(QStringLiteral("objdump"), {QStringLiteral("-p"), program});
    // objdump prints one "NEEDED libX.so.N" line for each direct dependency; MultilineOption lets
    // ^ match at the start of each of them rather than only at the start of the output.
    static const QRegularExpression NEEDED(QStringLiteral("^\\s*NEEDED\\s+(\\S+)"),
                                           QRegularExpression::MultilineOption);
    for (auto it = NEEDED.globalMatch(dump.output); it.hasNext();)
        libraries << it.next().captured(1);
    return libraries;
}

// The installed Debian packages that hold a file of that name.
QSet<QString> packages_holding(const QString &library)
{
    QSet<QString> packages;
    const Run search = run(QStringLiteral("dpkg"), {QStringLiteral("-S"), QStringLiteral("*/") + library});
    for (const QString &line : search.output.split(QLatin1Char('\n'))) {
        // Result lines read "package:arch: /path". A message that nothing matched has no ": /" and
        // is skipped, which leaves the set empty.
        if (!line.contains(QStringLiteral(": /")))
            continue;
        // For "a:amd64, b:amd64: /usr/lib/x.so" the part before ": /" is split at the commas, then
        // cut at the colon, giving a and b. The architecture has to go, because the names are
        // compared with those of the Depends field.
        for (const QString &package : line.section(QStringLiteral(": /"), 0, 0).split(QStringLiteral(", ")))
            packages.insert(package.section(QLatin1Char(':'), 0, 0).trimmed());
    }
    return packages;
}

// A seed player whom the demo day never shows: found in the favourites panel
// only when the installed seed file was read.
QString seed_only_player(const QString &seed_path)
{
    const QByteArray seed = read_file(seed_path);
    // The last argument turns exceptions off: broken JSON gives a discarded value, which is not an
    // object, so the function returns an empty string and the caller's check fails with a message.
    const auto doc = nlohmann::json::parse(seed.constData(), seed.constData() + seed.size(), nullptr, false);
    const QString day = QString::fromUtf8(read_file(QStringLiteral(CORVANE_DEMO_DAY)));
    if (!doc.is_object())
        return {};
    for (const auto &[name, code] : doc.items()) {
        const QString player = QString::fromStdString(name);
        // Only the last word of the name is looked for, in the raw text of the demo day. This also
        // rules out a player whom the day shows in a short form: "Ana Souza" is passed over if "A.
        // Souza" appears there.
        if (!day.contains(player.section(QLatin1Char(' '), -1)))
            return player;
    }
    return {};
}

} // namespace

// Both ways of installing are rows of one test, installed_tree(), and go through the same three
// checks. They share one demo server, started before the first row and ended after the last.
class TestInstall final : public QObject
{
    Q_OBJECT

private:
    // Address of the demo server, read from its first output line; the installed program gets it
    // in place of its service addresses.
    QString m_base;
    QProcess m_server;

    // The tree below <root>/usr; fails the test when it is not the expected one.
    void check_tree(const QString &usr);
    void check_desktop_entry(const QString &usr);
    void check_installed_program_runs(const QString &usr);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void installed_tree_data();
    void installed_tree();
};

void TestInstall::initTestCase()
{
    // Standard error stays apart, so a log message there cannot be taken for the line with the
    // address.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The real
    // port is then known only from what the server prints.
    m_server.start(QStringLiteral(CORVANE_DEMO_SERVER_BINARY),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--lockstep"), QStringLiteral("--today"),
                    QDate::currentDate().toString(Qt::ISODate)});
    QVERIFY(m_server.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 5000);
    const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
    QVERIFY2(line.startsWith(QStringLiteral("listening on ")), qPrintable(line));
    // "listening on " is 13 characters long, so the rest of the line is the address. The check
    // above has to come first, or the cut would fall in the middle of some other message.
    m_base = line.mid(13);
}

void TestInstall::cleanupTestCase()
{
    // A server that outlasts the three seconds is killed by QProcess's destructor.
    m_server.terminate();
    m_server.waitForFinished(3000);
}

void TestInstall::installed_tree_data()
{
    QTest::addColumn<bool>("package");
    QTest::newRow("cmake --install with DESTDIR") << false;
    QTest::newRow("Debian package unpacked") << true;
}

void TestInstall::installed_tree()
{
    QFETCH(bool, package);
    // Removed with everything below it when the row ends, so each row installs into an empty
    // place.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = scratch.filePath(QStringLiteral("root"));

    if (!package) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put before the absolute prefix, so files meant for /usr land in <root>/usr
        // and the machine's own /usr is left alone. This gives the same layout as the unpacked
        // package.
        env.insert(QStringLiteral("DESTDIR"), root);
        const Run install = run(QStringLiteral("cmake"),
                                {QStringLiteral("--install"), QStringLiteral(CORVANE_BUILD_DIR), QStringLiteral("--prefix"),
                                 QStringLiteral("/usr")},
                                env);
        QVERIFY2(install.code == 0, qPrintable(install.output));
    } else {
        const QString out = scratch.filePath(QStringLiteral("package"));
        const Run cpack = run(QStringLiteral("cpack"),
                              {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                               QStringLiteral(CORVANE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
        QVERIFY2(cpack.code == 0, qPrintable(cpack.output));
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // Exactly one package may come out; this also guards first() below against an empty list.
        QCOMPARE(debs.size(), 1);
        const QString deb = out + QLatin1Char('/') + debs.first();

        const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
        QVERIFY2(unpack.code == 0, qPrintable(unpack.output));
        const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Package"),
                                                            QStringLiteral("Version"), QStringLiteral("Depends")});
        QVERIFY2(fields.code == 0, qPrintable(fields.output));
        QVERIFY2(fields.output.contains(QStringLiteral("Package: corvane\n")), qPrintable(fields.output));
        QVERIFY2(fields.output.contains(QStringLiteral("Version: 1.0.0\n")), qPrintable(fields.output));
        // Takes everything after "Depends: " up to the end of the output, so it relies on that
        // field being printed last. A further field printed behind it would run into the package
        // names.
        const QString depends = fields.output.section(QStringLiteral("Depends: "), 1).trimmed();
        const QSet<QString> named = package_names(depends);

        // Every library the program and its socket module link comes with a
        // package it depends on.
        QStringList libraries = needed_libraries(root + QStringLiteral("/usr/bin/corvane"));
        // Shows that objdump gave a real answer. With an empty list the search for uncovered
        // libraries below would pass without having checked anything.
        QVERIFY2(libraries.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(libraries.join(QLatin1Char(' '))));
        const QStringList module_libraries = needed_libraries(root + QStringLiteral("/usr/" CORVANE_INSTALLED_MODULE));
        QVERIFY2(module_libraries.contains(QStringLiteral("libQt6Network.so.6")),
                 qPrintable(module_libraries.join(QLatin1Char(' '))));
        libraries += module_libraries;
        QStringList uncovered;
        for (const QString &library : libraries) {
            // One holder among the dependencies is enough. A library that no installed package
            // holds has an empty set, counts as uncovered and is shown with empty brackets.
            const QSet<QString> holders = packages_holding(library);
            if (!holders.intersects(named))
                uncovered << library + QStringLiteral(" (") + describe(holders.values()) + QLatin1Char(')');
        }
        QVERIFY2(uncovered.isEmpty(), qPrintable(QStringLiteral("not in Depends: ") + uncovered.join(QStringLiteral(", "))));
        // Without a platform plugin no window shows on a desktop.
        QVERIFY2(named.contains(QStringLiteral("qt6-qpa-plugins")), qPrintable(depends));
        // check_tree() looks only below usr, so a file that the package puts elsewhere, such as in
        // /etc, has to be caught here.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("usr")});
    }

    const QString usr = root + QStringLiteral("/usr");
    check_tree(usr);
    // A failed QVERIFY returns only from the helper it stands in. Without this question the row
    // would go on with a tree already known to be wrong.
    if (QTest::currentTestFailed())
        return;
    check_desktop_entry(usr);
    if (QTest::currentTestFailed())
        return;
    check_installed_program_runs(usr);
}

void TestInstall::check_tree(const QString &usr)
{
    // The application, its assets as the build folder has them, the desktop
    // entry and the icon; no test program or tool.
    QSet<QString> expected{
        QStringLiteral("bin/corvane"),
        QStringLiteral(CORVANE_INSTALLED_MODULE),
        QStringLiteral("share/corvane/seed_players.json"),
        QStringLiteral("share/applications/corvane.desktop"),
        QStringLiteral("share/icons/hicolor/scalable/apps/corvane.svg"),
        QStringLiteral("share/icons/hicolor/256x256/apps/corvane.png"),
    };
    // Read from the assets folder rather than listed here, so a new icon is expected in the
    // installed tree without a change to this test.
    const QStringList build_icons =
        QDir(QStringLiteral(CORVANE_ASSETS_DIR "/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    // A lower bound, so that an empty or half-filled assets folder cannot make the comparison
    // below pass with hardly any icons.
    QVERIFY(build_icons.size() >= 18);
    for (const QString &file : build_icons)
        expected.insert(QStringLiteral("share/corvane/icons/") + file);
    const QSet<QString> found = files_under(usr);
    // The sets must be equal: a file too many fails just as a missing one does, and the message
    // names both kinds.
    QVERIFY2(found == expected, qPrintable(QStringLiteral("missing: ") + describe((expected - found).values())
                                           + QStringLiteral("\nunexpected: ") + describe((found - expected).values())));

    QVERIFY(QFileInfo(usr + QStringLiteral("/bin/corvane")).isExecutable());
    for (const QString &file : build_icons)
        QCOMPARE(read_file(usr + QStringLiteral("/share/corvane/icons/") + file),
                 read_file(QStringLiteral(CORVANE_ASSETS_DIR "/icons/") + file));
    QCOMPARE(read_file(usr + QStringLiteral("/share/corvane/seed_players.json")),
             read_file(QStringLiteral(CORVANE_ASSETS_DIR "/seed_players.json")));

    const QImage png(usr + QStringLiteral("/share/icons/hicolor/256x256/apps/corvane.png"));
    // An image that failed to load has size 0 x 0 and stops here, before any pixel is read.
    QCOMPARE(png.size(), QSize(256, 256));
    QVERIFY(png.hasAlphaChannel());
    QCOMPARE(png.pixelColor(0, 0).alpha(), 0);
    // QColor compares alpha too, so the centre must be fully opaque, while the corner above must
    // be fully transparent.
    QCOMPARE(png.pixelColor(128, 128), QColor(QStringLiteral("#CCE03A")));
    QVERIFY(QSvgRenderer(usr + QStringLiteral("/share/icons/hicolor/scalable/apps/corvane.svg")).isValid());
}

void TestInstall::check_desktop_entry(const QString &usr)
{
    const QString entry = usr + QStringLiteral("/share/applications/corvane.desktop");
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        qWarning("desktop-file-validate not found (package desktop-file-utils): the entry is not validated");
    } else {
        const Run validate = run(validator, {entry});
        // Any output counts as a failure, so a mere warning from the validator fails the test even
        // when its exit code is 0.
        QVERIFY2(validate.code == 0 && validate.output.trimmed().isEmpty(), qPrintable(validate.output));
    }
    // It starts the installed program and shows the installed icon.
    const QMap<QString, QString> values = desktop_entry(entry);
    QCOMPARE(values.value(QStringLiteral("Name")), QStringLiteral("Corvane"));
    // Only the command is kept: "corvane %U" would give "corvane". It is looked up in the
    // installed bin folder, so the entry has to name the program without a path.
    const QString exec = values.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
    QVERIFY2(QFileInfo(usr + QStringLiteral("/bin/") + exec).isExecutable(), qPrintable(exec));
    // The value is an icon theme name, without folder or extension; both are added here to find
    // the file.
    const QString icon = values.value(QStringLiteral("Icon"));
    QVERIFY2(QFileInfo::exists(usr + QStringLiteral("/share/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")),
             qPrintable(icon));
}

void TestInstall::check_installed_program_runs(const QString &usr)
{
    const QString player = seed_only_player(usr + QStringLiteral("/share/corvane/seed_players.json"));
    QVERIFY2(!player.isEmpty(), "the seed file names no player that the demo day lacks");

    TempHome home;
    // Kept in the build folder, with a picture of the window, for a look after a failure.
    QDir().mkpath(QStringLiteral(CORVANE_PROBE_OUTPUT_DIR));
    // The row's name becomes the file name, each run of other characters turning into one
    // underscore: "cmake --install with DESTDIR" gives "cmake_install_with_DESTDIR.txt". Rows must
    // stay distinct after this, or they would share a report.
    const QString report = QStringLiteral(CORVANE_PROBE_OUTPUT_DIR "/") + QString::fromLatin1(QTest::currentDataTag())
                               .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"))
        + QStringLiteral(".txt");
    // A report left by an earlier run would end the wait below at once and be judged in place of
    // the new one.
    QFile::remove(report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    home.set_in(env);
    // Lets the program create its windows, and the probe grab a picture of them, on a machine
    // without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(CORVANE_PROBE_PLUGIN_PATH));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("corvaneprobe"));
    env.insert(QStringLiteral("CORVANE_PROBE_REPORT"), report);
    env.insert(QStringLiteral("CORVANE_PROBE_PLAYER"), player);
    env.insert(QStringLiteral("CORVANE_PROBE_SECONDS"), QStringLiteral("30"));
    // All four service addresses lead to the demo server, so the list shown does not depend on the
    // network or on the matches really played that day.
    for (const char *name : {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_365_WEB_ORIGIN", "CORVANE_FLAGS_BASE"})
        env.insert(QString::fromLatin1(name), m_base);

    // Started from elsewhere: the program finds its files from its own place.
    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(home.path());
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(usr + QStringLiteral("/bin/corvane"), {});
    QVERIFY2(app.waitForStarted(5000), qPrintable(app.errorString()));

    // A second start, once the first listens, finds it through the socket
    // module, has it show its window and ends.
    const QString socket = home.store_file(QStringLiteral("instance.sock"));
    // The wait also ends when the program dies, so an early crash is reported at once instead of
    // after 20 seconds. The next check tells the two cases apart.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || app.state() == QProcess::NotRunning, 20000);
    QVERIFY2(QFileInfo::exists(socket), "the installed program never listened for later starts");
    QProcessEnvironment second_env = env;
    // Without the probe's variables the second start does not load the plugin, so it cannot write
    // a report of its own under the same name.
    for (const char *name : {"QT_PLUGIN_PATH", "QT_QPA_GENERIC_PLUGINS", "CORVANE_PROBE_REPORT"})
        second_env.remove(QString::fromLatin1(name));
    const Run second = run(usr + QStringLiteral("/bin/corvane"), {}, second_env, 20000);
    QCOMPARE(second.code, 0);
    QVERIFY2(second.output.contains(QStringLiteral("corvane: already running; its window was shown")),
             qPrintable(second.output));

    // The probe reports once it has seen everything and leaves the program
    // running; it ends as at the end of a session, on SIGTERM.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(report) || app.state() == QProcess::NotRunning, 60000);
    app.terminate();
    if (!app.waitForFinished(60000)) {
        app.kill();
        app.waitForFinished(5000);
        QFAIL("the installed program did not finish");
    }
    // A process that SIGTERM simply kills counts as crashed for QProcess. Passing here means that
    // the program caught the signal and shut down in its own way with code 0.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);

    QMap<QString, QString> seen;
    for (const QString &line : QString::fromUtf8(read_file(report)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        seen.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    // Puts the whole report on one line and names the picture, so a failure of any check below
    // shows everything the probe saw.
    const QString what = QStringLiteral("probe saw: ") + QString::fromUtf8(read_file(report)).replace(QLatin1Char('\n'), QLatin1Char(' '))
        + QStringLiteral("(picture: ") + report + QStringLiteral(".png)");
    // A step that the probe did not reach leaves its key out. value() then gives an empty string,
    // which fails each of these checks.
    QVERIFY2(seen.value(QStringLiteral("popup")) == QLatin1String("shown"), qPrintable(what));
    QVERIFY2(seen.value(QStringLiteral("cards")).toInt() > 0, qPrintable(what));
    QVERIFY2(seen.value(QStringLiteral("header_buttons")).toInt() >= 5, qPrintable(what));
    // Compared as text, because toInt() would turn a missing value into 0 and let it pass.
    QVERIFY2(seen.value(QStringLiteral("header_buttons_without_icon")) == QLatin1String("0"), qPrintable(what));
    QVERIFY2(seen.value(QStringLiteral("player")) == QLatin1String("found"), qPrintable(what + QStringLiteral(" looking for ") + player));
}

// The test itself opens no window and needs only a core application; the installed program runs as
// a process of its own.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
