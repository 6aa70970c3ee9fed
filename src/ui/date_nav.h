#pragma once

#include <QDate>
#include <QMap>
#include <QWidget>

#include <optional>
#include <utility>

class QPushButton;
class QScrollArea;

// The most day chips the bar builds at once; the longest real tournament
// (a Grand Slam with its qualifying) spans about three weeks.
constexpr int MAX_DATE_CHIPS = 31;

// The first and last day that get a chip for the range start..end: the whole
// range while it has at most MAX_DATE_CHIPS days. Of a longer range,
// MAX_DATE_CHIPS days centred on today when today lies in it, else its first
// days; when those leave out the selected day (a day of the range), the days
// centred on the selected day instead. Near an end of the range the days
// keep their number and stay inside it.
std::pair<QDate, QDate> date_chip_days(const QDate &start, const QDate &end, const QDate &today,
                                       const QDate &selected);

// The row of day chips: the user picks the day whose matches are shown.
// The chip of the selected day carries the dynamic property `selected`.
class DateNavBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateNavBar)

public:
    // Chips from today - 7 through today + 14; the selected date is kept
    // even when it lies outside that range.
    explicit DateNavBar(const QDate &selected, QWidget *parent = nullptr);

    // The navigable days, start and end included. The same range again does
    // nothing; otherwise the selection is clamped into it (without a
    // signal) and the chips are rebuilt and the selected one centred. A
    // range longer than MAX_DATE_CHIPS days gets chips for some of its days
    // only (date_chip_days), always including the selected one.
    void set_range(const QDate &start, const QDate &end);
    // Selects as a click on the date's chip would, signal included. A day of
    // the range that has no chip (a long range) gets the chips around it first.
    // A chip that is not wholly in view is centred.
    void set_selected(const QDate &date);
    // Selects as set_selected does, without the signal: for a day that the
    // controller has chosen itself.
    void show_selected(const QDate &date);

    QDate selected_date() const { return m_selected; }
    std::optional<QDate> range_start() const { return m_start; }
    std::optional<QDate> range_end() const { return m_end; }

    // "Seg\n2 Jun": weekday, then day of the month and month.
    static QString chip_text(const QDate &date);

signals:
    // On every pick, also of the day already selected.
    void date_selected(const QDate &date);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Chips for the days of start..end that date_chip_days picks.
    void _populate_chips(const QDate &start, const QDate &end);
    void _on_click(const QDate &date);
    void _select(const QDate &date);
    // A selected chip that the view cuts or hides is centred; one wholly
    // in view stays where it is.
    void _bring_into_view(const QPushButton *chip);
    void _scroll_to_selected();
    void _scroll(int direction);

    QDate m_selected;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QMap<QDate, QPushButton *> m_chips;
    QScrollArea *m_scroll = nullptr;
    // The selected chip waits to be centred: new chips until the event loop
    // has laid them out; a chip selected in a hidden bar, which has no width
    // to centre in, until the bar is shown.
    bool m_centre_pending = false;
};
