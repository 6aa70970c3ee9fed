#pragma once

#include "api/models.h"

#include <QIcon>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QPushButton;

// The row of draw tabs: "Todos", then one per category. The active tab
// carries the dynamic property `active` and, for a category, an underline
// in the category's colour.
class CategoryTabBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryTabBar)

public:
    explicit CategoryTabBar(QWidget *parent = nullptr);

    // Null for all categories.
    std::optional<MatchCategory> active_category() const { return m_active; }

    // A 7 x 7 filled circle in the colour.
    static QIcon _dot_icon(const QString &color);

signals:
    // On every click, also of the tab that was already active.
    void tab_changed(std::optional<MatchCategory> category);

private:
    void _select(std::optional<MatchCategory> category);
    QPushButton *button(std::optional<MatchCategory> category) const;

    std::optional<MatchCategory> m_active;
    std::vector<std::pair<std::optional<MatchCategory>, QPushButton *>> m_tabs;
};
