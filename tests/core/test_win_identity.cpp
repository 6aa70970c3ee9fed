/*
 * Checks that win_identity turns a QIcon into an .ico file on disk and reports where it went. Each
 * saving test draws a plain icon, calls save_icon_file with a folder inside a TempHome, and reads
 * the file back with QImageReader. The returned path is the only sign of success, and an empty one
 * means failure. The last test covers the two calls that must leave no trace outside Windows.
 */
#include "core/win_identity.h"

#include "temp_home.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTest>

namespace {

// The icon holds a single pixmap in one flat colour, so its centre pixel keeps that colour after
// scaling.
QIcon icon_of_size(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(QColor(QStringLiteral("#C8E03C")));
    return QIcon(pixmap);
}

} // namespace

// Rendering a QIcon needs a QGuiApplication, hence QTEST_MAIN (offscreen).
class TestWinIdentity final : public QObject
{
    Q_OBJECT

private slots:
    void saves_the_icon_as_ico_data();
    void saves_the_icon_as_ico();
    void replaces_an_older_file();
    void failures_give_no_path();
    void does_nothing_off_windows();
};

void TestWinIdentity::saves_the_icon_as_ico_data()
{
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("saved");
    // The saved side is at most 48, and a smaller drawing keeps its own size.
    QTest::newRow("32 x 32 drawing is not enlarged") << 32 << 32;
    QTest::newRow("48 x 48 drawing") << 48 << 48;
    QTest::newRow("larger drawing is scaled down") << 256 << 48;
}

void TestWinIdentity::saves_the_icon_as_ico()
{
    QFETCH(int, drawn);
    QFETCH(int, saved);
    const TempHome home;
    // Several levels of this path do not exist yet, so saving has to create the parents as well.
    const QString folder = home.path() + QStringLiteral("/missing/parents/.corvane");

    const QString path = win_identity::save_icon_file(icon_of_size(drawn), folder);

    QCOMPARE(path, QDir(folder).absoluteFilePath(QStringLiteral("app_icon.ico")));
    QVERIFY(QFileInfo(path).isAbsolute());
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("ico"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(saved, saved));
    QCOMPARE(image.pixelColor(saved / 2, saved / 2), QColor(QStringLiteral("#C8E03C")));
}

void TestWinIdentity::replaces_an_older_file()
{
    const TempHome home;
    // Far larger than any icon saved here, so old bytes left behind the new image would show in
    // the file size.
    home.write_store_file(QStringLiteral("app_icon.ico"), QByteArray(100000, 'x'));

    const QString path = win_identity::save_icon_file(icon_of_size(32), home.store_dir());

    QCOMPARE(path, home.store_file(QStringLiteral("app_icon.ico")));
    QCOMPARE(QImageReader(path).read().size(), QSize(32, 32));
    QVERIFY(QFileInfo(path).size() < 100000);
}

void TestWinIdentity::failures_give_no_path()
{
    const TempHome home;
    // A file where the folder should be: the folder cannot be created.
    home.write_store_file(QStringLiteral("blocker"), QByteArrayLiteral("file"));
    QVERIFY(win_identity::save_icon_file(icon_of_size(32), home.store_file(QStringLiteral("blocker")))
                .isEmpty());
    // An icon without pixmaps writes nothing.
    QVERIFY(win_identity::save_icon_file(QIcon(), home.store_dir()).isEmpty());
    QVERIFY(!QFile::exists(home.store_file(QStringLiteral("app_icon.ico"))));
}

void TestWinIdentity::does_nothing_off_windows()
{
#ifdef Q_OS_WIN
    // QSKIP returns from the test, so on Windows the calls below are not reached.
    QSKIP("Windows: the registry side is covered by the Windows check program");
#endif
    const TempHome home;
    win_identity::set_explicit_app_user_model_id();
    win_identity::register_toast_identity(icon_of_size(32));
    QVERIFY(!QDir(home.store_dir()).exists());
}

QTEST_MAIN(TestWinIdentity)
#include "test_win_identity.moc"
