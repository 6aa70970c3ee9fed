/*
 * Builds a fixed-height row with a hidden-scrollbar strip between two arrow buttons and fills the
 * strip with chips on each rebuild. A click stores the chip's value, restyles the chips and then
 * calls the subclass's emit_selection. A rebuild or a cleared selection reports nothing.
 */
#include "ui/chip_bar.h"

#include "ui/styles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

constexpr int SCROLL_STEP = 90;

} // namespace

ChipBar::ChipBar(Names names, std::function<QString(const QString &)> short_name, QWidget *parent)
    : QWidget(parent)
    , m_names(std::move(names))
    , m_short_name(std::move(short_name))
{
    setObjectName(m_names.bar);
    // Without this attribute a QWidget subclass does not paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(40);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);

    auto *left = new QPushButton(QStringLiteral("‹"));
    left->setObjectName(QStringLiteral("NavArrow"));
    left->setFixedSize(24, 32);
    connect(left, &QPushButton::clicked, this, [this] { _scroll(-1); });

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(m_names.scroll_area);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFixedHeight(32);

    auto *right = new QPushButton(QStringLiteral("›"));
    right->setObjectName(QStringLiteral("NavArrow"));
    right->setFixedSize(24, 32);
    connect(right, &QPushButton::clicked, this, [this] { _scroll(1); });

    layout->addWidget(left);
    layout->addWidget(m_scroll);
    layout->addWidget(right);
    hide();
}

bool ChipBar::rebuild(const QStringList &names)
{
    // Returns before the chips or the selection are touched, so the caller decides what happens to
    // the selection.
    if (names.size() < 2) {
        hide();
        return false;
    }
    // The old buttons die in setWidget below; dropping their pointers first keeps the list to live
    // chips.
    m_chips.clear();
    auto *inner = new QWidget;
    inner->setObjectName(m_names.inner);
    auto *layout = new QHBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(_make_chip(m_names.all_label, std::nullopt));
    for (const QString &name : names)
        layout->addWidget(_make_chip(m_short_name(name), name));
    layout->addStretch();
    // Replaces (and deletes) the previous strip.
    m_scroll->setWidget(inner);
    // A selection missing from the new names falls back to "all". The chips were marked under the
    // old selection, hence the restyle that follows.
    if (m_active && !names.contains(*m_active))
        m_active.reset();
    _refresh_styles();
    show();
    return true;
}

QPushButton *ChipBar::_make_chip(const QString &label, const std::optional<QString> &value)
{
    // A button reads '&' as the mark of a shortcut letter; the names come
    // from the scoreboard, so each '&' is doubled to show as it is.
    QString text = label;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto *chip = new QPushButton(text);
    chip->setObjectName(m_names.chip);
    chip->setFixedHeight(m_names.chip_height);
    chip->setCursor(Qt::PointingHandCursor);
    if (value && label != *value)
        chip->setToolTip(plain_tooltip(*value));
    // Two null optionals compare equal, so the "all" chip is the active one when nothing is
    // selected.
    chip->setProperty("active", value == m_active);
    connect(chip, &QPushButton::clicked, this, [this, value] { _select(value); });
    m_chips.emplace_back(value, chip);
    return chip;
}

void ChipBar::_select(const std::optional<QString> &value)
{
    // Stored before the signal, so a handler that reads active() gets the new value. Clicking the
    // active chip signals again.
    m_active = value;
    _refresh_styles();
    emit_selection(value);
}

void ChipBar::_refresh_styles()
{
    for (const auto &[value, chip] : m_chips) {
        chip->setProperty("active", value == m_active);
        // Style sheet rules on a property are evaluated when a widget is polished; without this
        // the chip keeps its old look.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
}

void ChipBar::_scroll(int direction)
{
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // setValue limits the result to the bar's range, so the ends need no check.
    bar->setValue(bar->value() + direction * SCROLL_STEP);
}
