#include "ui/list_layout.h"

#include <QApplication>
#include <QLabel>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A widget's layout item that counts the times it is given geometry.
class CountingItem final : public QWidgetItemV2
{
public:
    using QWidgetItemV2::QWidgetItemV2;
    void setGeometry(const QRect &rect) override
    {
        ++placed;
        QWidgetItemV2::setGeometry(rect);
    }
    int placed = 0;
};

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

// One item of a list written as a word: "w30" a widget 30 high, "h30" the
// same hidden, "s12" a spacer 12 high, "x" a stretch, "g40" a widget that
// expands (40 high at least, like the loading placeholder), "l" a label.
// It goes into layout at index (at the end for -1).
void add_item(QWidget &parent, QLayout &layout, int index, const QString &word)
{
    const int height = word.mid(1).toInt();
    QWidget *widget = nullptr;
    QSpacerItem *spacer = nullptr;
    switch (word.at(0).toLatin1()) {
    case 'w':
    case 'h':
        widget = new QWidget(&parent);
        widget->setFixedHeight(height);
        if (word.startsWith(QLatin1Char('h')))
            widget->hide();
        break;
    case 's':
        spacer = new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
        break;
    case 'x':
        spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        break;
    case 'g': {
        widget = new QWidget(&parent);
        auto *inner = new QVBoxLayout(widget);
        inner->setContentsMargins(0, 0, 0, 0);
        auto *top = new QWidget(widget);
        top->setFixedHeight(height);
        inner->addWidget(top);
        inner->addStretch();
        break;
    }
    default:
        widget = new QLabel(QStringLiteral("Roland Garros"), &parent);
        break;
    }
    if (auto *box = qobject_cast<QBoxLayout *>(&layout)) {
        if (widget)
            box->insertWidget(index, widget);
        else
            box->insertItem(index, spacer);
    } else if (widget) {
        static_cast<ListLayout &>(layout).insert_widget(index, widget);
    } else {
        static_cast<ListLayout &>(layout).insert_item(index, spacer);
    }
}

// The same items in a QVBoxLayout and in a ListLayout, side by side.
struct Pair {
    QWidget holder;
    QWidget *box_parent = new QWidget(&holder);
    QWidget *list_parent = new QWidget(&holder);
    QVBoxLayout *box = new QVBoxLayout(box_parent);
    ListLayout *list = new ListLayout(*list_parent);

    explicit Pair(const QStringList &words)
    {
        for (QLayout *layout : {static_cast<QLayout *>(box), static_cast<QLayout *>(list)}) {
            layout->setContentsMargins(0, 6, 0, 6);
            layout->setSpacing(2);
        }
        for (const QString &word : words) {
            add_item(*box_parent, *box, -1, word);
            add_item(*list_parent, *list, -1, word);
        }
        holder.resize(700, 1000);
        holder.show();
    }
    // As a scroll area sizes its widget: at least as tall as the list.
    void size_to(int height)
    {
        settle();
        for (QWidget *parent : {box_parent, list_parent})
            parent->resize(300, std::max(height, parent->minimumSizeHint().height()));
        settle();
    }
    QList<QRect> places(const QLayout &layout) const
    {
        QList<QRect> rects;
        for (int i = 0; i < layout.count(); ++i) {
            QLayoutItem *item = layout.itemAt(i);
            rects << (item->widget() && item->widget()->isHidden() ? QRect() : item->geometry());
        }
        return rects;
    }
};

} // namespace

class TestListLayout : public QObject
{
    Q_OBJECT

private slots:
    void places_items_as_a_box_layout_data();
    void places_items_as_a_box_layout();
    void moves_only_what_changed();
    void out_of_the_band_waits();
};

void TestListLayout::places_items_as_a_box_layout_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("change");

    const QString cards = QStringLiteral("l w81 w81 h25 w81 l w81 x");
    QTest::newRow("cards, taller than the view") << cards << 100 << QString();
    QTest::newRow("cards, one hidden") << cards << 100 << QStringLiteral("hide 2");
    QTest::newRow("cards, the hidden one shown") << cards << 100 << QStringLiteral("show 3");
    QTest::newRow("cards, one taken out") << cards << 100 << QStringLiteral("take 1");
    QTest::newRow("cards, one put in") << cards << 100 << QStringLiteral("insert 2 w40");
    QTest::newRow("cards, the last one taken out") << cards << 100 << QStringLiteral("take 6");
    QTest::newRow("short list, the stretch takes the rest") << QStringLiteral("l h30 w81 x") << 600 << QString();
    QTest::newRow("short list, the view grows") << QStringLiteral("l h30 w81 x") << 600 << QStringLiteral("grow");
    QTest::newRow("placeholder and stretch share the rest")
        << QStringLiteral("g150 x") << 513 << QString();
    QTest::newRow("placeholder asks for more than its share")
        << QStringLiteral("g400 x") << 513 << QString();
    QTest::newRow("spacers keep their height, no spacing beside them")
        << QStringLiteral("w20 s12 w20 s12 s12 w20 x") << 50 << QString();
    QTest::newRow("hidden items at both ends") << QStringLiteral("h10 w20 w20 h10 x") << 300 << QString();
    QTest::newRow("without a stretch, the label grows") << QStringLiteral("l w20") << 200 << QString();
}

void TestListLayout::places_items_as_a_box_layout()
{
    QFETCH(QString, items);
    QFETCH(int, height);
    QFETCH(QString, change);

    Pair pair(items.split(QLatin1Char(' ')));
    pair.size_to(height);
    QCOMPARE(pair.places(*pair.list), pair.places(*pair.box));
    QCOMPARE(pair.list->minimumSize(), pair.box->minimumSize());

    const QStringList words = change.split(QLatin1Char(' '));
    const int index = words.size() > 1 ? words.at(1).toInt() : 0;
    if (words.at(0) == QLatin1String("hide") || words.at(0) == QLatin1String("show")) {
        for (QLayout *layout : {static_cast<QLayout *>(pair.box), static_cast<QLayout *>(pair.list)})
            layout->itemAt(index)->widget()->setVisible(words.at(0) == QLatin1String("show"));
    } else if (words.at(0) == QLatin1String("take")) {
        for (QLayout *layout : {static_cast<QLayout *>(pair.box), static_cast<QLayout *>(pair.list)}) {
            QLayoutItem *item = layout->takeAt(index);
            delete item->widget();
            delete item;
        }
    } else if (words.at(0) == QLatin1String("insert")) {
        add_item(*pair.box_parent, *pair.box, index, words.at(2));
        add_item(*pair.list_parent, *pair.list, index, words.at(2));
    } else if (words.at(0) == QLatin1String("grow")) {
        height += 37;
    }
    pair.size_to(height);
    QCOMPARE(pair.places(*pair.list), pair.places(*pair.box));
    QCOMPARE(pair.list->minimumSize(), pair.box->minimumSize());
}

namespace {

// A column of 100 widgets 20 high, 2 apart, in a shown widget as tall as
// the list.
struct Column {
    QWidget holder;
    QWidget *parent = new QWidget(&holder);
    ListLayout *list = new ListLayout(*parent);
    QList<QWidget *> widgets;
    QList<CountingItem *> items;

    Column()
    {
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(2);
        for (int i = 0; i < 100; ++i)
            add(-1);
        holder.show();
        settle();
        parent->resize(300, parent->minimumSizeHint().height());
        settle();
    }
    void add(int index)
    {
        auto *widget = new QWidget(parent);
        widget->setFixedHeight(20);
        auto *item = new CountingItem(widget);
        list->insert_item(index, item);
        widgets.insert(index < 0 ? widgets.size() : index, widget);
        items.insert(index < 0 ? items.size() : index, item);
    }
    // Deleting a widget takes its item out of the layout.
    void remove(int index)
    {
        delete widgets.takeAt(index);
        items.removeAt(index);
    }
    void forget_counts()
    {
        for (CountingItem *item : std::as_const(items))
            item->placed = 0;
    }
};

} // namespace

void TestListLayout::moves_only_what_changed()
{
    Column column;
    QCOMPARE(column.widgets.at(99)->geometry(), QRect(0, 99 * 22, 300, 20));

    // One out of the middle: the ones above keep their geometry, each one
    // below is placed once.
    column.forget_counts();
    column.remove(50);
    settle();
    for (int i = 0; i < column.widgets.size(); ++i) {
        QCOMPARE(column.items.at(i)->placed, i < 50 ? 0 : 1);
        QCOMPARE(column.widgets.at(i)->geometry(), QRect(0, i * 22, 300, 20));
    }

    // One put in near the top (placed before it shows): the same.
    column.forget_counts();
    column.add(3);
    settle();
    for (int i = 0; i < column.widgets.size(); ++i) {
        if (i != 3)
            QCOMPARE(column.items.at(i)->placed, i < 3 ? 0 : 1);
        QCOMPARE(column.widgets.at(i)->geometry(), QRect(0, i * 22, 300, 20));
    }

    // All taken out and put back in order but one: the same as that one
    // taken out.
    column.forget_counts();
    QList<QLayoutItem *> taken = column.list->take_all();
    QCOMPARE(taken.size(), 100);
    QLayoutItem *left_out = taken.takeAt(20);
    for (QLayoutItem *item : std::as_const(taken))
        column.list->put_back(item);
    delete left_out;
    column.remove(20);
    settle();
    for (int i = 0; i < column.widgets.size(); ++i) {
        QCOMPARE(column.items.at(i)->placed, i < 20 ? 0 : 1);
        QCOMPARE(column.widgets.at(i)->geometry(), QRect(0, i * 22, 300, 20));
    }

    // A widget that shows or hides itself, seen only as "something changed".
    column.forget_counts();
    column.widgets.at(40)->hide();
    settle();
    for (int i = 0; i < column.widgets.size(); ++i) {
        if (i != 40)
            QCOMPARE(column.items.at(i)->placed, i < 40 ? 0 : 1);
    }
    QCOMPARE(column.widgets.at(41)->geometry(), QRect(0, 40 * 22, 300, 20));
    QVERIFY(!column.list->has_waiting_items());
}

void TestListLayout::out_of_the_band_waits()
{
    Column column;
    const QList<QWidget *> &widgets = column.widgets;

    // The rows of items 60 to 69 in sight: a change above places those, and
    // the ones that leave the band's edge, but not the others.
    column.list->set_band(QRect(0, 60 * 22, 300, 10 * 22));
    column.remove(10);
    settle();
    QVERIFY(column.list->has_waiting_items());
    for (int i = 59; i < 69; ++i)
        QCOMPARE(widgets.at(i)->geometry(), QRect(0, i * 22, 300, 20));
    QCOMPARE(widgets.at(20)->geometry(), QRect(0, 21 * 22, 300, 20));
    QCOMPARE(widgets.at(90)->geometry(), QRect(0, 91 * 22, 300, 20));
    QCOMPARE(column.list->item_rect(90), QRect(0, 90 * 22, 300, 20));
    QCOMPARE(column.list->index_at(90 * 22 + 5), 90);

    // The view moves on: what comes into the band is placed.
    column.list->set_band(QRect(0, 85 * 22, 300, 10 * 22));
    QCOMPARE(widgets.at(90)->geometry(), QRect(0, 90 * 22, 300, 20));
    QCOMPARE(widgets.at(20)->geometry(), QRect(0, 21 * 22, 300, 20));

    // The rest is placed when asked.
    column.list->place_waiting();
    QVERIFY(!column.list->has_waiting_items());
    for (int i = 0; i < widgets.size(); ++i)
        QCOMPARE(widgets.at(i)->geometry(), QRect(0, i * 22, 300, 20));
}

QTEST_MAIN(TestListLayout)
#include "test_list_layout.moc"
