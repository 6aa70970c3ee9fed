#pragma once

#include "ui/chip_bar.h"

// Chips of the day's tournaments, "Todos" first. Shown only with two or more
// tournaments; a selection survives rebuilds that still hold its name.
class TournamentBar final : public ChipBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TournamentBar)

public:
    explicit TournamentBar(QWidget *parent = nullptr);

    // Full tournament names, in the order to show.
    void update_tournaments(const QStringList &names);

    // The label: a known short form, else the first 14 characters.
    static QString _short_name(const QString &name);
    // What the chip shows: the known short form, or a longer name cut to 14
    // characters ending in "…".
    static QString _chip_label(const QString &name);

signals:
    // The full name as passed to update_tournaments, or null for "Todos".
    void tournament_changed(const std::optional<QString> &name);

private:
    void emit_selection(const std::optional<QString> &value) override;
};
