/*
 * Tests the court filter bar in two parts. The static functions _short_name and _chip_label are
 * fed court names from tables, and a live bar is taken through updates, clicks and a reset. The
 * live test is one long sequence: each step starts from the courts, the selection and the count of
 * emitted signals that the steps before it left, so its steps cannot be reordered freely.
 */
#include "ui/court_bar.h"

#include "chip_helpers.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace chip_helpers;

class TestCourtBar final : public QObject
{
    Q_OBJECT

private slots:
    void court_labels_data()
    {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("label");
        QTest::newRow("Chatrier") << QStringLiteral("Court Philippe-Chatrier") << QStringLiteral("Chatrier");
        QTest::newRow("Lenglen") << QStringLiteral("Court Suzanne-Lenglen") << QStringLiteral("Lenglen");
        QTest::newRow("Mathieu") << QStringLiteral("Court Simonne-Mathieu") << QStringLiteral("S. Mathieu");
        QTest::newRow("Centre Court, any case") << QStringLiteral("CENTRE COURT") << QStringLiteral("Centre");
        QTest::newRow("Ashe") << QStringLiteral("Arthur Ashe Stadium") << QStringLiteral("Ashe");
        QTest::newRow("Armstrong") << QStringLiteral("Louis Armstrong Stadium") << QStringLiteral("Armstrong");
        QTest::newRow("Grandstand") << QStringLiteral("Grandstand") << QStringLiteral("Grandstand");
        QTest::newRow("Laver") << QStringLiteral("Rod Laver Arena") << QStringLiteral("R. Laver");
        // "Court" is followed by a word here, not by a number, so the rule that makes "Q.7" of
        // "Court 7" must not catch it.
        QTest::newRow("Margaret Court, not a numbered court") << QStringLiteral("Margaret Court Arena")
                                                              << QStringLiteral("M. Court");
        QTest::newRow("Cain") << QStringLiteral("John Cain Arena") << QStringLiteral("J. Cain");
        QTest::newRow("Kia") << QStringLiteral("Kia Arena") << QStringLiteral("Kia");
        QTest::newRow("known court with blanks around") << QStringLiteral("  Centre Court  ")
                                                        << QStringLiteral("Centre");
        QTest::newRow("numbered court") << QStringLiteral("Court 7") << QStringLiteral("Q.7");
        QTest::newRow("numbered, lower case, blanks") << QStringLiteral("court   14") << QStringLiteral("Q.14");
        QTest::newRow("numbered inside a longer name") << QStringLiteral("Court 17 Roehampton")
                                                       << QStringLiteral("Q.17");
        // The number has to come after "Court" to count. This name has 11 characters and so stays
        // whole.
        QTest::newRow("number before the word") << QStringLiteral("No. 3 Court") << QStringLiteral("No. 3 Court");
        // The first 13 characters are "Indian Wells " with its blank, which is then trimmed away.
        QTest::newRow("unknown, cut at 13") << QStringLiteral("Indian Wells Tennis Garden")
                                            << QStringLiteral("Indian Wells");
        // Cutting comes before trimming: three blanks and "Stadium El" make 13 characters, and
        // then the blanks go.
        QTest::newRow("leading blanks count toward 13") << QStringLiteral("   Stadium Eleven")
                                                        << QStringLiteral("Stadium El");
        QTest::newRow("short unknown") << QStringLiteral("Main Court") << QStringLiteral("Main Court");
    }
    void court_labels()
    {
        QFETCH(QString, court);
        QFETCH(QString, label);
        QCOMPARE(CourtBar::_short_name(court), label);
    }

    // What a chip shows: a cut name ends in "…" within the 13 characters.
    void chip_labels_data()
    {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("label");
        QTest::newRow("known court") << QStringLiteral("Court Philippe-Chatrier") << QStringLiteral("Chatrier");
        QTest::newRow("numbered court") << QStringLiteral("Court 17 Roehampton") << QStringLiteral("Q.17");
        QTest::newRow("13 characters stay whole") << QStringLiteral("Stadium Eleve") << QStringLiteral("Stadium Eleve");
        // The ellipsis takes one of the 13 places, which leaves 12 for the name. "Indian Wells"
        // fills them exactly and a blank follows, so no word is lost.
        QTest::newRow("cut where a word ends") << QStringLiteral("Indian Wells Tennis Garden")
                                               << QStringLiteral("Indian Wells…");
        // The first 12 characters, "Estadio Mano", end inside a word, so the cut moves back to the
        // blank before it.
        QTest::newRow("cut back to the last blank") << QStringLiteral("Estadio Manolo Santana")
                                                    << QStringLiteral("Estadio…");
        // With no blank among the first 12 characters there is nothing to move back to, so the
        // word itself is cut.
        QTest::newRow("one long word cut inside") << QStringLiteral("Centralstadion Nord")
                                                  << QStringLiteral("Centralstadi…");
        // Unlike in _short_name, blanks are trimmed first. "Stadium Eleven" still has 14
        // characters, one too many, and is cut back to its blank.
        QTest::newRow("blanks around do not count") << QStringLiteral("   Stadium Eleven  ")
                                                    << QStringLiteral("Stadium…");
    }
    void chip_labels()
    {
        QFETCH(QString, court);
        QFETCH(QString, label);
        QCOMPARE(CourtBar::_chip_label(court), label);
        // The label has just matched the result, so this bounds the result as well.
        QVERIFY(label.size() <= 13);
    }

    void court_bar_rebuilds_and_resets()
    {
        CourtBar bar;
        QList<OptName> emitted;
        connect(&bar, &CourtBar::court_changed, this, [&emitted](const OptName &n) { emitted << n; });
        const QString chip_name = QStringLiteral("CourtChip");
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.objectName(), QStringLiteral("CourtBar"));
        const QString lenglen = QStringLiteral("Court Suzanne-Lenglen");
        bar.update_courts({QStringLiteral("Court Philippe-Chatrier"), lenglen, QStringLiteral("Court 14")});
        QVERIFY(!bar.isHidden());
        QVERIFY(bar.findChild<QWidget *>(QStringLiteral("CourtInner")));
        QVERIFY(bar.findChild<QScrollArea *>(QStringLiteral("CourtScrollArea")));
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todas*,Chatrier,Lenglen,Q.14"));

        QTest::mouseClick(chip(bar, chip_name, QStringLiteral("Lenglen")), Qt::LeftButton);
        // The signal carries the full court name, not the short text on the chip.
        QCOMPARE(emitted, QList<OptName>{lenglen});
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todas,Chatrier,Lenglen*,Q.14"));

        // A rebuild that still holds the court keeps it.
        bar.update_courts({lenglen, QStringLiteral("Court 7")});
        // No events are processed after the update, so the old chips must already be gone from the
        // bar's children, or they would be listed here too.
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todas,Lenglen*,Q.7"));

        bar.reset();
        QCOMPARE(bar.active(), OptName());
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todas*,Lenglen,Q.7"));
        // Still one: neither the rebuild nor the reset emitted, so whoever calls reset() gets no
        // signal about it.
        QCOMPARE(emitted.size(), 1);

        // One court, or none: hidden and the selection cleared.
        QTest::mouseClick(chip(bar, chip_name, QStringLiteral("Q.7")), Qt::LeftButton);
        // The selected court is still in the list, yet the selection goes, because a hidden bar
        // would otherwise keep a filter the user cannot undo.
        bar.update_courts({QStringLiteral("Court 7")});
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.active(), OptName());
        // The final count needs this click to emit, so the bar keeps a working chip for a lone
        // court even while hidden.
        QTest::mouseClick(chip(bar, chip_name, QStringLiteral("Q.7")), Qt::LeftButton);
        bar.update_courts({});
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.active(), OptName());
        bar.update_courts({QStringLiteral("Court 7"), lenglen});
        QCOMPARE(chips(bar, chip_name), QStringLiteral("Todas*,Q.7,Lenglen"));
        // Three clicks, three signals: clearing the selection through update_courts is silent.
        QCOMPARE(emitted.size(), 3);
    }
};

QTEST_MAIN(TestCourtBar)
#include "test_court_bar.moc"
