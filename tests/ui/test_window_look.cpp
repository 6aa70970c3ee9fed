// The real window as it is drawn: pixels read from the grabbed popup and the
// geometry of its real widgets, in both themes.

#include "ui/match_list.h"
#include "ui/popup.h"

#include "core/controller.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "day_client.h"
#include "popup_world.h"
#include "temp_home.h"
#include "ui/date_nav.h"
#include "ui/match_card.h"
#include "ui/styles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// What a tooltip shows: Qt reads it as rich text when it looks like markup.
QString shown_tooltip(const QWidget *widget)
{
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip))
        return tip;
    // Turns markup and entities back into the text a reader sees, so a tooltip can be compared
    // with a plain name.
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

const QString DARK = QStringLiteral("dark");
const QString LIGHT = QStringLiteral("light");
const QString ALPHA = QStringLiteral("Alpha Open");
const QString BETA = QStringLiteral("Beta Cup");

// A match with no score yet. The player names come from the id, so id 1 gives "Home 1" and "Away
// 1", which the notification events refer to.
Match scheduled(std::int64_t id, const QString &tournament, const QString &court,
                MatchCategory category = MatchCategory::MENS_SINGLES)
{
    Match match;
    match.id = id;
    match.status = MatchStatus::SCHEDULED;
    match.category = category;
    match.tournament.name = tournament;
    match.round_name = QStringLiteral("Round 2");
    match.court = court;
    match.home_player.name = QStringLiteral("Home %1").arg(id);
    match.away_player.name = QStringLiteral("Away %1").arg(id);
    return match;
}

// Two tournaments, the first on two courts, one match live.
MatchList two_tournaments()
{
    Match live = scheduled(1, ALPHA, QStringLiteral("Court 1"));
    // The live match is what gives the collapsed window its ticker.
    live.status = MatchStatus::LIVE;
    live.sets = {{6, 4, {}, {}}};
    live.current_set_home = 2;
    live.current_set_away = 1;
    live.current_server = QStringLiteral("home");
    // Court 2 has nothing but a women's match, so another category chosen on that court comes out
    // empty.
    return {live, scheduled(2, ALPHA, QStringLiteral("Court 2"), MatchCategory::WOMENS_SINGLES),
            scheduled(3, BETA, QStringLiteral("Court 1"))};
}

// Finds a button by its exact tooltip, for buttons known by what they do rather than by a text.
// Hidden ones are passed over; null when none is in view.
QPushButton *button_with_tooltip(QWidget *window, const QString &tooltip)
{
    const auto buttons = window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->toolTip() == tooltip && button->isVisible())
            return button;
    }
    return nullptr;
}

// The text is the one on the button, which can differ from the data: "Court 2" reads "Q.2" on its
// chip. Null when no visible button matches.
QPushButton *button_with_text(QWidget *window, const QString &object_name, const QString &text)
{
    const auto buttons = window->findChildren<QPushButton *>(object_name);
    for (QPushButton *button : buttons) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Several widgets may share an object name. isVisible is false as soon as a parent is hidden, so
// the result is one that is really part of the shown window.
QWidget *visible_child(QWidget *window, const QString &object_name)
{
    const auto widgets = window->findChildren<QWidget *>(object_name);
    for (QWidget *widget : widgets) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Runs every running one-off animation to its end (slides, the banner).
void finish_animations(QObject *root)
{
    const auto animations = root->findChildren<QPropertyAnimation *>();
    for (QPropertyAnimation *animation : animations) {
        // A loop count of -1 means endless; such an animation has no end to jump to and is left
        // running. Setting the others to their total duration also stops them, so whatever waits
        // for their finish happens now and not after real time.
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
            animation->setCurrentTime(animation->totalDuration());
    }
}

// The colour of a point of a widget, as the window shows it.
QString pixel_of(const QImage &window_image, QWidget *window, QWidget *widget, QPoint point)
{
    // Reads the image at window coordinates, so it holds only while one image pixel is one window
    // unit. Upper case, because QColor::name gives "#0d1b2a" where the tables have "#0D1B2A".
    return window_image.pixelColor(widget->mapTo(window, point)).name().toUpper();
}

// Every real player name of the captured scoreboards, as the cards show it
// (the short form where the service gives one).
QStringList captured_names()
{
    QStringList names;
    const QDir folder(fixtures_dir() + QStringLiteral("/espn"));
    // A lambda cannot call itself by name, so it gets itself as the first argument. It visits
    // every object and array at any depth and looks for an athlete in each object.
    const auto walk = [&names](const auto &self, const nlohmann::json &value) -> void {
        if (value.is_object()) {
            if (const auto athlete = value.find("athlete"); athlete != value.end() && athlete->is_object()) {
                // Short name first; the break keeps the full name from being added for the same
                // athlete as well.
                for (const char *key : {"shortName", "displayName"}) {
                    if (const auto text = athlete->find(key); text != athlete->end() && text->is_string()) {
                        names << QString::fromStdString(text->get<std::string>());
                        break;
                    }
                }
            }
            for (const auto &item : value.items())
                self(self, item.value());
        } else if (value.is_array()) {
            for (const auto &item : value)
                self(self, item);
        }
    };
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString &file : files) {
        QFile input(folder.filePath(file));
        if (!input.open(QIODevice::ReadOnly))
            continue;
        // The last argument turns exceptions off: a broken file gives a discarded value, which is
        // neither object nor array, so the walk adds nothing for it.
        const nlohmann::json document = nlohmann::json::parse(input.readAll().toStdString(), nullptr, false);
        walk(walk, document);
    }
    names.removeDuplicates();
    // Longest first, so a caller takes the hardest names from the front. The stable sort keeps
    // names of equal length in the order in which they were found.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return names;
}

Player player(const QString &short_name, std::optional<int> seed = std::nullopt)
{
    // The full name is the short one with a suffix, so the two can be told apart on a card.
    return Player{short_name + QStringLiteral(" (full)"), short_name, QStringLiteral("ESP"), seed};
}

QPushButton *selected_chip(const DateNavBar &bar)
{
    // The chosen day is marked by a dynamic property on its chip. Null when no chip carries it.
    for (QPushButton *chip : bar.findChildren<QPushButton *>(QStringLiteral("DateChip"))) {
        if (chip->property("selected").toBool())
            return chip;
    }
    return nullptr;
}

// Empty when the chip lies wholly inside the strip's view, clear of both
// arrows, and centred as far as the strip lets it be (give or take a chip);
// else where it is.
QString misplacement(const DateNavBar &bar, const QPushButton &chip)
{
    auto *scroll = bar.findChild<QScrollArea *>(QStringLiteral("DateScrollArea"));
    const QWidget *viewport = scroll->viewport();
    const int left = chip.mapTo(viewport, QPoint(0, 0)).x();
    const QString where = QStringLiteral("chip at %1 in a view of %2 px").arg(left).arg(viewport->width());
    // Measured in the viewport's coordinates: a chip 60 px wide at 200 in a view of 240 px ends at
    // 260 and is reported as cut.
    if (left < 0 || left + chip.width() > viewport->width())
        return where;
    // Compared in the bar's coordinates, the common ground for the scrolled chips and the arrows
    // beside them.
    const QRect in_bar(chip.mapTo(&bar, QPoint(0, 0)), chip.size());
    for (const QPushButton *arrow : bar.findChildren<QPushButton *>(QStringLiteral("NavArrow"))) {
        if (in_bar.intersects(arrow->geometry()))
            return where + QStringLiteral(", under an arrow");
    }
    const QScrollBar *h = scroll->horizontalScrollBar();
    // The scroll value that would centre the chip. A 60 px chip at x 300 in a view of 240 px
    // leaves 180 px, half on each side, so the ideal is 300 - 90 = 210.
    const int ideal = chip.x() - static_cast<int>(std::floor((viewport->width() - chip.width()) / 2.0));
    // The ideal is held within the scroll range, since the first and last days cannot be centred:
    // with a maximum of 150 an ideal of 210 becomes 150. The chip passes if the strip is less than
    // one chip width away from that.
    if (std::abs(h->value() - std::clamp(ideal, 0, h->maximum())) >= chip.width())
        return where + QStringLiteral(", not centred");
    return QString();
}

} // namespace

// Each test fills the client with matches, opens the window through shown_window, brings it into
// the wanted state by clicking its real buttons, then grabs it and reads pixels or measures
// widgets. Clicks that load or rebuild the list need wait_for_list or complete_card_work
// afterwards, and slides need finish_animations; otherwise a half-built window is measured. The
// world behind the window is new for every data row, and the window is a local of the test, so it
// is gone before cleanup destroys what it points to.
class TestWindowLook final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bars_paint_their_rules_data();
    void bars_paint_their_rules();
    void long_names_leave_the_scores_in_view_data();
    void long_names_leave_the_scores_in_view();
    void date_bar_shows_the_selected_day_after_expanding_data();
    void date_bar_shows_the_selected_day_after_expanding();
    void date_bar_brings_a_picked_day_into_view_data();
    void date_bar_brings_a_picked_day_into_view();
    void empty_texts_keep_their_margins_data();
    void empty_texts_keep_their_margins();
    void today_button_takes_the_header_colour_data();
    void today_button_takes_the_header_colour();
    void chips_are_rounded_and_elide_long_names_data();
    void chips_are_rounded_and_elide_long_names();
    void corners_are_round_in_every_state_data();
    void corners_are_round_in_every_state();
    void banner_icon_reads_on_its_strip_data();
    void banner_icon_reads_on_its_strip();

private:
    std::unique_ptr<PopupWindow> shown_window(const QString &theme, bool collapsed = false);
    void wait_for_list(PopupWindow &window);

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<PopupWorld<DayClient>> m_world;
};

// Runs once before the first init, so the addresses are in place before any world or window is
// built.
void TestWindowLook::initTestCase()
{
    // Nothing here may reach outside the machine.
    qputenv("CORVANE_365_API_BASE", "http://127.0.0.1:9");
    qputenv("CORVANE_FLAGS_BASE", "http://127.0.0.1:9");
    qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");
}

void TestWindowLook::init()
{
    m_home = std::make_unique<TempHome>();
    m_world = std::make_unique<PopupWorld<DayClient>>();
}

void TestWindowLook::cleanup()
{
    // The world goes before the home folder it was built in.
    m_world.reset();
    m_home.reset();
    // The theme belongs to the application and not to the window, so a row that ended in the light
    // theme would colour the next one.
    apply_theme(*qApp, DARK);
}

// Opens the window in the given theme and returns it with its list loaded and its slides at their
// end. Returns null if the window is not exposed in time, so callers check the result before using
// it.
std::unique_ptr<PopupWindow> TestWindowLook::shown_window(const QString &theme, bool collapsed)
{
    // Applied to the application and also handed to the window below, so that both start from the
    // same theme.
    apply_theme(*qApp, theme);
    auto window = std::make_unique<PopupWindow>(m_world->controller, &m_world->watchlist, &m_world->players, &m_world->history,
                                                &m_world->settings, theme);
    if (collapsed)
        window->show_at_startup();
    else
        window->show_near(QRect());
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    wait_for_list(*window);
    return window;
}

void TestWindowLook::wait_for_list(PopupWindow &window)
{
    // On failure the macro leaves with a plain return, which is why this method returns void and
    // is separate from shown_window.
    QTRY_VERIFY(!m_world->controller.is_fetching());
    QCoreApplication::processEvents();
    // The order matters: the answer has to be in and delivered before there are cards to complete,
    // and the cards and slides must be done before the last round of events settles the layout.
    window.findChild<MatchListView *>()->complete_card_work();
    finish_animations(&window);
    QCoreApplication::processEvents();
}

void TestWindowLook::bars_paint_their_rules_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("divider");   // empty: none
    QTest::addColumn<bool>("divider_on_top");

    struct Row {
        const char *bar;
        const char *dark_background;
        const char *dark_divider;
        const char *light_background;
        const char *light_divider;
        bool on_top;
    };
    // The header is the one bar without a dividing line, and the ticker is the one with its line
    // at the top edge.
    const Row rows[] = {
        {"Header", "#0D1B2A", "", "#DDE6F0", "", false},
        {"TabBar", "#0D1B2A", "#2A2A4A", "#DDE6F0", "#C0CDD8", false},
        {"TournamentBar", "#0D1B2A", "#2A2A4A", "#DDE6F0", "#C0CDD8", false},
        {"DateNav", "#0D1B2A", "#2A2A4A", "#DDE6F0", "#C0CDD8", false},
        {"CourtBar", "#0D1B2A", "#2A2A4A", "#DDE6F0", "#C0CDD8", false},
        {"LiveTicker", "#0D1B2A", "#1E2E42", "#DDE6F0", "#C8D5E4", true},
        {"NotificationBanner", "#1E3A5A", "#2A5A7A", "#D0E8F8", "#90C0E0", false},
    };
    for (const QString &theme : {DARK, LIGHT}) {
        const bool light = theme == LIGHT;
        // Seven bars in two themes give 14 rows, with names such as "dark TabBar".
        for (const Row &row : rows) {
            QTest::addRow("%s %s", qPrintable(theme), row.bar)
                << theme << QString::fromLatin1(row.bar)
                << QString::fromLatin1(light ? row.light_background : row.dark_background)
                << QString::fromLatin1(light ? row.light_divider : row.dark_divider) << row.on_top;
        }
    }
}

void TestWindowLook::bars_paint_their_rules()
{
    QFETCH(QString, theme);
    QFETCH(QString, bar);
    QFETCH(QString, background);
    QFETCH(QString, divider);
    QFETCH(bool, divider_on_top);

    m_world->client.set_matches(two_tournaments());
    // The ticker is looked for in the collapsed window, the other bars in the expanded one.
    const bool ticker = bar == QLatin1String("LiveTicker");
    auto window = shown_window(theme, ticker);
    QVERIFY(window);
    if (bar == QLatin1String("CourtBar")) {
        // The court bar comes with a chosen tournament of several courts.
        button_with_text(window.get(), QStringLiteral("TournamentChip"), ALPHA)->click();
        // Choosing a tournament rebuilds the list, and its cards are otherwise made bit by bit.
        window->findChild<MatchListView *>()->complete_card_work();
    } else if (bar == QLatin1String("NotificationBanner")) {
        NotificationEvent event;
        event.event_type = QStringLiteral("game");
        event.player_name = QStringLiteral("Home 1");
        event.match = two_tournaments().first();
        // The banner appears only for an event, and it slides in, so the slide is run to its end
        // before any pixel is read.
        window->on_notification(event);
        finish_animations(window.get());
    }
    QCoreApplication::processEvents();

    QWidget *widget = visible_child(window.get(), bar);
    QVERIFY2(widget, qPrintable(bar + QStringLiteral(" not in view")));
    const QImage image = window->grab().toImage();
    // Guards the pixel reading: at a higher screen scale the image would be wider than the window
    // and pixel_of would look in the wrong place.
    QCOMPARE(image.width(), window->width());
    const int w = widget->width();
    const int h = widget->height();
    // Inside the bar's margins at both ends, where no child paints, and
    // in its middle, where a strip of chips scrolls over it.
    QCOMPARE(pixel_of(image, window.get(), widget, QPoint(1, h / 2)), background);
    QCOMPARE(pixel_of(image, window.get(), widget, QPoint(w - 2, h / 2)), background);
    QPoint middle(w / 2, 2);
    // In a bar with a scrolling strip the point is taken from the strip's own viewport, near its
    // right end and in its second row, then mapped back to the bar. A viewport that painted its
    // own background would show there.
    if (auto *strip = widget->findChild<QScrollArea *>()) {
        QWidget *viewport = strip->viewport();
        middle = viewport->mapTo(widget, QPoint(viewport->width() - 2, 1));
    }
    QCOMPARE(pixel_of(image, window.get(), widget, middle), background);
    if (!divider.isEmpty()) {
        // The last row of a bar is its height less one: a bar 36 px high has its lower line at y
        // 35 and its own colour again at y 34.
        const int y = divider_on_top ? 0 : h - 1;
        QCOMPARE(pixel_of(image, window.get(), widget, QPoint(2, y)), divider);
        QCOMPARE(pixel_of(image, window.get(), widget, QPoint(w - 3, y)), divider);
        // One pixel wide: the row next to it is the bar again.
        QCOMPARE(pixel_of(image, window.get(), widget, QPoint(2, divider_on_top ? 1 : h - 2)), background);
    }
}

void TestWindowLook::long_names_leave_the_scores_in_view_data()
{
    QTest::addColumn<QStringList>("names"); // home, away, home partner, away partner
    QTest::addColumn<bool>("doubles");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("must_elide");
    QTest::addColumn<QString>("tournament");

    const QString long_tournament =
        QStringLiteral("Internazionali Femminili di Tennis di Palermo presentati dalla Regione Siciliana");
    const QStringList made_up = {QStringLiteral("M. Wolkenstein-Oberhollenzer de la Fuente Montalbán"),
                                 QStringLiteral("J. Vandersteen-Rakotomanga Rajaonah Avellaneda"),
                                 QStringLiteral("A. Zuleta De Reales Mpetshi Perricard"),
                                 QStringLiteral("C. Davidovich Fokina Van De Zandschulp")};
    // The four longest names fill the four places of a doubles match. Without the captured files
    // the list is empty and their rows are not added.
    const QStringList captured = fixtures_dir().isEmpty() ? QStringList() : captured_names().mid(0, 4);
    for (const bool doubles : {false, true}) {
        for (const bool live : {false, true}) {
            const char *kind = doubles ? "doubles" : "singles";
            const char *state = live ? "live" : "finished";
            if (captured.size() == 4)
                QTest::addRow("longest captured names, %s, %s", kind, state)
                    << captured << doubles << live << false << QStringLiteral("Roland Garros");
            QTest::addRow("made-up longer names, %s, %s", kind, state)
                << made_up << doubles << live << true << long_tournament;
        }
    }
}

void TestWindowLook::long_names_leave_the_scores_in_view()
{
    QFETCH(QStringList, names);
    QFETCH(bool, doubles);
    QFETCH(bool, live);
    QFETCH(bool, must_elide);
    QFETCH(QString, tournament);
    if (fixtures_dir().isEmpty())
        qInfo("The captured answers are absent: only the made-up names run.");

    Match match = scheduled(7, tournament, QStringLiteral("Court Philippe-Chatrier"),
                            doubles ? MatchCategory::MIXED_DOUBLES : MatchCategory::MENS_SINGLES);
    match.round_name = QStringLiteral("Qualifying 2nd Round");
    match.home_player = player(names.at(0), 12);
    match.away_player = player(names.at(1), 4);
    if (doubles) {
        match.home_partner = player(names.at(2));
        match.away_partner = player(names.at(3));
    }
    // Games of home and away, then the tie-break points where there was one: 7-6 with 7-5 in the
    // tie-break, then 3-6.
    match.sets = {{7, 6, 7, 5}, {3, 6, {}, {}}};
    if (live) {
        match.status = MatchStatus::LIVE;
        match.live_period = QStringLiteral("3º set");
        match.current_set_home = 5;
        match.current_set_away = 4;
        match.current_game_home = 40;
        match.current_game_away = 50;
        match.current_server = QStringLiteral("away");
    } else {
        match.status = MatchStatus::FINISHED;
        // The deciding set: with 7-6, 3-6 and 6-4 the home side has two sets to one, in keeping
        // with the winner below.
        match.sets.append({6, 4, {}, {}});
        match.winner_code = QStringLiteral("home");
    }
    // Makes the home player a favourite, by the full name and not the short one shown on the card.
    m_world->watchlist.add(match.home_player.name);
    Match second = match;
    second.id = 8;
    // The same match with the sides swapped, so each name is laid out both in the upper and in the
    // lower place.
    std::swap(second.home_player, second.away_player);
    std::swap(second.home_partner, second.away_partner);
    m_world->client.set_matches({match, second});

    for (const QString &theme : {DARK, LIGHT}) {
        auto window = shown_window(theme);
        QVERIFY(window);
        auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"));
        QWidget *viewport = scroll->viewport();
        // A list wider than its view would push the right ends of the cards, where the scores are,
        // out of sight.
        QVERIFY2(scroll->widget()->width() <= viewport->width(),
                 qPrintable(QStringLiteral("list %1 px wide in a view of %2 px")
                                .arg(scroll->widget()->width())
                                .arg(viewport->width())));
        // The tournament's header gives way too, its whole name in the tooltip.
        const auto headers = scroll->widget()->findChildren<QLabel *>(QStringLiteral("TournamentGroupHeader"));
        // Both matches belong to one tournament, so they share one header.
        QCOMPARE(headers.size(), 1);
        QLabel *header = headers.first();
        // The label keeps the whole text even when it is drawn shortened; whether it is cut can
        // therefore be told only from the widths compared below.
        QCOMPARE(header->text(), tournament.toUpper());
        QVERIFY(header->mapTo(viewport, QPoint(0, 0)).x() + header->width() <= viewport->width());
        if (header->fontMetrics().horizontalAdvance(header->text()) > header->contentsRect().width())
            QCOMPARE(shown_tooltip(header), header->text());
        else
            QVERIFY(!must_elide);
        const auto cards = scroll->widget()->findChildren<MatchCard *>();
        QCOMPARE(cards.size(), 2);
        for (MatchCard *card : cards) {
            // Looks at the horizontal extent only. A card further down the list may lie below the
            // view and still pass.
            const auto inside = [viewport](QWidget *widget) {
                const QPoint left = widget->mapTo(viewport, QPoint(0, 0));
                return left.x() >= 0 && left.x() + widget->width() <= viewport->width();
            };
            QVERIFY(inside(card));
            // Collects what must never be squeezed out by a long name: the score boxes, the badges
            // and the star.
            QList<QWidget *> ends;
            for (QLabel *label : card->findChildren<QLabel *>()) {
                const QString name = label->objectName();
                // The labels are the numbers inside a score box; the box around them is what has
                // to fit, so the parent is taken.
                if (name == QLatin1String("SetScore") || name == QLatin1String("CurrentSetBox")
                    || name == QLatin1String("GamePointBox"))
                    ends << label->parentWidget(); // the score box
                if (name.endsWith(QLatin1String("Badge"))) {
                    ends << label;
                    // The badge's text whole: "Concluído", not "Co".
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
                }
            }
            for (QPushButton *star : card->findChildren<QPushButton *>(QStringLiteral("FavoriteBtn")))
                ends << star;
            // Keeps the loop below from passing on an empty or nearly empty list, as after a
            // change of object names.
            QCOMPARE(ends.size() > 4, true);
            for (QWidget *end : std::as_const(ends))
                QVERIFY2(inside(end), qPrintable(end->objectName()));

            int elided = 0;
            for (QLabel *label : card->findChildren<QLabel *>(QStringLiteral("PlayerName"))) {
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                // A name counts as shortened when its text needs more room than the label's
                // contents offer: 180 px of text in 120 px is cut, and then the tooltip must give
                // it whole.
                if (label->contentsRect().width() >= needed)
                    continue;
                ++elided;
                QCOMPARE(shown_tooltip(label), label->text());
            }
            if (must_elide)
                QVERIFY(elided > 0);
        }
    }
}

void TestWindowLook::date_bar_shows_the_selected_day_after_expanding_data()
{
    // The day itself counts as well: 10 before and 10 after make 21 days, and so do 18 and 2. In
    // the last row the strip ends soon after today, so the chip cannot be centred.
    QTest::addColumn<int>("back");    // days of the tournament before today
    QTest::addColumn<int>("forward"); // and after
    QTest::newRow("one day") << 0 << 0;
    QTest::newRow("seven days, today in the middle") << 3 << 3;
    QTest::newRow("three weeks, today in the middle") << 10 << 10;
    QTest::newRow("three weeks, today near the end") << 18 << 2;
}

void TestWindowLook::date_bar_shows_the_selected_day_after_expanding()
{
    QFETCH(int, back);
    QFETCH(int, forward);
    // The window opens on the real current day, so the tournament's dates are laid out around it.
    const QDate today = QDate::currentDate();
    Match match = scheduled(1, ALPHA, QStringLiteral("Court 1"));
    match.tournament.start_date = today.addDays(-back).toString(Qt::ISODate);
    match.tournament.end_date = today.addDays(forward).toString(Qt::ISODate);
    m_world->client.set_matches({match});

    // The window starts collapsed: the date bar gets its range while hidden.
    auto window = shown_window(DARK, true);
    QVERIFY(window);
    auto *bar = window->findChild<DateNavBar *>();
    // The range of the bar comes from the tournament's dates, and it is already set while the bar
    // is hidden.
    QCOMPARE(bar->range_start(), today.addDays(-back));
    QCOMPARE(bar->range_end(), today.addDays(forward));
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();

    // Looked up after the click, so it is the chip of the expanded bar that is measured.
    QPushButton *chip = selected_chip(*bar);
    QVERIFY(chip);
    QCOMPARE(chip->text(), DateNavBar::chip_text(today));
    // Tried again for a while, because the strip can scroll to its place only once the layout has
    // given it a width. On failure the text returned says where the chip is.
    QTRY_COMPARE(misplacement(*bar, *chip), QString());
}

void TestWindowLook::date_bar_brings_a_picked_day_into_view_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("pick"); // the leftmost or rightmost chip in view, or today
    QTest::addColumn<int>("back");     // days of the tournaments before today
    QTest::addColumn<int>("forward");  // and after
    for (const QString &theme : {DARK, LIGHT}) {
        QTest::addRow("%s, leftmost chip in view, nine days", qPrintable(theme)) << theme << QStringLiteral("left")
                                                                                 << 4 << 4;
    }
    QTest::newRow("dark, rightmost chip in view, nine days") << DARK << QStringLiteral("right") << 4 << 4;
    QTest::newRow("dark, leftmost chip in view, three weeks") << DARK << QStringLiteral("left") << 10 << 10;
    QTest::newRow("dark, today button after the arrows left today's chip out of view")
        << DARK << QStringLiteral("today") << 10 << 10;
}

void TestWindowLook::date_bar_brings_a_picked_day_into_view()
{
    QFETCH(QString, theme);
    QFETCH(QString, pick);
    QFETCH(int, back);
    QFETCH(int, forward);
    const QDate today = QDate::currentDate();
    // Tournaments that span the whole bar, as on a busy week of the tour.
    MatchList day = two_tournaments();
    for (Match &match : day) {
        match.tournament.start_date = today.addDays(-back).toString(Qt::ISODate);
        match.tournament.end_date = today.addDays(forward).toString(Qt::ISODate);
    }
    m_world->client.set_matches(day);
    auto window = shown_window(theme);
    QVERIFY(window);
    auto *bar = window->findChild<DateNavBar *>();
    QCOMPARE(bar->range_start(), today.addDays(-back));
    // Establishes the starting point: today selected and centred, with chips cut at both ends of
    // the view.
    QTRY_COMPARE(misplacement(*bar, *selected_chip(*bar)), QString());

    // The chips at the ends of the view are cut by it; a click on the part
    // in view picks the day.
    const QWidget *viewport = bar->findChild<QScrollArea *>(QStringLiteral("DateScrollArea"))->viewport();
    const bool from_right = pick == QLatin1String("right");
    QList<QPushButton *> in_view;
    for (QPushButton *chip : bar->findChildren<QPushButton *>(QStringLiteral("DateChip"))) {
        const int left = chip->mapTo(viewport, QPoint(0, 0)).x();
        // A chip counts as in view if any part of it is: one of 60 px at -30 still shows its right
        // half.
        if (left + chip->width() > 0 && left < viewport->width())
            in_view.append(chip);
    }
    // findChildren follows the order of the widget tree, so the chips are sorted by position
    // before the ends are taken.
    std::sort(in_view.begin(), in_view.end(),
              [](const QPushButton *a, const QPushButton *b) { return a->x() < b->x(); });
    QPushButton *edge = from_right ? in_view.last() : in_view.first();
    const int edge_left = edge->mapTo(viewport, QPoint(0, 0)).x();
    // The precondition of the whole test: a chip that lay wholly in view would need no scrolling
    // and would prove nothing.
    QVERIFY2(from_right ? edge_left + edge->width() > viewport->width() : edge_left < 0, "the edge chip is not cut");
    // Kept as a string, since after the click the selected chip is looked up anew and this pointer
    // is not used again.
    const QString picked_text = edge->text();
    m_world->client.set_matches({}); // no match on that day
    // Clicks 4 px from the side that is in view: a chip cut on the left shows its right end, so
    // for a width of 60 px the point is at 56; one cut on the right is hit at 4.
    QTest::mouseClick(edge, Qt::LeftButton, {}, QPoint(from_right ? 4 : edge->width() - 4, edge->height() / 2));
    wait_for_list(*window);
    QString expected_text = picked_text;

    if (pick == QLatin1String("today")) {
        // The arrows take today's chip out of view; the today button
        // brings the day back.
        const QList<QPushButton *> arrows = bar->findChildren<QPushButton *>(QStringLiteral("NavArrow"));
        QScrollBar *h = bar->findChild<QScrollArea *>(QStringLiteral("DateScrollArea"))->horizontalScrollBar();
        // Goes to the far left end of the strip. With ten days before today, its chip is then out
        // of view on the right.
        while (h->value() > 0)
            QTest::mouseClick(arrows.first(), Qt::LeftButton);
        // The matches are put back before the click, as the click fetches the day again.
        m_world->client.set_matches(day);
        // The button has this text while another day is chosen; on the current day it reads
        // "Hoje".
        button_with_text(window.get(), QStringLiteral("TodayBtn"), QStringLiteral("Voltar para Hoje"))->click();
        wait_for_list(*window);
        expected_text = DateNavBar::chip_text(today);
    }

    QPushButton *chip = selected_chip(*bar);
    QVERIFY(chip);
    QCOMPARE(chip->text(), expected_text);
    QTRY_COMPARE(misplacement(*bar, *chip), QString());
    // As drawn: the whole chip in the accent colour, both of its ends.
    const QImage image = window->grab().toImage();
    const QString accent = QStringLiteral("#E94560");
    // Taken close to both ends, so a chip that is cut or covered on one side fails even if the
    // geometry above looked right.
    QCOMPARE(pixel_of(image, window.get(), chip, QPoint(2, chip->height() / 2)), accent);
    QCOMPARE(pixel_of(image, window.get(), chip, QPoint(chip->width() - 3, chip->height() / 2)), accent);
}

void TestWindowLook::empty_texts_keep_their_margins_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    // QMargins takes left, top, right and bottom, so these texts are held off at the top and,
    // except in the history panel, at the bottom.
    QTest::addColumn<QMargins>("margins");
    QTest::newRow("empty day in the list") << QStringLiteral("list")
                                           << QStringLiteral("Nenhuma partida encontrada para esta data.")
                                           << QMargins(0, 40, 0, 40);
    QTest::newRow("no match on the chosen court") << QStringLiteral("court")
                                                  << QStringLiteral("Nenhuma partida encontrada para esta quadra.")
                                                  << QMargins(0, 20, 0, 20);
    QTest::newRow("history panel") << QStringLiteral("history") << QStringLiteral("Nenhuma notificação.")
                                   << QMargins(0, 30, 0, 0);
    QTest::newRow("watchlist panel, nobody found") << QStringLiteral("watchlist")
                                                   << QStringLiteral("Nenhum resultado.") << QMargins(0, 20, 0, 20);
}

void TestWindowLook::empty_texts_keep_their_margins()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(QMargins, margins);

    // The court case needs matches to have a tournament and a court to choose; the other cases
    // start from an empty day.
    m_world->client.set_matches(where == QLatin1String("court") ? two_tournaments() : MatchList());
    auto window = shown_window(DARK);
    QVERIFY(window);
    if (where == QLatin1String("history")) {
        button_with_tooltip(window.get(), QStringLiteral("Histórico de notificações"))->click();
    } else if (where == QLatin1String("watchlist")) {
        button_with_tooltip(window.get(), QStringLiteral("Jogadores favoritos"))->click();
        // A search text that matches no player, so the panel has to show its own empty text.
        window->findChild<QLineEdit *>(QStringLiteral("WatchlistSearch"))->setText(QStringLiteral("zzzz"));
    } else if (where == QLatin1String("court")) {
        // A court of the tournament with no match of the chosen category.
        button_with_text(window.get(), QStringLiteral("TournamentChip"), ALPHA)->click();
        button_with_text(window.get(), QStringLiteral("CourtChip"), QStringLiteral("Q.2"))->click();
        // The second tab chooses a category that has no match on this court.
        window->findChildren<QPushButton *>(QStringLiteral("Tab")).at(1)->click();
    }
    finish_animations(window.get());
    window->findChild<MatchListView *>()->complete_card_work();
    QCoreApplication::processEvents();

    // The window has several labels with this object name, so the one in view with the expected
    // text is taken. A lambda, because the label is looked up again after the theme switch.
    const auto shown_label = [&window, &text]() -> QLabel * {
        for (QLabel *label : window->findChildren<QLabel *>(QStringLiteral("EmptyState"))) {
            if (label->isVisible() && label->text() == text)
                return label;
        }
        return nullptr;
    };
    QTRY_VERIFY(shown_label());
    QLabel *label = shown_label();
    QCOMPARE(label->contentsMargins(), margins);
    // The text really stands off the top of its place.
    QVERIFY(label->contentsRect().top() == margins.top());

    // Restyled by the other theme, it keeps them.
    button_with_tooltip(window.get(), QStringLiteral("Usar tema claro"))->click();
    QCoreApplication::processEvents();
    QCOMPARE(shown_label()->contentsMargins(), margins);
}

void TestWindowLook::today_button_takes_the_header_colour_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("text");
    QTest::newRow("dark") << DARK << QStringLiteral("#0D1B2A") << QStringLiteral("#4A5568");
    QTest::newRow("light, no rule of its own") << LIGHT << QStringLiteral("#DDE6F0") << QStringLiteral("#1A2A3A");
}

void TestWindowLook::today_button_takes_the_header_colour()
{
    QFETCH(QString, theme);
    QFETCH(QString, header);
    QFETCH(QString, text);
    m_world->client.set_matches(two_tournaments());
    auto window = shown_window(theme);
    QVERIFY(window);
    auto *today = window->findChild<QPushButton *>(QStringLiteral("TodayBtn"));
    QCOMPARE(today->text(), QStringLiteral("Hoje"));
    // Read from the palette and not from the image, because the edges of drawn letters are blended
    // with what lies behind them.
    QCOMPARE(today->palette().color(today->foregroundRole()).name().toUpper(), text);

    // Transparent on the header: no box around the text.
    const auto background_seen = [&] {
        const QImage image = window->grab().toImage();
        QStringList seen;
        const int w = today->width();
        const int h = today->height();
        // Four points just inside the corners of the button, clear of its text, where a box or a
        // border would show first.
        for (const QPoint point : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
            seen << pixel_of(image, window.get(), today, point);
        return seen;
    };
    const QStringList header_only = {header, header, header, header};
    QCOMPARE(background_seen(), header_only);
    // Nor under the pointer or pressed, where the light theme has no look of
    // its own.
    if (theme == LIGHT) {
        // Puts the pointer on the button for the hover state, near its corner.
        QTest::mouseMove(today, QPoint(2, 2));
        QCOMPARE(background_seen(), header_only);
        // Shows the pressed look without a click, so the day is not changed; it is taken back
        // below.
        today->setDown(true);
        QCOMPARE(background_seen(), header_only);
        today->setDown(false);
    }
}

void TestWindowLook::chips_are_rounded_and_elide_long_names_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("chip_name");
    QTest::addColumn<QString>("bar_colour");
    for (const QString &theme : {DARK, LIGHT}) {
        const QString bar = theme == LIGHT ? QStringLiteral("#DDE6F0") : QStringLiteral("#0D1B2A");
        QTest::addRow("%s tournament chip", qPrintable(theme)) << theme << QStringLiteral("TournamentChip") << bar;
        QTest::addRow("%s court chip", qPrintable(theme)) << theme << QStringLiteral("CourtChip") << bar;
    }
}

void TestWindowLook::chips_are_rounded_and_elide_long_names()
{
    QFETCH(QString, theme);
    QFETCH(QString, chip_name);
    QFETCH(QString, bar_colour);

    // 21 characters, and the court's name has 26; the chips may hold at most 14 and 13, the
    // ellipsis counted as one.
    const QString long_tournament = QStringLiteral("Hong Kong Tennis Open");
    const QString long_court = QStringLiteral("Indian Wells Tennis Garden");
    MatchList day = two_tournaments();
    day.append(scheduled(4, long_tournament, long_court));
    // A second court for the long-named tournament, since the court bar appears only for a
    // tournament with several.
    day.append(scheduled(5, long_tournament, QStringLiteral("Court 5")));
    m_world->client.set_matches(day);
    auto window = shown_window(theme);
    QVERIFY(window);

    QPushButton *chip = nullptr;
    for (QPushButton *candidate : window->findChildren<QPushButton *>(QStringLiteral("TournamentChip"))) {
        // The text on the chip is shortened, so the full name can be found only in the tooltip.
        if (shown_tooltip(candidate) == long_tournament)
            chip = candidate;
    }
    QVERIFY2(chip, "no chip has the full name in its tooltip");
    QVERIFY2(chip->text().endsWith(QStringLiteral("…")), qPrintable(chip->text()));
    QVERIFY(chip->text().size() <= 14);
    if (chip_name == QLatin1String("CourtChip")) {
        // The court chips come after this choice. From here on the pointer stands for the court
        // chip, and the pixel checks at the end serve both kinds.
        chip->click();
        window->findChild<MatchListView *>()->complete_card_work();
        QCoreApplication::processEvents();
        chip = nullptr;
        for (QPushButton *candidate : window->findChildren<QPushButton *>(QStringLiteral("CourtChip"))) {
            if (shown_tooltip(candidate) == long_court)
                chip = candidate;
        }
        QVERIFY2(chip, "no court chip has the full name in its tooltip");
        QVERIFY2(chip->text().endsWith(QStringLiteral("…")), qPrintable(chip->text()));
        QVERIFY(chip->text().size() <= 13);
    }
    QVERIFY(chip->isVisible());

    const QImage image = window->grab().toImage();
    const int w = chip->width();
    const int h = chip->height();
    // A rounded chip leaves its corners to the bar; its sides are its border.
    for (const QPoint corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        QCOMPARE(pixel_of(image, window.get(), chip, corner), bar_colour);
    // The middle of the left side and of the top must differ from the bar, or a chip that was not
    // drawn at all would pass the corner check.
    QVERIFY(pixel_of(image, window.get(), chip, QPoint(0, h / 2)) != bar_colour);
    QVERIFY(pixel_of(image, window.get(), chip, QPoint(w / 2, 0)) != bar_colour);
}

namespace {

// The darkest the shadow gets: its eight layers over one another.
constexpr int SHADOW_ALPHA_MAX = 65;

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light and not of the
        // stored values.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The window as shown, in every state: each outer corner of the content is
// round, its pixel just inside the corner the shadow's and not the
// window's, except the corners of a docked edge, which are square; the
// header is rounded at the top only; and nothing is painted over the
// shadow, also while a panel slides in. At 100 % here, at 200 % in
// test_window_look_200.
void TestWindowLook::corners_are_round_in_every_state_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QList<bool>>("square"); // top-left, top-right, bottom-right, bottom-left
    const QList<bool> round = {false, false, false, false};
    for (const QString &theme : {DARK, LIGHT}) {
        // Eight undocked states and two docked ones give ten rows for each theme.
        for (const char *state : {"expanded", "long list", "empty day", "collapsed", "collapsed with the ticker",
                                  "settings panel", "settings panel sliding in", "history panel sliding out"})
            QTest::addRow("%s, %s", qPrintable(theme), state) << theme << QString::fromLatin1(state) << round;
        QTest::addRow("%s, docked at the top", qPrintable(theme))
            << theme << QStringLiteral("docked top") << QList<bool>{true, true, false, false};
        // In the order of the column this squares the top-right and bottom-right corners, the ones
        // at the right-hand edge.
        QTest::addRow("%s, docked at the side", qPrintable(theme))
            << theme << QStringLiteral("docked side") << QList<bool>{false, true, true, false};
    }
}

void TestWindowLook::corners_are_round_in_every_state()
{
    QFETCH(QString, theme);
    QFETCH(QString, state);
    QFETCH(QList<bool>, square);

    MatchList day;
    if (state == QLatin1String("long list")) {
        // Thirty matches make the list longer than the window, so cards are scrolled under its
        // lower edge.
        for (int id = 1; id <= 30; ++id)
            day.append(scheduled(id, ALPHA, QStringLiteral("Court 1")));
    } else if (state == QLatin1String("collapsed")) {
        // A day without a live match, so that the collapsed window has no ticker and consists of
        // its header alone.
        day = {scheduled(3, BETA, QStringLiteral("Court 1"))};
    } else if (state != QLatin1String("empty day")) {
        day = two_tournaments();
    }
    m_world->client.set_matches(day);
    const bool docked = state.startsWith(QLatin1String("docked"));
    if (docked)
        m_world->settings.set(QStringLiteral("auto_hide_mode"), state.mid(7).toStdString());
    // A docked window is started collapsed as well and then expanded by its button, with the mode
    // already in the settings when it is built.
    const bool collapsed = state.startsWith(QLatin1String("collapsed")) || docked;
    auto window = shown_window(theme, collapsed);
    QVERIFY(window);
    if (docked)
        button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    // Only the two collapsed states have a fixed height, 62 and, with the ticker, 108. In the
    // other states the height is compared with itself.
    QCOMPARE(window->height(), state == QLatin1String("collapsed")                   ? 62
                               : state == QLatin1String("collapsed with the ticker") ? 108
                                                                                      : window->height());

    QWidget *sliding = nullptr;
    if (state.contains(QLatin1String("panel"))) {
        button_with_tooltip(window.get(), QStringLiteral("Configurações"))->click();
        if (state == QLatin1String("history panel sliding out")) {
            // The settings panel has to be fully in before the history button is clicked, so that
            // the next animations are those of the change from one panel to the other.
            finish_animations(window.get());
            button_with_tooltip(window.get(), QStringLiteral("Histórico de notificações"))->click();
        }
        QWidget *settings = window->findChild<QWidget *>(QStringLiteral("SettingsPanel"));
        QWidget *history = window->findChild<QWidget *>(QStringLiteral("HistoryPanel"));
        // The settings panel sliding in, or out under the history panel
        // that takes its place; half way.
        sliding = settings;
        const auto animations = window->findChildren<QPropertyAnimation *>();
        for (QPropertyAnimation *animation : animations) {
            if (animation->state() != QAbstractAnimation::Running || animation->loopCount() == -1)
                continue;
            if (state == QLatin1String("settings panel")) {
                animation->setCurrentTime(animation->totalDuration());
            } else {
                // Paused first, so that processing events below does not carry the slide on: the
                // grab must catch it at exactly half its time.
                animation->pause();
                animation->setCurrentTime(animation->totalDuration() / 2);
            }
        }
        if (state == QLatin1String("history panel sliding out"))
            QVERIFY(history->isVisible());
        if (state != QLatin1String("settings panel")) {
            // Half of it lies below the content.
            QVERIFY(sliding->mapTo(window.get(), QPoint(0, sliding->height())).y() > window->height());
        }
    }
    QCoreApplication::processEvents();

    const QImage image = window->grab().toImage();
    // The grabbed image is in device pixels, so every window coordinate below is multiplied by
    // this ratio.
    const qreal ratio = window->devicePixelRatioF();
    QCOMPARE(image.width(), qRound(window->width() * ratio));
    // The shadow's margin is 8 units wide, which is 8 pixels at 100 % and 16 at 200 %.
    const int inset = qRound(8 * ratio);
    // The last column of the content: in an image 400 pixels wide with an inset of 8 it is 391.
    const int right = image.width() - 1 - inset;
    const int bottom = image.height() - 1 - inset;
    const QList<QPoint> corners = {QPoint(inset, inset), QPoint(right, inset), QPoint(right, bottom),
                                   QPoint(inset, bottom)};
    for (int i = 0; i < 4; ++i) {
        const QColor pixel = image.pixelColor(corners.at(i));
        const QString where = QStringLiteral("corner %1: %2").arg(i).arg(pixel.name(QColor::HexArgb));
        // A square corner is filled by the content and fully opaque; at a round one the shadow
        // shows through, which never gets beyond its own highest alpha.
        if (square.at(i))
            QVERIFY2(pixel.alpha() == 255, qPrintable(where));
        else
            QVERIFY2(pixel.alpha() <= SHADOW_ALPHA_MAX, qPrintable(where));
    }

    // The header's bottom corners are the header's, unless they are the
    // window's own.
    QWidget *header = window->findChild<QWidget *>(QStringLiteral("Header"));
    // Collapsed without the ticker, the header is the whole content and its lower corners are
    // round. In every other state something lies below it.
    if (state != QLatin1String("collapsed")) {
        const QString colour = theme == LIGHT ? QStringLiteral("#DDE6F0") : QStringLiteral("#0D1B2A");
        for (const QPoint point : {QPoint(0, header->height() - 1), QPoint(header->width() - 1, header->height() - 1)}) {
            const QPoint at = header->mapTo(window.get(), point) * ratio;
            const QColor pixel = image.pixelColor(at);
            // Colour and opacity together: a header rounded at the bottom too would show something
            // else at these two points.
            QVERIFY2(pixel.name().toUpper() == colour && pixel.alpha() == 255,
                     qPrintable(QStringLiteral("header at %1,%2: %3").arg(at.x()).arg(at.y()).arg(pixel.name(QColor::HexArgb))));
        }
    }

    // Nothing but the shadow in the margin below the content.
    for (int y = image.height() - inset; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QVERIFY2(image.pixelColor(x, y).alpha() <= SHADOW_ALPHA_MAX,
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(image.pixelColor(x, y).name(QColor::HexArgb))));
        }
    }
}

// The banner's event icon stands out from its strip, in the grabbed window,
// by at least 3:1 in both themes.
void TestWindowLook::banner_icon_reads_on_its_strip_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("dark") << DARK;
    QTest::newRow("light") << LIGHT;
}

void TestWindowLook::banner_icon_reads_on_its_strip()
{
    QFETCH(QString, theme);
    m_world->client.set_matches(two_tournaments());
    // The other theme first: the banner follows a switch.
    auto window = shown_window(theme == LIGHT ? DARK : LIGHT);
    QVERIFY(window);
    button_with_tooltip(window.get(), theme == LIGHT ? QStringLiteral("Usar tema claro") : QStringLiteral("Usar tema escuro"))
        ->click();
    NotificationEvent event;
    event.event_type = QStringLiteral("set");
    event.player_name = QStringLiteral("Home 1");
    event.match = two_tournaments().first();
    window->on_notification(event);
    finish_animations(window.get());
    QCoreApplication::processEvents();

    QWidget *banner = visible_child(window.get(), QStringLiteral("NotificationBanner"));
    QVERIFY(banner);
    auto *icon = banner->findChild<QLabel *>(QStringLiteral("BannerIcon"));
    const QImage image = window->grab().toImage();
    const qreal ratio = window->devicePixelRatioF();
    // Taken near the left end of the banner at half its height, beside the icon, as the colour the
    // icon has to stand out from.
    const QColor strip = image.pixelColor(banner->mapTo(window.get(), QPoint(2, banner->height() / 2)) * ratio);
    QCOMPARE(strip.name().toUpper(), theme == LIGHT ? QStringLiteral("#D0E8F8") : QStringLiteral("#1E3A5A"));
    // 1 is the lowest ratio there is. The best pixel counts, because the edges of the icon are
    // blended with the strip and only its solid parts have its true colour.
    double best = 1.0;
    // The icon's rectangle in device pixels, so that at a higher scale the whole icon is searched.
    const QRect area(icon->mapTo(window.get(), QPoint()) * ratio, icon->size() * ratio);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), strip));
    }
    QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
}

QTEST_MAIN(TestWindowLook)
#include "test_window_look.moc"
