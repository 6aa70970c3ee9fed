#pragma once

#include "api/models.h"
#include "ui/match_list.h"
#include "ui/tournament_windows.h"

#include <QObject>
#include <QString>

#include <optional>

class CourtBar;
class DateNavBar;
class MatchController;
class TournamentBar;

class QPushButton;

// What the popup's match list is filtered by, and the bars that choose it:
// the category chosen on the tabs, the tournament on the tournament bar and
// the court on the court bar (only ever with a tournament chosen). It keeps
// the bars in step with the day's matches, the date bar within the days on
// which the chosen tournament (or any known one) is played, and the today
// button's text. The window creates the bars and passes their choices on;
// rebuilding the list is the window's.
class ListFilters final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListFilters)

public:
    struct Bars {
        TournamentBar &tournaments;
        CourtBar &courts;
        DateNavBar &dates;
        QPushButton &today;
    };

    ListFilters(MatchController &controller, const Bars &bars, QObject *parent = nullptr);

    MatchFilters current() const { return {_active_tournament, _active_category, _active_court}; }

    void set_category(std::optional<MatchCategory> category);
    void set_court(const std::optional<QString> &court);
    // Drops the court filter and limits the date bar to the tournament's
    // days. True when that moved the selected date: the list is cleared and
    // the new day's data rebuilds it. Otherwise the court bar now offers the
    // tournament's courts.
    bool choose_tournament(const std::optional<QString> &tournament, const MatchList &matches, bool collapsed);

    // A new list from the controller: the today button, the tournament
    // windows learnt from it, the date bar's range and the bars. True when
    // a bar dropped its selection, and so the filter, while the date
    // stayed: the list should follow the bar, which shows "all". (When the
    // date has just moved, the new day's data rebuilds the list anyway.)
    bool take_in(const MatchList &matches, bool collapsed);
    // The tournament and court bars rebuilt from the matches. The collapsed
    // window shows neither, so it keeps the tournament bar hidden and the
    // court bar empty. True when a bar dropped the filter's selection, which
    // is then dropped too.
    bool update_bars(const MatchList &matches, bool collapsed);

    // Selects today in the date bar, unless it is already the day shown.
    void go_to_today();

signals:
    // The court bar was rebuilt.
    void court_bar_updated();

private:
    void _update_today_btn();
    bool _update_tournament_bar(const MatchList &matches, bool collapsed);
    bool _update_court_bar(const MatchList &matches, bool collapsed);
    // The date bar's range for the tournament (all of them when none); true
    // when the selected date lay outside it and was moved in.
    bool _apply_date_range_for_tournament(const std::optional<QString> &tournament);

    MatchController &m_controller;
    Bars m_bars;
    std::optional<MatchCategory> _active_category;
    std::optional<QString> _active_tournament;
    std::optional<QString> _active_court;
    TournamentWindows _tournament_date_ranges;
};
