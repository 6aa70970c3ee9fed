/*
 * Turns one table of style rules into two complete sheets, dark and light, while the program's
 * globals are initialised, and puts one of them on the application when a theme is applied. The
 * same table is read back to work out the colour that a stack of styled widgets leaves behind
 * whatever is drawn on them, so sheet and computed colour cannot drift apart. That calculation
 * recognises the theme by comparing the application's current sheet with the two built ones, not
 * by the stored theme name. It therefore has an answer only after apply_theme() has run and while
 * no other sheet has replaced its choice.
 */
#include "ui/styles.h"

#include <QTextDocument>

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// One rule of the sheets: its selector, the declarations both themes share,
// and those of each theme. A null theme column means the selector does not
// occur in that theme. Within an object name the rules stand plain, hover,
// then property rules: a later rule of equal weight wins.
struct Rule {
    // May be a list separated by commas; the lookup by selector compares each part on its own.
    const char *selector;
    const char *both;
    // An empty text and a null differ here and in the light column. Empty still writes the rule
    // with its shared declarations, as for QMenu::item:selected; null drops the whole rule from
    // that theme, shared declarations included.
    const char *dark;
    const char *light;
};

// The sheets keep the order of this table, and that order decides between rules of equal weight.
// QPushButton#DateChip:hover and QPushButton#DateChip[selected="true"] weigh the same, so a
// selected chip under the mouse stays red only because its rule stands later. The rules under
// QWidget#WatchlistHeader do not depend on their place: with two object names they outweigh the
// plain ClearAllBtn and HeaderBtn rules wherever those stand.
constexpr Rule RULES[] = {
    // Base, window and tray menu. QMenu needs its own background: the
    // generic QWidget rule would leave it transparent.
    {"QWidget", R"(font-family: "Segoe UI", "Inter", sans-serif; background: transparent)", "color: #EAEAEA",
     "color: #1A2A3A"},
    {"QWidget#PopupWindow", "border-radius: 12px", "background: #1A1A2E", "background: #F0F4F8"},
    {"QMenu", "padding: 4px", "background-color: #1A1A2E; color: #EAEAEA; border: 1px solid #2A2A4A",
     "background-color: #FFFFFF; color: #1A2A3A; border: 1px solid #C0CDD8"},
    {"QMenu::item", "background: transparent; padding: 6px 24px; border-radius: 4px", "", ""},
    {"QMenu::item:selected", "background: #E94560; color: #FFFFFF", "", ""},
    {"QMenu::separator", "height: 1px; margin: 4px 8px", "background: #2A2A4A", "background: #C0CDD8"},

    // Header: rounded at the top only. Qt reads "border-radius" with two
    // values as the width and height of every corner's radius, so the four
    // corners are given one by one.
    {"QWidget#Header",
     "border-top-left-radius: 12px; border-top-right-radius: 12px; border-bottom-right-radius: 0; "
     "border-bottom-left-radius: 0",
     "background: #0D1B2A", "background: #DDE6F0"},
    {"QLabel#TitleLabel", "font-size: 14px; font-weight: 600", "color: #EAEAEA", "color: #1A2A3A"},
    {"QPushButton#HeaderBtn",
     "background: transparent; border: none; font-size: 13px; padding: 2px 5px; border-radius: 4px; "
     "min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px",
     "color: #8892A4", "color: #5A6A7A"},
    {"QPushButton#HeaderBtn:hover", "", "background: rgba(255, 255, 255, 0.12); color: #EAEAEA",
     "background: rgba(0, 0, 0, 0.10); color: #1A2A3A"},
    {"QPushButton#HeaderBtnClose",
     "background: transparent; border: none; font-size: 15px; padding: 2px 5px; border-radius: 4px; "
     "min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px",
     "color: #8892A4", "color: #8A9AAA"},
    {"QPushButton#HeaderBtnClose:hover", "color: #E94560", "background: rgba(233, 69, 96, 0.20)",
     "background: rgba(233, 69, 96, 0.15)"},
    // The light theme gives the today button only the generic rule's colour
    // and transparent background; a push button shows a sheet's background
    // only without the platform's bevel, so that one rule says "border: none".
    {"QPushButton#TodayBtn", "",
     "background: transparent; border: none; color: #8892A4; font-size: 11px; padding: 2px 6px; border-radius: 4px",
     "border: none"},
    {"QPushButton#TodayBtn:hover", "", "background: rgba(255, 255, 255, 0.10); color: #EAEAEA", nullptr},
    {R"(QPushButton#TodayBtn[is_today="true"])", "", "color: #4A5568", nullptr},

    // Filter bars and date bar.
    {"QWidget#TournamentBar, QWidget#CourtBar, QWidget#TabBar, QWidget#DateNav, QWidget#WatchlistSearchBar", "",
     "background: #0D1B2A; border-bottom: 1px solid #2A2A4A", "background: #DDE6F0; border-bottom: 1px solid #C0CDD8"},
    // The strips of chips scroll inside their bar and show the bar's colour:
    // the window colour of the QScrollArea rule is for the list and panels.
    {"QScrollArea#TournamentScrollArea, QScrollArea#CourtScrollArea, QScrollArea#DateScrollArea",
     "background: transparent", "", ""},
    {"QPushButton#TournamentChip", "border-radius: 12px; font-size: 11px; font-weight: 500; padding: 3px 12px",
     "background: #1A2A3A; border: 1px solid #2A3A4A; color: #8892A4",
     "background: #C8D6E4; border: 1px solid #B0C0D0; color: #3A4A5A"},
    {"QPushButton#CourtChip", "border-radius: 10px; font-size: 10px; font-weight: 500; padding: 2px 10px",
     "background: #1A2A3A; border: 1px solid #2A3A4A; color: #8892A4",
     "background: #C8D6E4; border: 1px solid #B0C0D0; color: #3A4A5A"},
    {"QPushButton#TournamentChip:hover, QPushButton#CourtChip:hover", "", "background: #2A3A4A; color: #C8D0DC",
     "background: #B0C4D8; border: 1px solid #90A8C0; color: #1A2A3A"},
    {R"(QPushButton#TournamentChip[active="true"])",
     "background: #E94560; border: 1px solid #E94560; color: #FFFFFF; font-weight: 600", "", ""},
    {R"(QPushButton#CourtChip[active="true"])", "border: 1px solid #4A90E2; color: #FFFFFF; font-weight: 600",
     "background: #2D5F8A", "background: #4A90E2"},
    {"QPushButton#Tab",
     "background: transparent; border: none; border-bottom: 2px solid transparent; font-size: 11px; "
     "font-weight: 500; padding: 8px 14px; border-radius: 0",
     "color: #8892A4", "color: #5A6A7A"},
    {"QPushButton#Tab:hover", "", "color: #C8D0DC", "color: #1A2A3A"},
    {R"(QPushButton#Tab[active="true"])", "border-bottom: 2px solid #E94560", "color: #EAEAEA", "color: #1A2A3A"},
    {"QPushButton#DateChip",
     "background: transparent; border: none; border-radius: 4px; font-size: 10px; padding: 4px 8px; min-width: 50px",
     "color: #8892A4", "color: #5A6A7A"},
    {"QPushButton#DateChip:hover", "", "background: #1A2A3A; color: #C8D0DC", "background: #C8D6E4; color: #1A2A3A"},
    {R"(QPushButton#DateChip[selected="true"])", "background: #E94560; color: #FFFFFF; font-weight: 600", "", ""},
    {"QPushButton#NavArrow", "background: transparent; border: none; font-size: 14px; padding: 2px 6px; border-radius: 4px",
     "color: #8892A4", "color: #5A6A7A"},
    {"QPushButton#NavArrow:hover", "", "background: #1A2A3A; color: #EAEAEA", "background: #C8D6E4; color: #1A2A3A"},

    // Scrolling, match list and status texts.
    {"QScrollArea, QScrollArea#WatchlistScroll", "border: none", "background: #1A1A2E", "background: #F0F4F8"},
    {"QScrollBar:vertical", "width: 6px; border-radius: 3px; margin: 0", "background: #1A1A2E", "background: #F0F4F8"},
    {"QScrollBar::handle:vertical", "border-radius: 3px; min-height: 20px", "background: #2A2A4A",
     "background: #C0CDD8"},
    {"QScrollBar::handle:vertical:hover", "", "background: #3A3A5A", "background: #9AAAB8"},
    {"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", "height: 0", "", ""},
    // The track above and below the handle is the bar's own (the Windows
    // styles would dot it).
    {"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical", "background: none", "", ""},
    {"QLabel#TournamentGroupHeader",
     "font-size: 11px; font-weight: 600; padding: 6px 12px 4px 12px; background: transparent", "color: #8892A4",
     "color: #5A6A7A"},
    {"QLabel#ErrorLabel", "font-size: 9px; color: #E94560; background: transparent", "", ""},
    {"QLabel#Spinner", "font-size: 10px; background: transparent", "color: #8892A4", "color: #5A6A7A"},
    {"QLabel#EmptyState", "font-size: 12px; background: transparent", "color: #8892A4", "color: #5A6A7A"},

    // Match card.
    {"QFrame#MatchCard", "border-radius: 8px; margin: 2px 8px", "background: #16213E; border: 1px solid #2A2A4A",
     "background: #FFFFFF; border: 1px solid #C0CDD8"},
    {"QFrame#MatchCard:hover", "", "background: #1A2A50; border: 1px solid #3A3A5A",
     "background: #EEF4FF; border: 1px solid #A0B0C4"},
    {R"(QFrame#MatchCard[live="true"])", "border: 1px solid rgba(233, 69, 96, 0.4)",
     "background: rgba(233, 69, 96, 0.07)", "background: rgba(233, 69, 96, 0.05)"},
    {"QLabel#CardHeader", "font-size: 10px; background: transparent", "color: #8892A4", "color: #5A6A7A"},
    {"QLabel#LiveBadge", "font-size: 9px; font-weight: 600; color: #E94560; background: transparent", "", ""},
    {"QLabel#FinishedBadge", "font-size: 9px; background: transparent", "color: #4CAF50", "color: #2E7D32"},
    {"QLabel#ScheduledBadge", "font-size: 9px; background: transparent", "color: #90CAF9", "color: #1565C0"},
    {"QLabel#PlayerName", "font-size: 11px; background: transparent", "color: #EAEAEA", "color: #1A2A3A"},
    {R"(QLabel#PlayerName[winner="true"], QLabel#SetScore[winner="true"])", "font-weight: 700", "", ""},
    {R"(QLabel#PlayerName[loser="true"], QLabel#SetScore[loser="true"])", "", "color: #8892A4", "color: #8A9AAA"},
    {"QLabel#SeedLabel", "font-size: 9px; background: transparent", "color: #8892A4", "color: #8A9AAA"},
    {"QLabel#SetScore", "font-size: 11px; background: transparent; min-width: 18px; qproperty-alignment: AlignCenter",
     "color: #EAEAEA", "color: #1A2A3A"},
    {"QLabel#CurrentSetBox", "font-size: 11px; font-weight: 700; border-radius: 4px; qproperty-alignment: AlignCenter",
     "color: #EAEAEA; background: #2A3A5A", "color: #1A2A3A; background: #C8D8E8"},
    {R"(QLabel#CurrentSetBox[serving="true"])", "background: #E94560; color: #FFFFFF", "", ""},
    {"QLabel#GamePointBox", "font-size: 11px; font-weight: 700; border-radius: 4px; qproperty-alignment: AlignCenter",
     "color: #EAEAEA; background: #1E3A5A; border: 1px solid #3A5A7A",
     "color: #1A2A3A; background: #D0E4F8; border: 1px solid #90B0D0"},
    {R"(QLabel#GamePointBox[serving="true"])", "border: 1px solid #4CAF50", "background: #2A5A3A; color: #7EE89A",
     "background: #C8F0D8; color: #1A5A2A"},
    {"QPushButton#FavoriteBtn",
     "background: transparent; border: none; font-size: 13px; padding: 0 2px; min-width: 18px; max-width: 18px",
     "color: #4A5568", "color: #A0B0C0"},
    {"QPushButton#FavoriteBtn:hover", "", "color: #F5C542", "color: #E09000"},
    // A favourite's star in the star's lit colour.
    {R"(QPushButton#FavoriteBtn[favourite="true"])", "", "color: #F5C542", "color: #E09000"},

    // Live ticker.
    {"QWidget#LiveTicker", "", "background: #0D1B2A; border-top: 1px solid #1E2E42",
     "background: #DDE6F0; border-top: 1px solid #C8D5E4"},
    {"QPushButton#TickerNavBtn", "background: transparent; border: none; font-size: 18px; font-weight: 700; padding: 0",
     "color: #4A5568", "color: #9AAAB8"},
    {"QPushButton#TickerNavBtn:hover", "", "color: #C8D0DC", "color: #1A2A3A"},
    {"QLabel#TickerTournament", "font-size: 9px; font-weight: 600; background: transparent; letter-spacing: 0.5px",
     "color: #4A5A6A", "color: #8A9AAA"},
    {"QLabel#TickerName", "font-size: 11px; font-weight: 600; background: transparent", "color: #C8D0DC",
     "color: #1A2A3A"},
    {"QLabel#TickerScore, QLabel#TickerCur", "font-size: 11px; background: transparent", "color: #C8D0DC",
     "color: #2A3A4A"},
    {"QLabel#TickerSep", "font-size: 13px; background: transparent; padding: 0 2px", "color: #2A3A4A",
     "color: #9AAAB8"},

    // Notification banner.
    {"QWidget#NotificationBanner", "", "background: #1E3A5A; border-bottom: 1px solid #2A5A7A",
     "background: #D0E8F8; border-bottom: 1px solid #90C0E0"},
    {"QLabel#BannerIcon", "font-size: 14px; background: transparent", "", ""},
    {"QLabel#BannerText", "font-size: 11px; background: transparent", "color: #C8E0F4", "color: #1A3A5A"},

    // Side panels: the shared header and the watchlist.
    {"QWidget#WatchlistPanel, QWidget#HistoryPanel, QWidget#SettingsPanel", "", "background: #1A1A2E",
     "background: #F0F4F8"},
    {"QWidget#WatchlistHeader", "", "background: #020912; border-bottom: 1px solid #0A1828",
     "background: #2E4258; border-bottom: 1px solid #1E3048"},
    {"QLabel#WatchlistTitle", "font-size: 13px; font-weight: 600", "color: #EAEAEA", "color: #E0ECF4"},
    {"QWidget#WatchlistHeader QLabel#WatchlistTitle", "", nullptr, "color: #E0ECF4"},
    {"QWidget#WatchlistHeader QPushButton#HeaderBtn", "", nullptr, "color: #7A9AB5"},
    {"QWidget#WatchlistHeader QPushButton#HeaderBtn:hover", "background: rgba(233, 69, 96, 0.25); color: #E94560", "",
     ""},
    {"QWidget#WatchlistHeader QPushButton#ClearAllBtn", "", nullptr, "color: #7A9AB5; border-color: #4A6478"},
    {"QWidget#WatchlistHeader QPushButton#ClearAllBtn:hover", "", nullptr,
     "background: rgba(233, 69, 96, 0.20); border-color: #E94560; color: #E94560"},
    {"QLineEdit#WatchlistSearch", "border-radius: 6px; font-size: 11px; padding: 5px 10px",
     "background: #1A2A3A; border: 1px solid #2A3A4A; color: #EAEAEA",
     "background: #FFFFFF; border: 1px solid #C0CDD8; color: #1A2A3A"},
    {"QLineEdit#WatchlistSearch:focus", "border: 1px solid #E94560", "", ""},
    {"QLabel#WatchlistSection", "font-size: 10px; font-weight: 600; padding: 8px 14px 4px 14px; background: transparent",
     "color: #8892A4", "color: #5A6A7A"},
    {"QWidget#WatchlistRow, QWidget#HistoryRow, QWidget#SettingsContent, QWidget#SettingsRow",
     "background: transparent", "", ""},
    {"QWidget#WatchlistRow:hover, QWidget#HistoryRow:hover", "", "background: #1A2A3A", "background: #E4EEF8"},
    {"QLabel#WatchlistPlayerName", "font-size: 11px; background: transparent", "color: #EAEAEA", "color: #1A2A3A"},
    {"QPushButton#WatchlistStarBtn",
     "background: transparent; border: none; font-size: 15px; padding: 0 4px; min-width: 24px; max-width: 24px",
     "color: #4A5568", "color: #A0B0C0"},
    {"QPushButton#WatchlistStarBtn:hover", "", "color: #F5C542", "color: #E09000"},

    // Notification history panel.
    {R"(QWidget#HistoryRow[unread="true"])", "border-left: 3px solid #E94560", "", ""},
    {"QLabel#HistoryIcon", "font-size: 13px; background: transparent", "color: #8892A4", "color: #5A6A7A"},
    {"QLabel#HistoryTitle", "font-size: 11px; background: transparent", "color: #EAEAEA", "color: #1A2A3A"},
    {"QLabel#HistoryDetail", "font-size: 10px; background: transparent", "color: #8892A4", "color: #5A6A7A"},
    {"QLabel#HistoryTime", "font-size: 9px; background: transparent", "color: #4A5568", "color: #9AAAB8"},
    {"QPushButton#HistoryDeleteBtn", "background: transparent; border: none; font-size: 14px; border-radius: 4px",
     "color: #4A5568", "color: #9AAAB8"},
    {"QPushButton#HistoryDeleteBtn:hover", "color: #E94560", "background: rgba(233, 69, 96, 0.20)",
     "background: rgba(233, 69, 96, 0.15)"},
    {"QPushButton#ClearAllBtn", "background: transparent; font-size: 10px; padding: 2px 8px; border-radius: 4px",
     "border: 1px solid #2A3A4A; color: #8892A4", "border: 1px solid #C0CDD8; color: #5A6A7A"},
    {"QPushButton#ClearAllBtn:hover", "border-color: #E94560; color: #E94560", "background: rgba(233, 69, 96, 0.15)",
     "background: rgba(233, 69, 96, 0.10)"},

    // Settings panel.
    {"QLabel#SettingsSection", "font-size: 10px; font-weight: 600; padding: 6px 0 6px 0; background: transparent",
     "color: #8892A4", "color: #5A6A7A"},
    {"QLabel#SettingsLabel", "font-size: 12px; font-weight: 600; background: transparent", "color: #EAEAEA",
     "color: #1A2A3A"},
    {"QLabel#SettingsDesc", "font-size: 10px; background: transparent", "color: #8892A4", "color: #5A6A7A"},
    {"QCheckBox#SettingsCheckbox", "", "spacing: 6px", nullptr},
    {"QCheckBox#SettingsCheckbox::indicator", "width: 32px; height: 18px; border-radius: 9px",
     "background: #2A3A4A; border: 1px solid #3A4A5A", "background: #C0CDD8; border: 1px solid #A0B0C0"},
    {"QCheckBox#SettingsCheckbox::indicator:checked", "background: #E94560; border: 1px solid #E94560", "", ""},
    {"QPushButton#SegmentBtn", "border-radius: 6px; font-size: 11px; padding: 5px 10px",
     "background: #2A3A4A; border: 1px solid #3A4A5A; color: #8892A4",
     "background: #C0CDD8; border: 1px solid #A0B0C0; color: #5A6A7A"},
    {R"(QPushButton#SegmentBtn[active="true"])", "background: #E94560; border: 1px solid #E94560", "color: #EAEAEA",
     "color: #FFFFFF"},
};

// Selects the column of a Rule. Theme names other than "light" are treated as dark before they get
// this far.
enum class Theme { Dark, Light };

// Each declaration of a rule's text on a line of its own, indented.
void append_declarations(QString &sheet, const char *text)
{
    // A string_view must not be made from a null pointer, so null is read as no declarations.
    std::string_view declarations = text ? text : "";
    constexpr std::string_view SPACES = " \t\n\r\f\v";
    while (!declarations.empty()) {
        // Cuts at each semicolon without regard to quotes, so a value in the table must not
        // contain one.
        const std::size_t end = declarations.find(';');
        // Without a semicolon, end is npos and substr() takes all that is left, so the last
        // declaration needs no closing semicolon.
        std::string_view declaration = declarations.substr(0, end);
        // The npos case is handled apart because npos + 1 wraps to 0: nothing would be removed and
        // the loop would never end.
        declarations.remove_prefix(end == std::string_view::npos ? declarations.size() : end + 1);
        const std::size_t first = declaration.find_first_not_of(SPACES);
        // A blank piece, as a doubled or trailing semicolon leaves, writes no line.
        if (first == std::string_view::npos)
            continue;
        // Both ends are inclusive, hence the + 1. In "height: 1px; margin: 4px 8px" the second
        // piece starts with a blank, so first is 1 and the text is taken from the "m" to the final
        // "x".
        declaration = declaration.substr(first, declaration.find_last_not_of(SPACES) - first + 1);
        sheet += QStringLiteral("    ");
        sheet += QString::fromUtf8(declaration.data(), static_cast<qsizetype>(declaration.size()));
        // Puts back the semicolon that the split took away, so the theme's own declarations can
        // follow the shared ones directly.
        sheet += QStringLiteral(";\n");
    }
}

// Built once, before main: one string grown in place.
QString build_sheet(Theme theme)
{
    QString sheet;
    // Counted in UTF-16 units, so this is 32 KiB; it spares the repeated reallocations of a string
    // that grows by small pieces.
    sheet.reserve(16 * 1024);
    for (const Rule &rule : RULES) {
        const char *own = theme == Theme::Dark ? rule.dark : rule.light;
        // Tested before the selector is written, so that a rule absent from this theme leaves no
        // empty block behind.
        if (own == nullptr)
            continue;
        sheet += QString::fromUtf8(rule.selector);
        sheet += QStringLiteral(" {\n");
        // Shared declarations go first: within one block the later declaration of a property wins,
        // so a theme's own text can override the shared one. rule_background() reads them in the
        // same order and must go on doing so.
        append_declarations(sheet, rule.both);
        append_declarations(sheet, own);
        sheet += QStringLiteral("}\n");
    }
    // Gives back the unused part of the reservation, since both sheets live until the program
    // ends.
    sheet.squeeze();
    return sheet;
}

// Holds "dark" or "light" and nothing else, because apply_theme() maps other names to "dark"
// before storing. It says "dark" even before a sheet has been applied.
QString CURRENT_THEME = QStringLiteral("dark");

// Compares selector texts literally and does none of the matching of a style engine:
// "QPushButton#ClearAllBtn" finds its plain rule, not the one under QWidget#WatchlistHeader. The
// first rule that names the selector is returned, or null if none does. The pointer leads into the
// constant table and stays valid for the whole run.
const Rule *find_rule(const QString &selector)
{
    for (const Rule &rule : RULES) {
        // A selector asked for must be one part of such a list, never the list itself: after the
        // split no part holds a comma.
        const QStringList selectors = QString::fromUtf8(rule.selector).split(QLatin1Char(','));
        for (const QString &one : selectors) {
            // The parts after a comma begin with a blank, which would otherwise spoil the
            // comparison.
            if (one.trimmed() == selector)
                return &rule;
        }
    }
    return nullptr;
}

// A colour as the sheets write it: #RRGGBB, rgba(r, g, b, a) with a from 0
// to 1, or transparent. The alpha is cut to a whole step of 255 the way
// Qt's style sheet parser cuts it (0.07 is 17, not 18).
std::optional<QColor> sheet_color(const QString &value)
{
    // A valid colour with alpha 0, unlike the empty result for a text that cannot be read. Painted
    // over others it changes nothing.
    if (value == QLatin1String("transparent"))
        return QColor(Qt::transparent);
    if (value.startsWith(QLatin1String("rgba(")) && value.endsWith(QLatin1Char(')'))) {
        // Skips the five characters of "rgba(" and leaves off the closing bracket, six in all.
        // "rgba(233, 69, 96, 0.07)" has 23 characters, so 17 remain: "233, 69, 96, 0.07".
        const QStringList parts = value.mid(5, value.size() - 6).split(QLatin1Char(','));
        if (parts.size() != 4)
            return std::nullopt;
        int rgb[3] = {};
        for (int i = 0; i < 3; ++i) {
            const QString part = parts.at(i).trimmed();
            // Accepts digits only, because toInt() by itself would let a sign through, as in "+5"
            // or "-1".
            bool ok = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
            // toInt() writes ok again, so a number too large for an int is refused by the test
            // below as well.
            rgb[i] = ok ? part.toInt(&ok) : 0;
            if (!ok)
                return std::nullopt;
        }
        const QString alpha_text = parts.at(3).trimmed();
        bool ok = !alpha_text.isEmpty() && std::all_of(alpha_text.begin(), alpha_text.end(), [](QChar c) {
            return c.isDigit() || c == QLatin1Char('.');
        });
        const double alpha = ok ? alpha_text.toDouble(&ok) : 0.0;
        if (!ok)
            return std::nullopt;
        // The cast drops the fraction and must not become rounding, or the colour would differ by
        // a step from the one Qt paints: 0.05 * 255 is 12.75 and gives 12.
        return QColor(rgb[0], rgb[1], rgb[2], static_cast<int>(alpha * 255.));
    }
    // Takes #RRGGBB and also colour names. Words that are no colour, such as the "none" of the
    // scroll bar's track, end up invalid and give an empty result.
    const QColor color = QColor::fromString(value);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

// The background that the rule sets in the theme: the last background
// declaration, the theme's own after those of both themes.
std::optional<QColor> rule_background(const Rule &rule, Theme theme)
{
    const char *own = theme == Theme::Dark ? rule.dark : rule.light;
    // The rule is not in this theme's sheet, so its shared declarations do not count either.
    if (own == nullptr)
        return std::nullopt;
    std::optional<QColor> found;
    // Each background found replaces the one before, even when its value cannot be read as a
    // colour, so a final "none" leaves no background. For QMenu in the dark theme the shared part
    // has only padding, and the result is #1A1A2E from the theme's own column.
    for (const char *declarations : {rule.both, own}) {
        const QStringList parts = QString::fromUtf8(declarations).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            // Only the first colon separates name and value. Without one, indexOf() gives -1 and
            // left() returns the whole piece, so the test for colon > 0 is what rejects it.
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            const QString name = part.left(colon).trimmed();
            // The name must match in full; a longer property name that merely begins with
            // "background-" is passed over.
            if (colon > 0 && (name == QLatin1String("background") || name == QLatin1String("background-color")))
                found = sheet_color(part.mid(colon + 1).trimmed());
        }
    }
    return found;
}

// The theme whose sheet is really in force, or nothing when there is no QApplication or its sheet
// is neither of the two.
std::optional<Theme> application_theme()
{
    // The cast gives null both when no application object exists and when it is one without
    // widgets, which has no style sheet.
    const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return std::nullopt;
    // Compares the complete text, so adding even one rule to the application's sheet at run time
    // would make the theme unknown here and leave sheet_backdrop() without an answer.
    const QString sheet = app->styleSheet();
    if (sheet == LIGHT_STYLESHEET)
        return Theme::Light;
    if (sheet == APP_STYLESHEET)
        return Theme::Dark;
    return std::nullopt;
}

} // namespace

// RULES is a compile-time constant and so is ready before this runs. Globals of other translation
// units have no fixed order relative to these two, so their initialisers must not read the sheets.
const QString APP_STYLESHEET = build_sheet(Theme::Dark);
const QString LIGHT_STYLESHEET = build_sheet(Theme::Light);

// The comparison is exact, so "Light" or an empty name gives the dark sheet. The reference is to a
// global and stays valid while the program runs.
const QString &stylesheet_for_theme(const QString &theme)
{
    return theme == QLatin1String("light") ? LIGHT_STYLESHEET : APP_STYLESHEET;
}

// Uses the same test for the name as stylesheet_for_theme(), so the stored name and the sheet
// agree for unknown names too.
void apply_theme(QApplication &app, const QString &theme)
{
    // Stored before the sheet is set: setStyleSheet() restyles existing widgets during the call,
    // and code that reacts to this by asking get_theme() must already read the new name.
    CURRENT_THEME = theme == QLatin1String("light") ? QStringLiteral("light") : QStringLiteral("dark");
    app.setStyleSheet(stylesheet_for_theme(theme));
}

QString get_theme()
{
    return CURRENT_THEME;
}

// Needed after a change to a property that selectors test, such as active, live or serving: Qt
// does not look at the rules again just because a property changed. Set the property first, then
// call this. The widget must not be null.
void repolish(QWidget *widget)
{
    // unpolish() lets go of the styling worked out for the old property values and polish() works
    // it out for the new ones, so the order matters.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Escapes markup, so a "<" in a name is shown as a character, and makes the text rich text, which
// Qt wraps in a tooltip where a plain text would stay on one long line.
QString plain_tooltip(const QString &text)
{
    // Empty text is kept empty because the conversion would wrap it in paragraph tags, and Qt
    // shows no tooltip only for an empty string.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// Stacks the backgrounds of the selectors in the order given, so the outermost widget comes first
// and the innermost last. The result is an invalid QColor when the theme is unknown or the stack
// is not opaque; callers have to check for that. The stored answers have no lock, so calls belong
// on one thread.
QColor sheet_backdrop(const QStringList &selectors)
{
    const std::optional<Theme> theme = application_theme();
    if (!theme)
        return {};
    // The sheets never change: one answer per theme and list of selectors,
    // asked again by every new card's figures.
    static QHash<QString, QColor> answers[2];
    // The two themes are kept apart, so a switch needs no clearing and a switch back finds its old
    // answers.
    QHash<QString, QColor> &known = answers[*theme == Theme::Dark ? 0 : 1];
    // A line break occurs in no selector of the table, whereas commas and blanks do. Order is part
    // of the key, as it should be: the same layers stacked differently can give another colour.
    const QString key = selectors.join(QLatin1Char('\n'));
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // Blended by the raster engine as the widgets' own painting blends
    // them, so the colour is the very pixel they leave.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Starting from full transparency also lets the alpha
    // test at the end tell whether some layer covered the pixel.
    pixel.fill(Qt::transparent);
    {
        // The inner block ends the painter, and with it the painting, before the pixel is read.
        QPainter painter(&pixel);
        for (const QString &selector : selectors) {
            const Rule *rule = find_rule(selector);
            // A selector that the table does not have adds no layer and does not stop the others.
            if (!rule)
                continue;
            // The default mode draws source over destination. With #16213E below and the live
            // card's rgba(233, 69, 96, 0.07) above, alpha is 17, so about 17/255 of the red joins
            // 238/255 of the blue, giving roughly (36, 35, 64).
            if (const std::optional<QColor> background = rule_background(*rule, *theme))
                painter.fillRect(QRect(0, 0, 1, 1), *background);
        }
    }
    QColor color = pixel.pixelColor(0, 0);
    // With alpha below 255 the final colour would depend on what lies underneath, which is not
    // known here. The live card's tint alone has alpha 17 and gives an invalid colour; an opaque
    // layer such as QWidget#PopupWindow has to be in the list.
    if (color.alpha() != 255)
        color = QColor();
    // Invalid answers are stored as well, so a list that cannot be resolved is not painted again
    // at each call.
    known.insert(key, color);
    return color;
}
