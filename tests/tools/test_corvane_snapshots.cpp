/*
 * Runs the snapshot tool, whose path is compiled in as CORVANE_SNAPSHOTS_TOOL, as a separate
 * process and judges it by its exit code and the PNG files it leaves. One test has it fill a
 * folder inside a temporary directory, then loads the images back by name and checks their sizes.
 * The other starts it without arguments and expects a refusal.
 */
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCorvaneSnapshots final : public QObject
{
    Q_OBJECT

private slots:
    void writes_every_image_at_window_width();
    void refuses_a_missing_folder_argument();
};

void TestCorvaneSnapshots::writes_every_image_at_window_width()
{
    // Lives to the end of the test, since the images are read from it after the tool has ended,
    // and is then deleted with them.
    QTemporaryDir out;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(CORVANE_SNAPSHOTS_TOOL), {out.path() + QStringLiteral("/shots")});
    // Also false when the tool could not be started at all.
    QVERIFY(tool.waitForFinished(60000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);

    QStringList names = {QStringLiteral("collapsed"), QStringLiteral("collapsed_live"), QStringLiteral("list_live"),
                         QStringLiteral("expanded_dark"), QStringLiteral("expanded_light")};
    for (const char *theme : {"dark", "light"}) {
        // Two themes by four kinds add eight names such as long_names_dark to the five above.
        for (const char *kind : {"long_names", "date_after_expand", "empty_day", "mute_summary"})
            names << QStringLiteral("%1_%2").arg(QLatin1String(kind), QLatin1String(theme));
    }
    for (const QString &name : names) {
        const QImage image(out.path() + QStringLiteral("/shots/") + name + QStringLiteral(".png"));
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.width(), 516);
    }
    // The run at 200 % has twice the pixels for the same window.
    for (const QString &name : {QStringLiteral("expanded_dark_200"), QStringLiteral("expanded_light_200")}) {
        const QImage image(out.path() + QStringLiteral("/shots/") + name + QStringLiteral(".png"));
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.width(), 2 * 516);
    }
    QCOMPARE(QImage(out.path() + QStringLiteral("/shots/collapsed.png")).height(), 62);
    // The tray's menu beside its open submenu, which is wider when muted
    // (it leads with "Reativar notificações").
    for (const char *theme : {"dark", "light"}) {
        const QImage plain(out.path() + QStringLiteral("/shots/tray_menu_%1.png").arg(QLatin1String(theme)));
        const QImage muted(out.path() + QStringLiteral("/shots/tray_menu_muted_%1.png").arg(QLatin1String(theme)));
        QVERIFY2(!plain.isNull() && !muted.isNull(), theme);
        QVERIFY(muted.width() > plain.width());
        QVERIFY(muted.height() > plain.height());
    }
}

void TestCorvaneSnapshots::refuses_a_missing_folder_argument()
{
    QProcess tool;
    tool.start(QStringLiteral(CORVANE_SNAPSHOTS_TOOL), {});
    QVERIFY(tool.waitForFinished(30000));
    // Exactly 2, so that another failure does not pass for the refusal.
    QCOMPARE(tool.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestCorvaneSnapshots)
#include "test_corvane_snapshots.moc"
