/*
 * Drives the category tab bar the way a user would: a bar is built, its buttons are found by
 * object name, and mouse clicks are simulated on them. The outcome is read from outside, through
 * the tab_changed signal, active_category(), the "active" property and the tabs' own style sheets.
 * Tabs are addressed by position, so the label order checked in construction() is what the indexes
 * in the other tests rely on.
 */
#include "ui/tabs.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// addColumn and QFETCH move values through Qt's meta-type system, where this registers the
// optional. The macro has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<MatchCategory>)

namespace {

// The search goes through all descendants, and the buttons stay owned by the bar, so the list must
// not outlive it.
QList<QPushButton *> tabs(const CategoryTabBar &bar)
{
    return bar.findChildren<QPushButton *>(QStringLiteral("Tab"));
}

// One digit per tab in bar order: with only the second tab active the result is "010000".
// Comparing the whole string also proves that no other tab stayed active. An unset property counts
// as '0'.
QString actives(const CategoryTabBar &bar)
{
    QString out;
    for (const QPushButton *tab : tabs(bar))
        out += tab->property("active").toBool() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

class TestTabs final : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        CategoryTabBar bar;
        QCOMPARE(bar.objectName(), QStringLiteral("TabBar"));
        QCOMPARE(bar.height(), 38);
        QStringList labels;
        for (const QPushButton *tab : tabs(bar)) {
            labels << tab->text();
            // The active state is the "active" property, not Qt's checked state.
            QVERIFY(!tab->isCheckable());
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Todos"), QStringLiteral("Simples M."),
                                      QStringLiteral("Simples F."), QStringLiteral("Duplas M."),
                                      QStringLiteral("Duplas F."), QStringLiteral("Misto")}));
        QCOMPARE(actives(bar), QStringLiteral("100000"));
        QVERIFY(!bar.active_category());
        QVERIFY(tabs(bar)[0]->icon().isNull());
        for (int i = 1; i < 6; ++i) {
            QVERIFY(!tabs(bar)[i]->icon().isNull());
            QCOMPARE(tabs(bar)[i]->iconSize(), QSize(7, 7));
        }
    }

    void dot_icon_is_a_coloured_circle()
    {
        const QImage image = CategoryTabBar::_dot_icon(QStringLiteral("#E879A0")).pixmap(7, 7).toImage();
        QCOMPARE(image.size(), QSize(7, 7));
        // Pixel (3, 3) is the middle of the 7 x 7 square. Even for a circle of radius 3.5 the
        // nearest point of pixel (0, 0) is about 3.54 from the centre, so the corner must stay
        // fully transparent.
        QCOMPARE(image.pixelColor(3, 3), QColor(QStringLiteral("#E879A0")));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void selecting_underlines_in_the_category_colour_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<std::optional<MatchCategory>>("category");
        QTest::addColumn<QString>("color");
        QTest::newRow("Simples M.") << 1 << std::optional<MatchCategory>(MatchCategory::MENS_SINGLES)
                                    << QStringLiteral("#4A90E2");
        QTest::newRow("Simples F.") << 2 << std::optional<MatchCategory>(MatchCategory::WOMENS_SINGLES)
                                    << QStringLiteral("#E879A0");
        QTest::newRow("Duplas M.") << 3 << std::optional<MatchCategory>(MatchCategory::MENS_DOUBLES)
                                   << QStringLiteral("#4CAF50");
        QTest::newRow("Duplas F.") << 4 << std::optional<MatchCategory>(MatchCategory::WOMENS_DOUBLES)
                                   << QStringLiteral("#9B59B6");
        QTest::newRow("Misto") << 5 << std::optional<MatchCategory>(MatchCategory::MIXED_DOUBLES)
                               << QStringLiteral("#FF9500");
    }
    void selecting_underlines_in_the_category_colour()
    {
        QFETCH(int, index);
        QFETCH(std::optional<MatchCategory>, category);
        QFETCH(QString, color);
        CategoryTabBar bar;
        QList<std::optional<MatchCategory>> emitted;
        // Sender and receiver share a thread, so the lambda has run before mouseClick returns.
        connect(&bar, &CategoryTabBar::tab_changed, this,
                [&emitted](std::optional<MatchCategory> c) { emitted << c; });
        QPushButton *tab = tabs(bar)[index];
        QTest::mouseClick(tab, Qt::LeftButton);
        QCOMPARE(emitted, QList<std::optional<MatchCategory>>{category});
        QCOMPARE(bar.active_category(), category);
        // The rule is compared character by character, double blank included, so any change to how
        // the bar formats it shows up here.
        QCOMPARE(tab->styleSheet(),
                 QStringLiteral("QPushButton#Tab[active=\"true\"] {  border-bottom: 2px solid ") + color +
                     QStringLiteral(";}"));
        // Index 3, for example, gives "000100".
        QString expected(6, QLatin1Char('0'));
        expected[index] = QLatin1Char('1');
        QCOMPARE(actives(bar), expected);

        // The same tab again: emitted again, still underlined.
        QTest::mouseClick(tab, Qt::LeftButton);
        QCOMPARE(emitted.size(), 2);
        QCOMPARE(emitted.last(), category);
        QVERIFY(!tab->styleSheet().isEmpty());

        // "Todos" takes the colour off the tab that was active.
        QTest::mouseClick(tabs(bar)[0], Qt::LeftButton);
        QCOMPARE(emitted.last(), std::optional<MatchCategory>());
        QVERIFY(tab->styleSheet().isEmpty());
        QVERIFY(tabs(bar)[0]->styleSheet().isEmpty());
        QCOMPARE(actives(bar), QStringLiteral("100000"));
    }

    void switching_between_categories()
    {
        CategoryTabBar bar;
        QTest::mouseClick(tabs(bar)[1], Qt::LeftButton);
        QTest::mouseClick(tabs(bar)[5], Qt::LeftButton);
        QVERIFY(tabs(bar)[1]->styleSheet().isEmpty());
        QVERIFY(tabs(bar)[5]->styleSheet().contains(QStringLiteral("#FF9500")));
        QCOMPARE(actives(bar), QStringLiteral("000001"));
    }
};

QTEST_MAIN(TestTabs)
#include "test_tabs.moc"
