#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPushButton;
class QScrollArea;

// A scrollable row of chips, "all" first, with arrows at both ends: the
// common part of the tournament and court bars. The chip whose value is the
// selection carries the dynamic property `active`; a null value means all.
class ChipBar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChipBar)

public:
    struct Names {
        QString bar;
        QString scroll_area;
        QString inner;
        QString chip;
        QString all_label;
        // Twice the corner radius of the bar's chip rule at most: Qt draws
        // a rounding larger than half the height as square corners.
        int chip_height = 0;
    };

    ~ChipBar() override = default;

    std::optional<QString> active() const { return m_active; }

protected:
    // short_name gives a chip's text for a full name; a chip whose text is
    // not the full name has the full name in its tooltip.
    ChipBar(Names names, std::function<QString(const QString &)> short_name, QWidget *parent);

    // Rebuilds the chips from full names; false (and nothing rebuilt) with
    // fewer than two names, after hiding the bar.
    bool rebuild(const QStringList &names);
    void clear_selection() { m_active.reset(); }
    void _refresh_styles();

    // The bar's own signal.
    virtual void emit_selection(const std::optional<QString> &value) = 0;

private:
    void _select(const std::optional<QString> &value);
    QPushButton *_make_chip(const QString &label, const std::optional<QString> &value);
    void _scroll(int direction);

    Names m_names;
    std::function<QString(const QString &)> m_short_name;
    QScrollArea *m_scroll = nullptr;
    std::optional<QString> m_active;
    std::vector<std::pair<std::optional<QString>, QPushButton *>> m_chips;
};
