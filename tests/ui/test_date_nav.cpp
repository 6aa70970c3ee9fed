/*
 * Tests the strip of day chips in three respects: which days get a chip, which day is selected,
 * and where the strip scrolls. A click and set_selected both announce the day through
 * date_selected, while set_range adjusts the selection without a signal. Tests of texts and ranges
 * read the bar's children directly. Tests of scrolling first show the bar and wait, since the
 * scroll range and chip positions are settled only once the layout has run.
 */
#include "ui/date_nav.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Children come in the order they were added, and the tests take first() and last() as the
// earliest and latest day, so the bar has to add its chips by date.
QList<QPushButton *> chips(const DateNavBar &bar)
{
    return bar.findChildren<QPushButton *>(QStringLiteral("DateChip"));
}

// Returns a list rather than one text, so that a second highlight left behind by mistake makes the
// comparison fail.
QStringList selected_texts(const DateNavBar &bar)
{
    QStringList out;
    for (const QPushButton *chip : chips(bar)) {
        if (chip->property("selected").toBool())
            out << chip->text();
    }
    return out;
}

QScrollBar *scroll(const DateNavBar &bar)
{
    return bar.findChild<QScrollArea *>(QStringLiteral("DateScrollArea"))->horizontalScrollBar();
}

// The bar never shows more than a month of chips, so a chip's text names
// its day.
QPushButton *chip_of(const DateNavBar &bar, const QDate &date)
{
    // The result is null when the day has no chip, so callers that use it unchecked must ask for a
    // day on the strip.
    for (QPushButton *chip : chips(bar)) {
        if (chip->text() == DateNavBar::chip_text(date))
            return chip;
    }
    return nullptr;
}

} // namespace

class TestDateNav final : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        const QDate today = QDate::currentDate();
        DateNavBar bar(today);
        QCOMPARE(bar.objectName(), QStringLiteral("DateNav"));
        QCOMPARE(bar.height(), 44);
        QVERIFY(bar.findChild<QWidget *>(QStringLiteral("DateInner")));
        // 7 days before today, today itself and 14 days after it: 7 + 1 + 14 = 22.
        QCOMPARE(chips(bar).size(), 22);
        QCOMPARE(bar.range_start(), today.addDays(-7));
        QCOMPARE(bar.range_end(), today.addDays(14));
        QCOMPARE(chips(bar).first()->text(), DateNavBar::chip_text(today.addDays(-7)));
        QCOMPARE(chips(bar).last()->text(), DateNavBar::chip_text(today.addDays(14)));
        QCOMPARE(chips(bar).first()->size(), QSize(58, 32));
        QCOMPARE(selected_texts(bar), QStringList{DateNavBar::chip_text(today)});
        const QList<QPushButton *> arrows = bar.findChildren<QPushButton *>(QStringLiteral("NavArrow"));
        QCOMPARE(arrows.size(), 2);
        QCOMPARE(arrows[0]->size(), QSize(28, 32));
    }

    void selected_outside_the_first_range()
    {
        // 40 days ahead lies beyond the 14 that get a chip at first. The first range thus follows
        // today, not the selected day, and the constructor keeps such a day unclamped, unlike
        // set_range.
        const QDate far = QDate::currentDate().addDays(40);
        DateNavBar bar(far);
        QCOMPARE(bar.selected_date(), far);
        QVERIFY(selected_texts(bar).isEmpty());
    }

    // The expected texts are fixed Portuguese abbreviations, so chip_text must not follow the
    // locale of the machine. The day has no leading zero and stands on a second line.
    void chip_texts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("Monday 2 June") << QDate(2025, 6, 2) << QStringLiteral("Seg\n2 Jun");
        QTest::newRow("Saturday with accent") << QDate(2026, 2, 28) << QStringLiteral("Sáb\n28 Fev");
        QTest::newRow("Sunday 1 March") << QDate(2026, 3, 1) << QStringLiteral("Dom\n1 Mar");
        QTest::newRow("leap day") << QDate(2028, 2, 29) << QStringLiteral("Ter\n29 Fev");
        QTest::newRow("year's last day") << QDate(2026, 12, 31) << QStringLiteral("Qui\n31 Dez");
        QTest::newRow("year's first day") << QDate(2027, 1, 1) << QStringLiteral("Sex\n1 Jan");
        QTest::newRow("May") << QDate(2026, 5, 9) << QStringLiteral("Sáb\n9 Mai");
    }
    void chip_texts()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(DateNavBar::chip_text(date), text);
    }

    // Both ends of a range get a chip: 30 December to 2 January makes four, and a range whose
    // start is its end makes one.
    void ranges_across_month_and_year_ends_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("year end") << QDate(2026, 12, 30) << QDate(2027, 1, 2)
                                  << QStringList{QStringLiteral("Qua\n30 Dez"), QStringLiteral("Qui\n31 Dez"),
                                                 QStringLiteral("Sex\n1 Jan"), QStringLiteral("Sáb\n2 Jan")};
        QTest::newRow("February end") << QDate(2026, 2, 27) << QDate(2026, 3, 2)
                                      << QStringList{QStringLiteral("Sex\n27 Fev"), QStringLiteral("Sáb\n28 Fev"),
                                                     QStringLiteral("Dom\n1 Mar"), QStringLiteral("Seg\n2 Mar")};
        QTest::newRow("one day") << QDate(2026, 7, 6) << QDate(2026, 7, 6)
                                 << QStringList{QStringLiteral("Seg\n6 Jul")};
    }
    void ranges_across_month_and_year_ends()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, texts);
        DateNavBar bar(start);
        bar.set_range(start, end);
        QStringList got;
        for (const QPushButton *chip : chips(bar))
            got << chip->text();
        // Compared straight after set_range, so the 22 chips from construction must be gone
        // without any help from the event loop.
        QCOMPARE(got, texts);
    }

    void selecting()
    {
        const QDate today = QDate::currentDate();
        DateNavBar bar(today);
        QSignalSpy spy(&bar, &DateNavBar::date_selected);
        QTest::mouseClick(chip_of(bar, today.addDays(2)), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toDate(), today.addDays(2));
        QCOMPARE(selected_texts(bar), QStringList{DateNavBar::chip_text(today.addDays(2))});
        QVERIFY(!chip_of(bar, today)->property("selected").toBool());

        // The selected chip again emits again.
        QTest::mouseClick(chip_of(bar, today.addDays(2)), Qt::LeftButton);
        QCOMPARE(spy.size(), 2);

        // Outside the range: stored and emitted, nothing highlighted.
        const int value = scroll(bar)->value();
        bar.set_selected(today.addDays(100));
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.last().at(0).toDate(), today.addDays(100));
        QCOMPARE(bar.selected_date(), today.addDays(100));
        QVERIFY(selected_texts(bar).isEmpty());
        QCOMPARE(scroll(bar)->value(), value);
    }

    // The numbers are days after 1 June 2026. With the range 3 to 10, a selection of 0 becomes 3,
    // 12 becomes 10, and 5 stays.
    void set_range_clamps_silently_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("expected");
        QTest::newRow("before the start") << 0 << 3 << 10 << 3;
        QTest::newRow("after the end") << 12 << 3 << 10 << 10;
        QTest::newRow("inside") << 5 << 3 << 10 << 5;
    }
    void set_range_clamps_silently()
    {
        QFETCH(int, selected);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, expected);
        const QDate base(2026, 6, 1);
        DateNavBar bar(base.addDays(selected));
        QSignalSpy spy(&bar, &DateNavBar::date_selected);
        bar.set_range(base.addDays(start), base.addDays(end));
        // No signal is sent even when the selection was moved, so a caller that needs the new day
        // has to read selected_date() after set_range.
        QCOMPARE(spy.size(), 0);
        QCOMPARE(bar.selected_date(), base.addDays(expected));
        QCOMPARE(chips(bar).size(), end - start + 1);
        QCOMPARE(selected_texts(bar), QStringList{DateNavBar::chip_text(base.addDays(expected))});
    }

    // The expected chips fit one rule: clamp the selection to the range, begin 15 days before it,
    // then shift the window of 31 days until it lies inside the range. For a range from -1000 to
    // -500 days, the selection becomes -500, the start would be -515, and the shift makes it -530.
    // A range of 31 days or fewer is shown whole.
    void long_ranges_get_a_month_of_chips_data()
    {
        const QDate today = QDate::currentDate();
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("first"); // first chip
        QTest::addColumn<QDate>("last");  // last chip
        QTest::addColumn<QDate>("shown"); // selected chip
        QTest::newRow("years 1 to 9999: around today")
            << today << QDate(1, 1, 1) << QDate(9999, 12, 31) << today.addDays(-15) << today.addDays(15) << today;
        QTest::newRow("ending in 2099: from the start, which is near")
            << today << today.addDays(-3) << QDate(2099, 12, 31) << today.addDays(-3) << today.addDays(27) << today;
        QTest::newRow("31 days: all of them")
            << today << today.addDays(-10) << today.addDays(20) << today.addDays(-10) << today.addDays(20) << today;
        QTest::newRow("32 days: the last one left out")
            << today << today.addDays(-10) << today.addDays(21) << today.addDays(-10) << today.addDays(20) << today;
        QTest::newRow("32 days ending today: the first one left out")
            << today << today.addDays(-31) << today << today.addDays(-30) << today << today;
        QTest::newRow("starting after today: its first days")
            << today << today.addDays(100) << QDate(2099, 12, 31) << today.addDays(100) << today.addDays(130)
            << today.addDays(100);
        // The selection is clamped to the range's end, which keeps its chip.
        QTest::newRow("ended before today: its last days")
            << today << today.addDays(-1000) << today.addDays(-500) << today.addDays(-530) << today.addDays(-500)
            << today.addDays(-500);
        // The window follows the selection, not today: 200 - 15 = 185 and 200 + 15 = 215.
        QTest::newRow("a selected day far from today keeps its chip")
            << today.addDays(200) << today.addDays(-400) << today.addDays(400) << today.addDays(185)
            << today.addDays(215) << today.addDays(200);
    }
    void long_ranges_get_a_month_of_chips()
    {
        QFETCH(QDate, selected);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, shown);
        DateNavBar bar(selected);
        QSignalSpy spy(&bar, &DateNavBar::date_selected);
        bar.set_range(start, end);
        // The bar reports the full range it was given, even where chips cover just a part of it.
        QCOMPARE(bar.range_start(), start);
        QCOMPARE(bar.range_end(), end);
        QCOMPARE(bar.selected_date(), shown);
        QCOMPARE(chips(bar).size(), first.daysTo(last) + 1);
        QCOMPARE(chips(bar).first()->text(), DateNavBar::chip_text(first));
        QCOMPARE(chips(bar).last()->text(), DateNavBar::chip_text(last));
        QCOMPARE(selected_texts(bar), QStringList{DateNavBar::chip_text(shown)});
        QCOMPARE(spy.size(), 0);

        // The same range again keeps the chips.
        QPushButton *before = chips(bar).first();
        bar.set_range(start, end);
        QCOMPARE(chips(bar).first(), before);
    }

    void selecting_a_day_of_a_long_range_without_a_chip()
    {
        const QDate today = QDate::currentDate();
        DateNavBar bar(today);
        bar.set_range(QDate(1, 1, 1), QDate(9999, 12, 31));
        QSignalSpy spy(&bar, &DateNavBar::date_selected);

        // A day of the range far from the chips: the chips move to it.
        const QDate far(2500, 3, 1);
        // This day is inside the range, so the chips are rebuilt around it. A day outside the
        // range, as in selecting(), leaves them alone.
        bar.set_selected(far);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toDate(), far);
        QCOMPARE(chips(bar).size(), 31);
        QCOMPARE(chips(bar).first()->text(), DateNavBar::chip_text(far.addDays(-15)));
        QCOMPARE(selected_texts(bar), QStringList{DateNavBar::chip_text(far)});
        QCOMPARE(bar.range_start(), QDate(1, 1, 1));

        // A day with a chip only moves the highlight.
        QPushButton *first = chips(bar).first();
        // The chips reach 15 days past the centre, so three days on there is a chip and nothing
        // needs rebuilding.
        bar.set_selected(far.addDays(3));
        QCOMPARE(chips(bar).first(), first);
        QCOMPARE(selected_texts(bar), QStringList{DateNavBar::chip_text(far.addDays(3))});

        // Near the range's first day the chips start there.
        bar.set_selected(QDate(1, 1, 2));
        QCOMPARE(chips(bar).first()->text(), DateNavBar::chip_text(QDate(1, 1, 1)));
        QCOMPARE(chips(bar).size(), 31);
        // One signal for each of the three set_selected calls; moving the chips adds none.
        QCOMPARE(spy.size(), 3);
    }

    void centring_after_a_rebuild_data()
    {
        QTest::addColumn<int>("offset"); // selected day within the 30-day range
        QTest::newRow("first chip clamps at 0") << 0;
        QTest::newRow("middle chip centred") << 15;
        QTest::newRow("last chip clamps at the maximum") << 29;
    }
    void centring_after_a_rebuild()
    {
        QFETCH(int, offset);
        const QDate start(2026, 6, 1);
        DateNavBar bar(start.addDays(offset));
        // 30 chips of 58 px need at least 1740 px, so at a width of 400 there is something to
        // scroll.
        bar.resize(400, 44);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.set_range(start, start.addDays(29));
        QScrollBar *bar_h = scroll(bar);
        // The maximum stays 0 until the new chips have been laid out, and positions read before
        // that would be wrong.
        QTRY_VERIFY(bar_h->maximum() > 0);
        QPushButton *chip = chip_of(bar, start.addDays(offset));
        const QWidget *viewport = bar.findChild<QScrollArea *>()->viewport();
        // Half of the free width goes to the left of the chip, rounded down. In a viewport of 321
        // px that is (321 - 58) / 2 = 131.5, so 131, and a chip at 900 asks for a scroll value of
        // 769.
        const int target = chip->x() - static_cast<int>(std::floor((viewport->width() - 58) / 2.0));
        // Near the strip's ends the centre cannot be reached: the first chip asks for a negative
        // value and gets 0, the last one gets the maximum.
        const int expected = std::clamp(target, 0, bar_h->maximum());
        QTRY_COMPARE(bar_h->value(), expected);
        // These three checks test the setup itself: each row must really hit the clamp, or the
        // free middle, that its name promises.
        if (offset == 0)
            QCOMPARE(expected, 0);
        if (offset == 29)
            QCOMPARE(expected, bar_h->maximum());
        if (offset == 15)
            QVERIFY(expected > 0 && expected < bar_h->maximum());

        // The same range again: no rebuild, no scroll.
        QCoreApplication::processEvents();
        QPushButton *before = chips(bar).first();
        bar_h->setValue(10);
        bar.set_range(start, start.addDays(29));
        QCoreApplication::processEvents();
        QCOMPARE(chips(bar).first(), before);
        QCOMPARE(bar_h->value(), 10);
    }

    void a_picked_chip_is_brought_into_view_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("moves");
        QTest::newRow("chip wholly in view: the strip stays") << QStringLiteral("inside") << false;
        QTest::newRow("chip cut by the left edge: centred") << QStringLiteral("left") << true;
        QTest::newRow("chip cut by the right edge: centred") << QStringLiteral("right") << true;
        QTest::newRow("picked while hidden: centred when shown") << QStringLiteral("hidden") << true;
    }
    void a_picked_chip_is_brought_into_view()
    {
        QFETCH(QString, pick);
        QFETCH(bool, moves);
        const QDate start(2026, 6, 1);
        DateNavBar bar(start.addDays(15));
        bar.resize(400, 44);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.set_range(start, start.addDays(29));
        QScrollBar *bar_h = scroll(bar);
        // Waits until the strip has been centred on day 15. Only then do chips lie beyond both
        // edges, and only then is the value worth keeping for comparison.
        QTRY_VERIFY(bar_h->value() > 0);
        const int before = bar_h->value();

        const QWidget *viewport = bar.findChild<QScrollArea *>()->viewport();
        // Position of a chip's left edge as seen in the viewport; negative when the chip begins
        // left of it.
        const auto left_in_view = [viewport](const QPushButton *chip) {
            return chip->mapTo(viewport, QPoint(0, 0)).x();
        };
        QPushButton *chip = nullptr;
        for (QPushButton *candidate : chips(bar)) {
            const int left = left_in_view(candidate);
            // A chip is cut when just one of its edges is in view: with left at -20 and a width of
            // 58, its right edge is at 38, so the left edge of the viewport cuts it.
            const bool cut_left = left < 0 && left + candidate->width() > 0;
            const bool cut_right = left < viewport->width() && left + candidate->width() > viewport->width();
            const bool inside = left >= 0 && left + candidate->width() <= viewport->width();
            // Day 15 is left out of the chips in view because it is already selected, so picking
            // it would prove nothing. The loop does not stop at a match, so the last chip in view
            // is taken.
            if ((pick == QLatin1String("left") && cut_left) || (pick == QLatin1String("right") && cut_right)
                || (pick == QLatin1String("inside") && inside && candidate != chip_of(bar, start.addDays(15))))
                chip = candidate;
        }
        if (pick == QLatin1String("hidden")) {
            // Day 2 is far from the centred day 15 and thus out of view, so the strip has to move
            // once the bar is shown again.
            chip = chip_of(bar, start.addDays(2));
            bar.hide();
            bar.set_selected(start.addDays(2));
            bar.show();
        } else {
            // Stops here if no chip happens to be cut by the wanted edge, before the null pointer
            // is used.
            QVERIFY(chip);
            // Aims at the part of a cut chip that is in view: 4 px from its right edge when the
            // left side is hidden (x = 54 for a width of 58), otherwise 4 px from its left edge.
            const int x = pick == QLatin1String("left") ? chip->width() - 4 : 4;
            QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(x, chip->height() / 2));
        }
        QVERIFY(chip->property("selected").toBool());

        if (!moves) {
            // A scroll may be queued rather than immediate, so events run before the value is
            // found unchanged.
            QCoreApplication::processEvents();
            QCOMPARE(bar_h->value(), before);
            return;
        }
        const int target = chip->x() - static_cast<int>(std::floor((viewport->width() - chip->width()) / 2.0));
        QTRY_COMPARE(bar_h->value(), std::clamp(target, 0, bar_h->maximum()));
        // Where clamping prevents exact centring, the chip must still be wholly in view.
        QVERIFY(left_in_view(chip) >= 0);
        QVERIFY(left_in_view(chip) + chip->width() <= viewport->width());
    }

    void arrows_scroll_by_62_px()
    {
        const QDate start(2026, 6, 1);
        DateNavBar bar(start);
        bar.resize(400, 44);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.set_range(start, start.addDays(29));
        QScrollBar *bar_h = scroll(bar);
        QTRY_VERIFY(bar_h->maximum() > 0);
        // Gives a centring scroll still pending from set_range time to finish; run later, it would
        // undo the clicks.
        QTest::qWait(10);
        // The selected day is the first of the range, so centring clamps to 0 and the clicks count
        // from there.
        QCOMPARE(bar_h->value(), 0);
        const QList<QPushButton *> arrows = bar.findChildren<QPushButton *>(QStringLiteral("NavArrow"));
        QTest::mouseClick(arrows[1], Qt::LeftButton);
        QTest::mouseClick(arrows[1], Qt::LeftButton);
        // 2 × 62 = 124, read without waiting: each click must move the strip at once, as an
        // animated scroll would still be on its way.
        QCOMPARE(bar_h->value(), 124);
        QTest::mouseClick(arrows[0], Qt::LeftButton);
        QCOMPARE(bar_h->value(), 62);
    }
};

QTEST_MAIN(TestDateNav)
#include "test_date_nav.moc"
