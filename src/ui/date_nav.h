#pragma once

#include <QDate>
#include <QMap>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;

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
    // signal) and the chips are rebuilt and the selected one centred.
    void set_range(const QDate &start, const QDate &end);
    // Selects as a click on the date's chip would, signal included.
    void set_selected(const QDate &date);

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
    void _populate_chips(const QDate &start, const QDate &end);
    void _on_click(const QDate &date);
    void _scroll_to_selected();
    void _scroll(int direction);

    QDate m_selected;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QMap<QDate, QPushButton *> m_chips;
    QScrollArea *m_scroll = nullptr;
    // New chips wait to have the selected one centred: a hidden bar has no
    // width to centre in, so it waits until it is shown.
    bool m_centre_pending = false;
};
