/*
 * Keeps the match list's filters and reconciles them with the bars. Setters only store a choice;
 * choose_tournament and take_in also refit the date bar's range and rebuild the court bar. After a
 * rebuild, a tournament or court filter stays only while its bar still reports it as active. The
 * bool results tell the caller that a filter was dropped or the date moved, since the list itself
 * is not rebuilt here.
 */
#include "ui/list_filters.h"

#include "core/controller.h"
#include "ui/court_bar.h"
#include "ui/date_nav.h"
#include "ui/styles.h"
#include "ui/tournament_bar.h"

#include <QPushButton>

ListFilters::ListFilters(MatchController &controller, const Bars &bars, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_bars(bars)
{
}

void ListFilters::set_category(std::optional<MatchCategory> category)
{
    _active_category = category;
}

void ListFilters::set_court(const std::optional<QString> &court)
{
    _active_court = court;
}

bool ListFilters::choose_tournament(const std::optional<QString> &tournament, const MatchList &matches,
                                    bool collapsed)
{
    _active_tournament = tournament;
    _active_court.reset();
    m_bars.courts.reset();
    // Once the date has moved, matches belongs to the day being left, so the court bar is not
    // filled from it.
    if (_apply_date_range_for_tournament(tournament))
        return true;
    _update_court_bar(matches, collapsed);
    return false;
}

bool ListFilters::take_in(const MatchList &matches, bool collapsed)
{
    _update_today_btn();
    // Ingested before the range is worked out, so that the range takes in these matches too.
    _tournament_date_ranges.ingest(matches);
    // Read before the two calls below, as either can move the date: the range directly, the bars
    // by dropping the tournament.
    const QDate shown_day = m_controller.selected_date();
    _apply_date_range_for_tournament(_active_tournament);
    const bool dropped = update_bars(matches, collapsed);
    return dropped && m_controller.selected_date() == shown_day;
}

bool ListFilters::update_bars(const MatchList &matches, bool collapsed)
{
    // Both results are taken before they are combined, as a short-circuiting || would skip the
    // court bar. The tournament goes first because the courts depend on it.
    const bool tournament_dropped = _update_tournament_bar(matches, collapsed);
    const bool court_dropped = _update_court_bar(matches, collapsed);
    return tournament_dropped || court_dropped;
}

void ListFilters::go_to_today()
{
    const QDate today = m_controller.today();
    if (m_controller.selected_date() != today)
        m_bars.dates.set_selected(today);
}

void ListFilters::_update_today_btn()
{
    const bool is_today = m_controller.selected_date() == m_controller.today();
    m_bars.today.setText(is_today ? QStringLiteral("Hoje") : QStringLiteral("Voltar para Hoje"));
    m_bars.today.setProperty("is_today", is_today);
    // Qt does not restyle a widget when a dynamic property changes, so is_today needs this to
    // show.
    repolish(&m_bars.today);
}

bool ListFilters::_update_tournament_bar(const MatchList &matches, bool collapsed)
{
    m_bars.tournaments.update_tournaments(tournament_names(matches));
    if (collapsed)
        m_bars.tournaments.hide();
    if (!_active_tournament || m_bars.tournaments.active() == _active_tournament)
        return false;
    // The bar shows "Todos" now: so does the list.
    _active_tournament.reset();
    _active_court.reset();
    m_bars.courts.reset();
    // Its result can be ignored: take_in sees a moved date by comparing days.
    _apply_date_range_for_tournament(std::nullopt);
    return true;
}

bool ListFilters::_update_court_bar(const MatchList &matches, bool collapsed)
{
    // Court names repeat across tournaments: courts are offered only for
    // one chosen tournament.
    QStringList courts;
    if (!collapsed && _active_tournament) {
        for (const Match &match : matches) {
            if (match.tournament.name != *_active_tournament || !match.court || match.court->isEmpty())
                continue;
            // Each court is listed once, in the order of its first match.
            if (!courts.contains(*match.court))
                courts.append(*match.court);
        }
    }
    m_bars.courts.update_courts(courts);
    emit court_bar_updated();
    if (!_active_court || m_bars.courts.active() == _active_court)
        return false;
    _active_court.reset();
    return true;
}

bool ListFilters::_apply_date_range_for_tournament(const std::optional<QString> &tournament)
{
    const QDate today = m_controller.today();
    const auto [start, end] = _tournament_date_ranges.range_for(tournament, today);
    m_bars.dates.set_range(start, end);

    const QDate selected = m_controller.selected_date();
    // Both ends count as inside. With a range of 10 to 16 and day 20 selected, the date goes to
    // today if today is 12, but to 10 if today is 20.
    if (selected >= start && selected <= end)
        return false;
    // Selecting emits the date bar's date_selected: the window clears the
    // list, the controller fetches the day.
    m_bars.dates.set_selected(today >= start && today <= end ? today : start);
    return true;
}
