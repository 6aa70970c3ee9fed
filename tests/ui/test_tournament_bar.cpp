/*
 * Checks how tournament names are shortened and how the chip bar behaves when its list changes.
 * The two label tests are tables fed directly to the static helpers, without a bar. The other two
 * build a bar, fill it through update_tournaments() and click its chips or arrows, reading results
 * from the signal, active() and the scroll bar. The selection belongs to the bar and is meant to
 * survive updates for as long as the selected name is still listed.
 */
#include "ui/tournament_bar.h"

#include "chip_helpers.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace chip_helpers;

class TestTournamentBar final : public QObject
{
    Q_OBJECT

private slots:
    void tournament_labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("clay slam") << QStringLiteral("Roland Garros") << QStringLiteral("Roland Garros");
        QTest::newRow("Wimbledon") << QStringLiteral("Wimbledon") << QStringLiteral("Wimbledon");
        QTest::newRow("US Open") << QStringLiteral("US Open") << QStringLiteral("US Open");
        QTest::newRow("Australian Open") << QStringLiteral("Australian Open") << QStringLiteral("Aus Open");
        QTest::newRow("BNP Paribas Open") << QStringLiteral("BNP Paribas Open") << QStringLiteral("Indian Wells");
        // The known word is found anywhere in the name and in any case.
        QTest::newRow("Miami, any case, inside") << QStringLiteral("the MIAMI open presented by Itaú")
                                                 << QStringLiteral("Miami");
        QTest::newRow("Monte Carlo") << QStringLiteral("Rolex Monte Carlo Masters") << QStringLiteral("Monte Carlo");
        QTest::newRow("Madrid") << QStringLiteral("Mutua Madrid Open") << QStringLiteral("Madrid");
        // The label need not occur in the name: "Roma" is nowhere in this one.
        QTest::newRow("Rome") << QStringLiteral("Internazionali BNL d'Italia - Italian Open")
                              << QStringLiteral("Roma");
        // Two known tournaments in one name still give a single label.
        QTest::newRow("first row wins") << QStringLiteral("Wimbledon US Open Exhibition") << QStringLiteral("Wimbledon");
        // "Kinoshita" and the blank take 10 characters, which leaves room for "Grou".
        QTest::newRow("unknown, cut at 14 and trimmed") << QStringLiteral("Kinoshita Group Japan Open")
                                                        << QStringLiteral("Kinoshita Grou");
        QTest::newRow("cut ends in a blank") << QStringLiteral("DIRECTV Open Presentado por Compesar")
                                             << QStringLiteral("DIRECTV Open P");
        // The second blank comes after "Ope" as the 15th character, so it falls outside the cut.
        QTest::newRow("blank at the cut") << QStringLiteral("BNB Ningbo Ope n") << QStringLiteral("BNB Ningbo Ope");
        // These are 15 characters: the cut leaves three blanks at the end, and trimming removes
        // them.
        QTest::newRow("trailing blank removed") << QStringLiteral("Libéma Open    ") << QStringLiteral("Libéma Open");
        QTest::newRow("14 characters") << QStringLiteral("Austin 125 WTA") << QStringLiteral("Austin 125 WTA");
        // The cut comes before the trimming: 6 blanks and the 8 characters of "Austin 1" use up
        // the 14. Trimming first would have kept the whole name.
        QTest::newRow("leading blanks count") << QStringLiteral("      Austin 125 WTA")
                                              << QStringLiteral("Austin 1");
    }
    void tournament_labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(TournamentBar::_short_name(name), label);
    }

    // What a chip shows: a cut name ends in "…" within the 14 characters.
    void chip_labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("known short form") << QStringLiteral("Australian Open") << QStringLiteral("Aus Open");
        QTest::newRow("14 characters stay whole") << QStringLiteral("Austin 125 WTA") << QStringLiteral("Austin 125 WTA");
        // The ellipsis needs one place, so 13 characters remain: "Hong Kong Ten". The broken word
        // is dropped back to the blank.
        QTest::newRow("cut back to the last blank") << QStringLiteral("Hong Kong Tennis Open")
                                                    << QStringLiteral("Hong Kong…");
        // "Mubadala Citi" is exactly 13 characters and a blank follows, so the last word is
        // complete and stays.
        QTest::newRow("blank right after the cut") << QStringLiteral("Mubadala Citi DC Open")
                                                   << QStringLiteral("Mubadala Citi…");
        // The first 13 characters end in the blank after "Open"; it goes before the ellipsis is
        // added.
        QTest::newRow("word ending at the cut") << QStringLiteral("DIRECTV Open Presentado por Compesar")
                                                << QStringLiteral("DIRECTV Open…");
        // A single word of 14 letters fills the space, so it is cut after 13 letters.
        QTest::newRow("no blank in reach: cut inside") << QStringLiteral("Internazionali BNL d'Italia")
                                                       << QStringLiteral("Internazional…");
        // Here trimming comes first, unlike in _short_name: 15 characters become 11, and no cut is
        // needed.
        QTest::newRow("blanks around do not count") << QStringLiteral("  Libéma Open  ")
                                                    << QStringLiteral("Libéma Open");
    }
    void chip_labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(TournamentBar::_chip_label(name), label);
        QVERIFY(label.size() <= 14);
    }

    void tournament_bar_rebuilds()
    {
        TournamentBar bar;
        QList<OptName> emitted;
        connect(&bar, &TournamentBar::tournament_changed, this, [&emitted](const OptName &n) { emitted << n; });
        const QString chip_name = QStringLiteral("TournamentChip");
        // isHidden() reads the widget's own flag, so these checks need no wait for the window
        // system.
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.objectName(), QStringLiteral("TournamentBar"));
        QCOMPARE(bar.height(), 40);
        QVERIFY(bar.findChild<QScrollArea *>(QStringLiteral("TournamentScrollArea")));

        // A single tournament offers no choice, so the bar stays hidden until there are two.
        bar.update_tournaments({QStringLiteral("Wimbledon")});
        QVERIFY(bar.isHidden());

        const QString miami = QStringLiteral("Miami Open presented by Itaú");
        bar.update_tournaments({QStringLiteral("Wimbledon"), miami});
        QVERIFY(!bar.isHidden());
        QVERIFY(bar.findChild<QWidget *>(QStringLiteral("TournamentInner")));
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todos*,Wimbledon,Miami"));
        QCOMPARE(chip(bar, chip_name, QStringLiteral("Miami"))->cursor().shape(), Qt::PointingHandCursor);

        // Chips are looked up by label before each click, so no pointer has to outlive a rebuild.
        QTest::mouseClick(chip(bar, chip_name, QStringLiteral("Miami")), Qt::LeftButton);
        // The signal carries the full name, not the label "Miami".
        QCOMPARE(emitted, QList<OptName>{miami});
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todos,Wimbledon,Miami*"));
        // The active chip again emits again.
        QTest::mouseClick(chip(bar, chip_name, QStringLiteral("Miami")), Qt::LeftButton);
        QCOMPARE(emitted, (QList<OptName>{miami, miami}));

        // One tournament: hidden, the selection kept and shown again later.
        bar.update_tournaments({miami});
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.active(), OptName(miami));
        bar.update_tournaments({QStringLiteral("US Open"), miami});
        QVERIFY(!bar.isHidden());
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todos,US Open,Miami*"));

        // A rebuild without the selected name falls back to all, silently.
        bar.update_tournaments({QStringLiteral("US Open"), QStringLiteral("Wimbledon")});
        // Since no signal announces this reset, a caller that tracks the selection has to read
        // active() after an update.
        QCOMPARE(bar.active(), OptName());
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todos*,US Open,Wimbledon"));
        QCOMPARE(emitted.size(), 2);

        QTest::mouseClick(chip(bar, chip_name, QStringLiteral("Todos")), Qt::LeftButton);
        QCOMPARE(emitted.last(), OptName());
    }

    void arrows_scroll_by_90_px()
    {
        TournamentBar bar;
        QStringList names;
        // Twenty chips are far wider than the 300 px given to the bar below, so there is something
        // to scroll.
        for (int i = 0; i < 20; ++i)
            names << QStringLiteral("Tournament number %1").arg(i);
        bar.update_tournaments(names);
        bar.resize(300, 40);
        bar.show();
        // The scroll range depends on the final layout, which needs the bar to be shown.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QList<QPushButton *> arrows = bar.findChildren<QPushButton *>(QStringLiteral("NavArrow"));
        QCOMPARE(arrows.size(), 2);
        QCOMPARE(arrows[0]->text(), QStringLiteral("‹"));
        QCOMPARE(arrows[0]->size(), QSize(24, 32));
        QScrollBar *scroll = bar.findChild<QScrollArea *>()->horizontalScrollBar();
        // Waits for the layout to set the range. More than 200 px leaves room for two steps of 90
        // without hitting the end.
        QTRY_VERIFY(scroll->maximum() > 200);
        QTest::mouseClick(arrows[1], Qt::LeftButton);
        QTest::mouseClick(arrows[1], Qt::LeftButton);
        QCOMPARE(scroll->value(), 180);
        QTest::mouseClick(arrows[0], Qt::LeftButton);
        QCOMPARE(scroll->value(), 90);
        // The first click goes from 90 to 0 and the second has nowhere to go: the scroll bar
        // clamps at its minimum.
        QTest::mouseClick(arrows[0], Qt::LeftButton);
        QTest::mouseClick(arrows[0], Qt::LeftButton);
        QCOMPARE(scroll->value(), 0);
    }
};

QTEST_MAIN(TestTournamentBar)
#include "test_tournament_bar.moc"
