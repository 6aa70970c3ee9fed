#include "ui/tournament_bar.h"

#include "ui/elided_label.h"

namespace {

constexpr int MAX_LABEL = 14;
// The chip rule's corner radius is 12 px.
constexpr int CHIP_HEIGHT = 24;

struct Known {
    const char *search;
    const char *label;
};

// First match wins; the search text may occur anywhere, in any case.
const Known KNOWN[] = {
    {"Roland Garros", "Roland Garros"},
    {"Wimbledon", "Wimbledon"},
    {"US Open", "US Open"},
    {"Australian Open", "Aus Open"},
    {"BNP Paribas Open", "Indian Wells"},
    {"Miami Open", "Miami"},
    {"Monte Carlo", "Monte Carlo"},
    {"Madrid Open", "Madrid"},
    {"Italian Open", "Roma"},
};

std::optional<QString> known_label(const QString &name)
{
    for (const Known &k : KNOWN) {
        if (name.contains(QString::fromUtf8(k.search), Qt::CaseInsensitive))
            return QString::fromUtf8(k.label);
    }
    return std::nullopt;
}

} // namespace

TournamentBar::TournamentBar(QWidget *parent)
    : ChipBar({QStringLiteral("TournamentBar"), QStringLiteral("TournamentScrollArea"),
               QStringLiteral("TournamentInner"), QStringLiteral("TournamentChip"), QStringLiteral("Todos"),
               CHIP_HEIGHT},
              &TournamentBar::_chip_label, parent)
{
}

void TournamentBar::update_tournaments(const QStringList &names)
{
    // Fewer than two: hidden, and the selection is kept for a later day.
    rebuild(names);
}

QString TournamentBar::_short_name(const QString &name)
{
    return known_label(name).value_or(name.left(MAX_LABEL).trimmed());
}

QString TournamentBar::_chip_label(const QString &name)
{
    return known_label(name).value_or(elide_to_chars(name.trimmed(), MAX_LABEL));
}

void TournamentBar::emit_selection(const std::optional<QString> &value)
{
    emit tournament_changed(value);
}
