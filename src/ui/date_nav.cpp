/*
 * Builds the strip of day chips and keeps the mark of the selected day on the right one. A new
 * range passes through date_chip_days, which caps the number of chips, and _populate_chips then
 * replaces the whole strip together with the map from day to chip. Clicks, set_selected and
 * show_selected meet in _select, which moves the mark. Centring is deferred: m_centre_pending
 * stays set until _scroll_to_selected runs on a visible bar, because positions and widths are not
 * settled before layout. The selected day may have no chip, so lookups in m_chips must allow for
 * null.
 */
#include "ui/date_nav.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char *const DAY_NAMES[] = {"Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom"};
const char *const MONTH_NAMES[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                   "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
constexpr int DEFAULT_BACK = 7;
constexpr int DEFAULT_FORWARD = 14;
constexpr int SCROLL_STEP = 62;
constexpr int CHIP_W = 58;
constexpr int CHIP_H = 32;

// A style sheet rule that depends on a dynamic property is not evaluated again when the property
// changes; unpolishing and polishing the widget makes the new value show.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QPushButton *arrow(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("NavArrow"));
    button->setFixedSize(28, 32);
    return button;
}

// A day chip. Its size is fixed, so the layout needs no measuring of its
// two lines of text: a bar rebuilt while hidden (the collapsed window's, at
// start-up and on each new list) costs no text layout.
class DateChip final : public QPushButton
{
public:
    explicit DateChip(const QString &text)
        : QPushButton(text)
    {
        setFixedSize(CHIP_W, CHIP_H);
    }
    QSize sizeHint() const override { return {CHIP_W, CHIP_H}; }
    QSize minimumSizeHint() const override { return {CHIP_W, CHIP_H}; }
};

// MAX_DATE_CHIPS days centred on day, moved inside start..end.
std::pair<QDate, QDate> days_around(const QDate &day, const QDate &start, const QDate &end)
{
    // Needs a range of more than MAX_DATE_CHIPS days, so that the second clamp cannot move the
    // first day back before start.
    QDate first = day.addDays(-(MAX_DATE_CHIPS / 2));
    first = std::max(first, start);
    first = std::min(first, end.addDays(-(MAX_DATE_CHIPS - 1)));
    return {first, first.addDays(MAX_DATE_CHIPS - 1)};
}

} // namespace

std::pair<QDate, QDate> date_chip_days(const QDate &start, const QDate &end, const QDate &today,
                                       const QDate &selected)
{
    // daysTo counts steps, not days: 1 Jan to 31 Jan is 30 steps and 31 days, which still fits
    // whole.
    if (start.daysTo(end) < MAX_DATE_CHIPS)
        return {start, end};
    const bool today_inside = today >= start && today <= end;
    const auto days = days_around(today_inside ? today : start, start, end);
    const bool selected_inside = selected >= start && selected <= end;
    // For example, with 1 Mar to 30 Apr, today in January and 20 Apr selected, the first choice is
    // 1 to 31 Mar. That misses the selection, so the days become 5 Apr onwards, pulled back to 31
    // Mar to 30 Apr.
    if (selected_inside && (selected < days.first || selected > days.second))
        return days_around(selected, start, end);
    return days;
}

DateNavBar::DateNavBar(const QDate &selected, QWidget *parent)
    : QWidget(parent)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("DateNav"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);

    QPushButton *left = arrow(QStringLiteral("‹"));
    connect(left, &QPushButton::clicked, this, [this] { _scroll(-1); });
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("DateScrollArea"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFixedHeight(36);
    QPushButton *right = arrow(QStringLiteral("›"));
    connect(right, &QPushButton::clicked, this, [this] { _scroll(1); });
    layout->addWidget(left);
    layout->addWidget(m_scroll);
    layout->addWidget(right);

    const QDate today = QDate::currentDate();
    _populate_chips(today.addDays(-DEFAULT_BACK), today.addDays(DEFAULT_FORWARD));
}

QString DateNavBar::chip_text(const QDate &date)
{
    // Qt numbers weekdays from Monday = 1 and months from 1, hence the - 1 for both tables. The
    // date must be valid, as an invalid one gives 0 and an index of -1.
    return QString::fromUtf8(DAY_NAMES[date.dayOfWeek() - 1]) + QLatin1Char('\n') +
           QString::number(date.day()) + QLatin1Char(' ') + QString::fromUtf8(MONTH_NAMES[date.month() - 1]);
}

void DateNavBar::_populate_chips(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end;
    // The old chips are deleted with their strip further down, so their pointers must leave the
    // map here.
    m_chips.clear();
    const auto [first, last] = date_chip_days(start, end, QDate::currentDate(), m_selected);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("DateInner"));
    auto *layout = new QHBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        auto *chip = new DateChip(chip_text(d));
        chip->setObjectName(QStringLiteral("DateChip"));
        chip->setProperty("selected", d == m_selected);
        connect(chip, &QPushButton::clicked, this, [this, d] { _on_click(d); });
        layout->addWidget(chip);
        m_chips.insert(d, chip);
    }
    // The strip is stretched to the view's width when it is narrower; this takes up the spare room
    // and keeps the chips together at the left.
    layout->addStretch();
    // Replaces (and deletes) the previous strip.
    m_scroll->setWidget(inner);
    // Once the event loop has laid the new chips out.
    m_centre_pending = true;
    QTimer::singleShot(0, this, &DateNavBar::_scroll_to_selected);
}

void DateNavBar::set_range(const QDate &start, const QDate &end)
{
    if (m_start == start && m_end == end)
        return;
    if (m_selected < start)
        m_selected = start;
    else if (m_selected > end)
        m_selected = end;
    _populate_chips(start, end);
}

void DateNavBar::set_selected(const QDate &date)
{
    show_selected(date);
    emit date_selected(date);
}

void DateNavBar::show_selected(const QDate &date)
{
    // The selection is set before the rebuild because date_chip_days reads it to choose days that
    // include it. A date outside the range causes no rebuild and ends up selected without a chip.
    if (!m_chips.contains(date) && m_start && m_end && date >= *m_start && date <= *m_end) {
        m_selected = date;
        _populate_chips(*m_start, *m_end);
    }
    _select(date);
}

void DateNavBar::_on_click(const QDate &date)
{
    _select(date);
    emit date_selected(date);
}

void DateNavBar::_select(const QDate &date)
{
    // The old mark is removed before m_selected changes, as that is the key to the old chip.
    // Selecting the same day again clears and restores its mark.
    if (QPushButton *old = m_chips.value(m_selected)) {
        old->setProperty("selected", false);
        repolish(old);
    }
    m_selected = date;
    if (QPushButton *chip = m_chips.value(date)) {
        chip->setProperty("selected", true);
        repolish(chip);
        _bring_into_view(chip);
    }
}

void DateNavBar::_bring_into_view(const QPushButton *chip)
{
    // New chips and a hidden bar are centred once laid out and shown.
    if (m_centre_pending)
        return;
    if (!isVisible()) {
        m_centre_pending = true;
        return;
    }
    const QWidget *viewport = m_scroll->viewport();
    if (!viewport->rect().contains(QRect(chip->mapTo(viewport, QPoint(0, 0)), chip->size())))
        _scroll_to_selected();
}

void DateNavBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Laid out first, like new chips.
    if (m_centre_pending)
        QTimer::singleShot(0, this, &DateNavBar::_scroll_to_selected);
}

void DateNavBar::_scroll_to_selected()
{
    // The pending flag stays set here, so showEvent schedules the centring again.
    if (!isVisible())
        return;
    m_centre_pending = false;
    QPushButton *chip = m_chips.value(m_selected);
    if (!chip)
        return;
    // With a view 300 wide, 242 is left beside a 58 wide chip; a chip at x = 540 gives 540 - 121 =
    // 419. Near the left end the target would be negative and becomes 0; at the right end the
    // scroll bar itself limits the value.
    const int free = m_scroll->viewport()->width() - chip->width();
    const int target = chip->x() - static_cast<int>(std::floor(free / 2.0));
    m_scroll->horizontalScrollBar()->setValue(std::max(0, target));
}

void DateNavBar::_scroll(int direction)
{
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // Chips are 60 apart (58 plus a spacing of 2), so one press moves by slightly more than a
    // chip. The scroll bar keeps the value within its range at both ends.
    bar->setValue(bar->value() + direction * SCROLL_STEP);
}
