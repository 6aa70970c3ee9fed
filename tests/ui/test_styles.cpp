/*
 * Checks the light and dark style sheets by their effect: widgets are built, styled through the
 * application's sheet, and then their pixels or palette colours are compared with expected values.
 * Most widget tests go through `Host`, which shows one named widget in a small window, while the
 * menu and scroll bar are grabbed directly. The sheet is application-wide state that outlives a
 * test, so tests set the one they need before building widgets. Dynamic properties such as `live`
 * or `active` are switched with `set_flag`, which also makes the style look at its rules again.
 */
#include "ui/styles.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

namespace {

const QColor DARK_WINDOW(QStringLiteral("#1A1A2E"));
const QColor LIGHT_WINDOW(QStringLiteral("#F0F4F8"));

// Gives the colour of a translucent tint painted on a solid background. Adding 0.5 before the cast
// rounds to nearest: red 26 under red 233 at 0.07 is 40.49, so 40. It also holds for a tint darker
// than the background, as the sum stays positive.
QColor over(const QColor &background, const QColor &tint, double alpha)
{
    auto mix = [alpha](int b, int t) { return static_cast<int>(b + alpha * (t - b) + 0.5); };
    return QColor(mix(background.red(), tint.red()), mix(background.green(), tint.green()),
                  mix(background.blue(), tint.blue()));
}

// Compares channel by channel and ignores alpha. The tolerance absorbs rounding differences
// between `over` and the painter's own blending.
bool close_to(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A changed property does not by itself make Qt re-evaluate selectors like `[live="true"]`.
// Without the unpolish and polish pair the widget would keep its earlier look.
void set_flag(QWidget *widget, const char *property, bool value)
{
    widget->setProperty(property, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// A popup-like window holding one styled widget at a fixed place.
struct Host {
    // Owns everything below it: the child, and the container if there is one, are deleted with
    // this window. `child` is therefore valid only as long as the Host.
    QWidget window;
    QWidget *child = nullptr;
    bool exposed = false;

    // Any class name not listed below yields a QPushButton. Object names are set before `show()`,
    // so id selectors already match when the widgets are first polished.
    Host(const QString &class_name, const QString &object_name, QSize size, QWidget *container = nullptr)
    {
        window.setObjectName(QStringLiteral("PopupWindow"));
        // Leaves a margin of 20 px around the child, which shows the plain window background and
        // gives the pointer a place to rest outside the child.
        window.resize(size + QSize(40, 40));
        QWidget *parent = container ? container : &window;
        // The container must come from the heap, because the window takes ownership of it here. It
        // fills the window from (0, 0), so the child's position is the same with or without it,
        // and descendant selectors can match through its name.
        if (container) {
            container->setParent(&window);
            container->setGeometry(QRect(QPoint(0, 0), window.size()));
        }
        if (class_name == QLatin1String("QFrame"))
            child = new QFrame(parent);
        else if (class_name == QLatin1String("QLabel"))
            child = new QLabel(QStringLiteral("Ab"), parent);
        else if (class_name == QLatin1String("QCheckBox"))
            child = new QCheckBox(QStringLiteral("Ab"), parent);
        else if (class_name == QLatin1String("QWidget"))
            child = new QWidget(parent);
        else
            child = new QPushButton(QStringLiteral("A"), parent);
        child->setObjectName(object_name);
        child->setGeometry(QRect(QPoint(20, 20), size));
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    // Grabs the whole window, not just the child, so that a translucent child is blended with what
    // lies behind it. Negative coordinates reach the margin: (-10, -10) is the window's (10, 10).
    // The point is used directly as an image pixel, which assumes a device pixel ratio of 1.
    QColor pixel_at(QPoint in_child)
    {
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return image.pixelColor(child->mapTo(&window, in_child));
    }

    // A real mouse move: buttons ignore a bare WA_UnderMouse and only show
    // :hover once the pointer has moved over them.
    void hover(bool on)
    {
        if (on)
            QTest::mouseMove(child, child->rect().center());
        else
            QTest::mouseMove(&window, QPoint(2, 2));
        // The enter or leave event has to be handled before `underMouse()` and the next grab can
        // reflect the move.
        QCoreApplication::processEvents();
        QVERIFY(child->underMouse() == on);
    }
};

} // namespace

// Slots come in pairs where a `_data` partner exists; the others carry their cases in their own
// body.
class TestStyles final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void theme_names_data();
    void theme_names();
    void hover_is_simulated();
    void property_rules_win_over_hover_data();
    void property_rules_win_over_hover();
    void text_colours_data();
    void text_colours();
    void tray_menu_has_its_own_background_data();
    void tray_menu_has_its_own_background();
    void settings_toggle_track();
    void sheet_backdrop_only_when_solid_data();
    void sheet_backdrop_only_when_solid();
    void scroll_bar_track_is_plain_data();
    void scroll_bar_track_is_plain();
};

// Runs before each test function and each data row, as a failOnWarning pattern lasts only for the
// current one. The optional space lets it match both "stylesheet" and "style sheet".
void TestStyles::init()
{
    // Qt reports a sheet it cannot parse with a warning and drops rules.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"),
                                            QRegularExpression::CaseInsensitiveOption));
}

void TestStyles::theme_names_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("light");
    QTest::newRow("light") << QStringLiteral("light") << true;
    QTest::newRow("dark") << QStringLiteral("dark") << false;
    // Only the exact, lower-case "light" selects the light theme. An empty, differently cased or
    // damaged setting falls back to dark.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("capitalised") << QStringLiteral("Light") << false;
    QTest::newRow("damaged") << QStringLiteral("lig\u00e9ht") << false;
}

void TestStyles::theme_names()
{
    QFETCH(QString, theme);
    QFETCH(bool, light);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    apply_theme(*app, theme);
    QCOMPARE(app->styleSheet(), light ? LIGHT_STYLESHEET : APP_STYLESHEET);
    QCOMPARE(get_theme(), light ? QStringLiteral("light") : QStringLiteral("dark"));
    // Compares addresses, not text: the function must return a reference to one of the two global
    // sheets, so callers never hold a temporary.
    QCOMPARE(&stylesheet_for_theme(theme), light ? &LIGHT_STYLESHEET : &APP_STYLESHEET);

    // The sheet really styles the window from the first frame.
    Host host(QStringLiteral("QWidget"), QStringLiteral("Unstyled"), QSize(10, 10));
    // Samples the window's margin, outside the child, where just the window's own background is
    // painted.
    QCOMPARE(host.pixel_at(QPoint(-10, -10)), light ? LIGHT_WINDOW : DARK_WINDOW);
}

void TestStyles::hover_is_simulated()
{
    // Without this the hover cases below would prove nothing.
    {
        qApp->setStyleSheet(APP_STYLESHEET);
        // The inner blocks destroy each Host before the next sheet is set, so no earlier window is
        // left under the pointer.
        Host card(QStringLiteral("QFrame"), QStringLiteral("MatchCard"), QSize(120, 40));
        QVERIFY(card.exposed);
        QCOMPARE(card.pixel_at(QPoint(60, 20)), QColor(QStringLiteral("#16213E")));
        card.hover(true);
        QCOMPARE(card.pixel_at(QPoint(60, 20)), QColor(QStringLiteral("#1A2A50")));
        // Moving away again shows that the colour follows the pointer and does not merely change
        // once.
        card.hover(false);
        QCOMPARE(card.pixel_at(QPoint(60, 20)), QColor(QStringLiteral("#16213E")));
    }
    {
        qApp->setStyleSheet(LIGHT_STYLESHEET);
        Host chip(QStringLiteral("QPushButton"), QStringLiteral("TournamentChip"), QSize(120, 30));
        // x 20 keeps clear of the letter centred in the 120 px wide chip.
        QCOMPARE(chip.pixel_at(QPoint(20, 15)), QColor(QStringLiteral("#C8D6E4")));
        chip.hover(true);
        QCOMPARE(chip.pixel_at(QPoint(20, 15)), QColor(QStringLiteral("#B0C4D8")));
    }
}

void TestStyles::property_rules_win_over_hover_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("object_name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("sample");
    QTest::addColumn<QColor>("expected");

    const QColor accent(QStringLiteral("#E94560"));
    // The live card's tint is translucent, so its expected colour depends on the window behind it;
    // the remaining rows expect solid colours.
    const QColor dark_live = over(DARK_WINDOW, accent, 0.07);
    const QColor light_live = over(LIGHT_WINDOW, accent, 0.05);
    const QString button = QStringLiteral("QPushButton");
    for (const bool light : {false, true}) {
        const char *theme = light ? "light" : "dark";
        QTest::addRow("%s live card", theme) << light << QStringLiteral("QFrame") << QStringLiteral("MatchCard")
                                             << QByteArray("live") << QSize(120, 40) << QPoint(60, 20)
                                             << (light ? light_live : dark_live);
        QTest::addRow("%s active tournament chip", theme)
            << light << button << QStringLiteral("TournamentChip") << QByteArray("active") << QSize(120, 30)
            << QPoint(20, 15) << accent;
        QTest::addRow("%s active court chip", theme)
            << light << button << QStringLiteral("CourtChip") << QByteArray("active") << QSize(120, 26)
            << QPoint(20, 13) << QColor(light ? QStringLiteral("#4A90E2") : QStringLiteral("#2D5F8A"));
        QTest::addRow("%s selected date chip", theme) << light << button << QStringLiteral("DateChip")
                                                      << QByteArray("selected") << QSize(80, 30) << QPoint(8, 15)
                                                      << accent;
        // The underline is at the bottom edge, hence row 29 of a 30 px high tab. The history row
        // is likewise sampled at its left edge, x 1.
        QTest::addRow("%s active tab underline", theme) << light << button << QStringLiteral("Tab")
                                                        << QByteArray("active") << QSize(80, 30) << QPoint(40, 29)
                                                        << accent;
        QTest::addRow("%s active segment", theme) << light << button << QStringLiteral("SegmentBtn")
                                                  << QByteArray("active") << QSize(80, 30) << QPoint(10, 15)
                                                  << accent;
        QTest::addRow("%s unread history row", theme) << light << QStringLiteral("QWidget")
                                                      << QStringLiteral("HistoryRow") << QByteArray("unread")
                                                      << QSize(120, 30) << QPoint(1, 15) << accent;
    }
}

void TestStyles::property_rules_win_over_hover()
{
    QFETCH(bool, light);
    QFETCH(QString, class_name);
    QFETCH(QString, object_name);
    QFETCH(QByteArray, property);
    QFETCH(QSize, size);
    QFETCH(QPoint, sample);
    QFETCH(QColor, expected);

    qApp->setStyleSheet(light ? LIGHT_STYLESHEET : APP_STYLESHEET);
    Host host(class_name, object_name, size);
    // Taken before the flag is set. Without the later comparison with it, a row would also pass if
    // the property rule did nothing and the plain colour happened to match.
    const QColor plain = host.pixel_at(sample);
    set_flag(host.child, property.constData(), true);
    QVERIFY2(close_to(host.pixel_at(sample), expected), qPrintable(host.pixel_at(sample).name()));
    QVERIFY(host.pixel_at(sample) != plain);
    // The property's colour must survive the hover rule, so the same expectation is checked again
    // with the pointer on the widget.
    host.hover(true);
    QVERIFY2(close_to(host.pixel_at(sample), expected), qPrintable(host.pixel_at(sample).name()));
}

void TestStyles::text_colours_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("object_name");
    QTest::addColumn<QByteArray>("property");
    // Object name of a widget to wrap around the child, for rules that depend on an ancestor.
    // Empty means the child sits directly in the window; an empty property likewise means that no
    // flag is set.
    QTest::addColumn<QString>("container");
    QTest::addColumn<QColor>("expected");

    const QString button = QStringLiteral("QPushButton");
    const QString label = QStringLiteral("QLabel");
    const QString today = QStringLiteral("TodayBtn");
    // The today button is dimmed only in the dark theme; the light theme
    // gives it no colour of its own, only the generic text colour.
    QTest::newRow("dark today button") << false << button << today << QByteArray() << QString()
                                       << QColor(QStringLiteral("#8892A4"));
    QTest::newRow("dark today selected") << false << button << today << QByteArray("is_today") << QString()
                                         << QColor(QStringLiteral("#4A5568"));
    QTest::newRow("light today button") << true << button << today << QByteArray() << QString()
                                        << QColor(QStringLiteral("#1A2A3A"));
    QTest::newRow("light today selected") << true << button << today << QByteArray("is_today") << QString()
                                          << QColor(QStringLiteral("#1A2A3A"));
    // Panel header buttons: own colour in the light header only.
    QTest::newRow("dark panel close") << false << button << QStringLiteral("HeaderBtn") << QByteArray()
                                      << QStringLiteral("WatchlistHeader") << QColor(QStringLiteral("#8892A4"));
    // This row and the next use the same button in the same theme, so the container alone accounts
    // for the change from #5A6A7A to #7A9AB5.
    QTest::newRow("light panel close") << true << button << QStringLiteral("HeaderBtn") << QByteArray()
                                       << QStringLiteral("WatchlistHeader") << QColor(QStringLiteral("#7A9AB5"));
    QTest::newRow("light header button") << true << button << QStringLiteral("HeaderBtn") << QByteArray()
                                         << QString() << QColor(QStringLiteral("#5A6A7A"));
    QTest::newRow("light panel clear all") << true << button << QStringLiteral("ClearAllBtn") << QByteArray()
                                           << QStringLiteral("WatchlistHeader") << QColor(QStringLiteral("#7A9AB5"));
    QTest::newRow("dark panel clear all") << false << button << QStringLiteral("ClearAllBtn") << QByteArray()
                                          << QStringLiteral("WatchlistHeader") << QColor(QStringLiteral("#8892A4"));
    QTest::newRow("light panel title") << true << label << QStringLiteral("WatchlistTitle") << QByteArray()
                                       << QStringLiteral("WatchlistHeader") << QColor(QStringLiteral("#E0ECF4"));
    // Card texts.
    QTest::newRow("dark loser") << false << label << QStringLiteral("PlayerName") << QByteArray("loser")
                                << QString() << QColor(QStringLiteral("#8892A4"));
    QTest::newRow("light loser set") << true << label << QStringLiteral("SetScore") << QByteArray("loser")
                                     << QString() << QColor(QStringLiteral("#8A9AAA"));
    QTest::newRow("dark serving game box") << false << label << QStringLiteral("GamePointBox")
                                           << QByteArray("serving") << QString() << QColor(QStringLiteral("#7EE89A"));
    QTest::newRow("light serving set box") << true << label << QStringLiteral("CurrentSetBox")
                                           << QByteArray("serving") << QString() << QColor(QStringLiteral("#FFFFFF"));
    QTest::newRow("error text") << true << label << QStringLiteral("ErrorLabel") << QByteArray() << QString()
                                << QColor(QStringLiteral("#E94560"));
}

void TestStyles::text_colours()
{
    QFETCH(bool, light);
    QFETCH(QString, class_name);
    QFETCH(QString, object_name);
    QFETCH(QByteArray, property);
    QFETCH(QString, container);
    QFETCH(QColor, expected);

    qApp->setStyleSheet(light ? LIGHT_STYLESHEET : APP_STYLESHEET);
    QWidget *holder = nullptr;
    if (!container.isEmpty()) {
        // Created without a parent; Host hands it to its window, which deletes it.
        holder = new QWidget;
        holder->setObjectName(container);
    }
    Host host(class_name, object_name, QSize(60, 24), holder);
    host.child->ensurePolished();
    if (!property.isEmpty())
        set_flag(host.child, property.constData(), true);
    // Text is read from the palette, where the style sheet puts its colour, because smoothed glyph
    // edges would make pixels unreliable. Asking for the widget's own foreground role lets one
    // line serve both buttons and labels.
    const QColor text = host.child->palette().color(host.child->foregroundRole());
    // `name()` gives #RRGGBB, so alpha plays no part in the comparison.
    QCOMPARE(text.name(), expected.name());
}

void TestStyles::tray_menu_has_its_own_background_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("dark") << false << QColor(QStringLiteral("#1A1A2E"));
    QTest::newRow("light") << true << QColor(QStringLiteral("#FFFFFF"));
}

void TestStyles::tray_menu_has_its_own_background()
{
    QFETCH(bool, light);
    QFETCH(QColor, expected);
    qApp->setStyleSheet(light ? LIGHT_STYLESHEET : APP_STYLESHEET);
    // The menu has no parent, so it cannot inherit a background from the popup window. It is never
    // shown either: `grab()` lays it out and paints it off screen.
    QMenu menu;
    menu.addAction(QStringLiteral("Abrir"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Fechar"));
    const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inside the 1 px border and the 4 px padding, left of the item texts.
    QCOMPARE(image.pixelColor(2, 2), expected);
    // Column 0 at half height lies on the left border, clear of the corners.
    QCOMPARE(image.pixelColor(0, image.height() / 2),
             QColor(light ? QStringLiteral("#C0CDD8") : QStringLiteral("#2A2A4A")));
}

void TestStyles::settings_toggle_track()
{
    for (const bool light : {false, true}) {
        qApp->setStyleSheet(light ? LIGHT_STYLESHEET : APP_STYLESHEET);
        Host host(QStringLiteral("QCheckBox"), QStringLiteral("SettingsCheckbox"), QSize(120, 24));
        auto *box = qobject_cast<QCheckBox *>(host.child);
        // Middle of the 32 x 18 track, left-aligned and vertically centred.
        const QPoint middle(16, 12);
        QCOMPARE(host.pixel_at(middle), QColor(light ? QStringLiteral("#C0CDD8") : QStringLiteral("#2A3A4A")));
        box->setChecked(true);
        QCOMPARE(host.pixel_at(middle), QColor(QStringLiteral("#E94560")));
    }
}

// The colour a small opaque widget fills itself with over styled widgets
// (exact against the real window's pixels in the popup's tests). Where no
// solid colour is known the widget must stay transparent.
void TestStyles::sheet_backdrop_only_when_solid_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("selectors");
    QTest::addColumn<QColor>("expected");
    const QString live_card = QStringLiteral(R"(QFrame#MatchCard[live="true"])");
    // A default QColor is invalid and stands for "no solid colour known" in the rows below.
    const QColor none;
    QTest::newRow("dark header") << QStringLiteral("dark") << QStringList{QStringLiteral("QWidget#Header")}
                                 << QColor(QStringLiteral("#0D1B2A"));
    QTest::newRow("light header") << QStringLiteral("light") << QStringList{QStringLiteral("QWidget#Header")}
                                  << QColor(QStringLiteral("#DDE6F0"));
    // The wanted selector shares its rule with others, so the lookup has to match one entry of a
    // selector list and not the list as a whole.
    QTest::newRow("one selector of a rule of several")
        << QStringLiteral("light") << QStringList{QStringLiteral("QScrollArea#WatchlistScroll")}
        << QColor(QStringLiteral("#F0F4F8"));
    QTest::newRow("a selector without a rule adds nothing")
        << QStringLiteral("dark") << QStringList{QStringLiteral("QWidget#Header"), QStringLiteral("QWidget#Nothing")}
        << QColor(QStringLiteral("#0D1B2A"));
    QTest::newRow("a rule without a background adds nothing")
        << QStringLiteral("dark") << QStringList{QStringLiteral("QWidget#Header"), QStringLiteral("QLabel#TitleLabel")}
        << QColor(QStringLiteral("#0D1B2A"));
    QTest::newRow("a translucent card on nothing") << QStringLiteral("dark") << QStringList{live_card} << none;
    // Selectors run from the bottom layer to the top one. A transparent layer lets the colour
    // found so far through, so the header's colour remains.
    QTest::newRow("a transparent rule on top")
        << QStringLiteral("dark") << QStringList{QStringLiteral("QWidget#Header"), QStringLiteral("QWidget")}
        << QColor(QStringLiteral("#0D1B2A"));
    // The same selector gives a colour in the dark and light rows. With no sheet on the
    // application there is nothing to look up, and the result must be invalid.
    QTest::newRow("no sheet of ours") << QString() << QStringList{QStringLiteral("QWidget#Header")} << none;
    QTest::newRow("a transparent rule alone") << QStringLiteral("dark")
                                              << QStringList{QStringLiteral("QPushButton#TodayBtn")} << none;
    QTest::newRow("a rule the theme has not")
        << QStringLiteral("light") << QStringList{QStringLiteral("QWidget#Header"), QStringLiteral("QPushButton#TodayBtn")}
        << QColor(QStringLiteral("#DDE6F0"));
}

void TestStyles::sheet_backdrop_only_when_solid()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, selectors);
    QFETCH(QColor, expected);
    // `sheet_backdrop` receives selectors only, so the theme reaches it through the application's
    // current sheet, which must be set first.
    qApp->setStyleSheet(sheet.isEmpty() ? QString() : stylesheet_for_theme(sheet));
    const QColor backdrop = sheet_backdrop(selectors);
    QCOMPARE(backdrop.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(backdrop.name(), expected.name());
        // Checked separately because `name()` leaves alpha out: a translucent #0D1B2A would pass
        // the line above.
        QCOMPARE(backdrop.alpha(), 255);
    }
}

// Creates a QApplication, which widgets and style sheets need. The slots defined further down
// still run, since moc takes its list from the class declaration.
QTEST_MAIN(TestStyles)
#include "test_styles.moc"

// Above and below its handle the list's scroll bar shows its own plain
// track, whatever the system's style draws there (the Windows styles a
// dotted pattern).
void TestStyles::scroll_bar_track_is_plain_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("light");
    for (const QString &style : {QStringLiteral("Windows"), QStringLiteral("Fusion")}) {
        QTest::addRow("%s, dark", qPrintable(style)) << style << false;
        QTest::addRow("%s, light", qPrintable(style)) << style << true;
    }
}

void TestStyles::scroll_bar_track_is_plain()
{
    QFETCH(QString, style);
    QFETCH(bool, light);
    QStyle *const before = qApp->style();
    // The name is copied now because `setStyle()` may delete the old style, after which `before`
    // must not be used.
    const QString before_name = before->name();
    qApp->setStyle(QStyleFactory::create(style));
    qApp->setStyleSheet(light ? LIGHT_STYLESHEET : APP_STYLESHEET);
    const QColor track = light ? LIGHT_WINDOW : DARK_WINDOW;
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.resize(6, 200);
    // Tests both ends of the range, so the track is seen below the handle at 0 and above it at
    // 1000.
    for (const int value : {0, 1000}) {
        bar.setValue(value);
        const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Across the track, on the side away from the handle.
        const int y = value == 0 ? 150 : 50;
        // Leaves out the outermost column on each side; for the 6 px wide bar that means columns 1
        // to 4. Checking across the width, not at one pixel, catches a dotted pattern.
        for (int x = 1; x < image.width() - 1; ++x)
            QVERIFY2(close_to(image.pixelColor(x, y), track),
                     qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(image.pixelColor(x, y).name())));
    }
    qApp->setStyle(QStyleFactory::create(before_name));
}
