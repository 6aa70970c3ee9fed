#pragma once

#include "ui/chip_bar.h"

// Chips of the courts of the chosen tournament, "Todas" first. Shown only
// with two or more courts; fewer clear the selection.
class CourtBar final : public ChipBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourtBar)

public:
    explicit CourtBar(QWidget *parent = nullptr);

    // Full court names, in the order to show.
    void update_courts(const QStringList &courts);
    // Back to "Todas" without a signal.
    void reset();

    // The chip's label: a known show court, "Q.<n>" for a numbered court,
    // else the first 13 characters.
    static QString _short_name(const QString &court);
    // What the chip shows: the known or numbered label, or a longer name
    // cut to 13 characters ending in "…".
    static QString _chip_label(const QString &court);

signals:
    // The full court name as passed to update_courts, or null for "Todas".
    void court_changed(const std::optional<QString> &court);

private:
    void emit_selection(const std::optional<QString> &value) override;
};
