/*
 * Builds one button for all draws and one per category, and keeps one of them active. A click goes
 * to _select(), which clears the old tab, stores the new category in m_active, marks the new tab
 * and then emits tab_changed. m_tabs pairs each category with its button for button() to search;
 * the null category is a key like the others.
 */
#include "ui/tabs.h"

#include "ui/category_colors.h"
#include "ui/icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace {

constexpr int DOT = 7;

struct TabDef {
    const char *label;
    std::optional<MatchCategory> category;
};

const TabDef TABS[] = {
    {"Todos", std::nullopt},
    {"Simples M.", MatchCategory::MENS_SINGLES},
    {"Simples F.", MatchCategory::WOMENS_SINGLES},
    {"Duplas M.", MatchCategory::MENS_DOUBLES},
    {"Duplas F.", MatchCategory::WOMENS_DOUBLES},
    {"Misto", MatchCategory::MIXED_DOUBLES},
};

void repolish(QWidget *widget)
{
    // Qt does not match property selectors again when a dynamic property changes, so the style is
    // taken off and put on anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

CategoryTabBar::CategoryTabBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(38);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    for (const TabDef &def : TABS) {
        auto *tab = new QPushButton(QString::fromUtf8(def.label));
        tab->setObjectName(QStringLiteral("Tab"));
        // Only the tab without a category starts active, in agreement with m_active, which starts
        // empty.
        tab->setProperty("active", !def.category.has_value());
        if (def.category) {
            tab->setIcon(_dot_icon(category_color(*def.category)));
            tab->setIconSize(QSize(DOT, DOT));
        }
        const std::optional<MatchCategory> category = def.category;
        connect(tab, &QPushButton::clicked, this, [this, category] { _select(category); });
        layout->addWidget(tab);
        m_tabs.emplace_back(def.category, tab);
    }
    layout->addStretch();
}

QIcon CategoryTabBar::_dot_icon(const QString &color)
{
    return icon_for_screens([&color](qreal ratio) {
        // Rounded up so that the circle is not cut: at a ratio of 1.25, 7 x 1.25 = 8.75 gives 9
        // pixels. The painter still draws in logical pixels, 7 x 7.
        const int pixels = static_cast<int>(std::ceil(DOT * ratio));
        QPixmap pixmap(pixels, pixels);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(color));
        painter.drawEllipse(0, 0, DOT, DOT);
        painter.end();
        return pixmap;
    });
}

QPushButton *CategoryTabBar::button(std::optional<MatchCategory> category) const
{
    for (const auto &[c, tab] : m_tabs) {
        if (c == category)
            return tab;
    }
    return nullptr;
}

void CategoryTabBar::_select(std::optional<MatchCategory> category)
{
    // On a click on the active tab, old and new are the same button: cleared here, set again
    // below.
    if (QPushButton *old = button(m_active)) {
        old->setProperty("active", false);
        old->setStyleSheet(QString());
        repolish(old);
    }
    m_active = category;
    if (QPushButton *tab = button(category)) {
        tab->setProperty("active", true);
        if (category) {
            tab->setStyleSheet(QStringLiteral("QPushButton#Tab[active=\"true\"] {  border-bottom: 2px solid %1;}")
                                   .arg(category_color(*category)));
        }
        repolish(tab);
    }
    // Emitted last, so that a slot asking active_category() gets the new value.
    emit tab_changed(category);
}
