/*
 * Supplies the chip bar with object names, the "Todas" label and a function that shortens court
 * names. A name is looked up among the known courts, then searched for a court number, and only
 * then cut to length. Selections leave as court_changed with the full name, never the label.
 */
#include "ui/court_bar.h"

#include "ui/elided_label.h"

#include <QRegularExpression>

namespace {

constexpr int MAX_LABEL = 13;
// The chip rule's corner radius is 10 px.
constexpr int CHIP_HEIGHT = 20;

struct Known {
    const char *key; // lower case, found anywhere in the lower-cased name
    const char *label;
};

// The show courts of the Grand Slam venues; first match wins.
const Known KNOWN[] = {
    {"court philippe-chatrier", "Chatrier"},
    {"court suzanne-lenglen", "Lenglen"},
    {"court simonne-mathieu", "S. Mathieu"},
    {"centre court", "Centre"},
    {"arthur ashe stadium", "Ashe"},
    {"louis armstrong stadium", "Armstrong"},
    {"grandstand", "Grandstand"},
    {"rod laver arena", "R. Laver"},
    {"margaret court arena", "M. Court"},
    {"john cain arena", "J. Cain"},
    {"kia arena", "Kia"},
};

const QRegularExpression &court_number()
{
    // Compiled once, on first use. It matches anywhere in the name, so "Court 7" gives "Q.7".
    static const QRegularExpression re(QStringLiteral("court\\s+(\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

std::optional<QString> known_label(const QString &court)
{
    const QString lower = court.toLower().trimmed();
    for (const Known &k : KNOWN) {
        if (lower.contains(QString::fromUtf8(k.key)))
            return QString::fromUtf8(k.label);
    }
    const QRegularExpressionMatch m = court_number().match(court);
    if (m.hasMatch())
        return QStringLiteral("Q.") + m.captured(1);
    return std::nullopt;
}

} // namespace

// _chip_label is static, so it can be handed to the base before this object is built.
CourtBar::CourtBar(QWidget *parent)
    : ChipBar({QStringLiteral("CourtBar"), QStringLiteral("CourtScrollArea"), QStringLiteral("CourtInner"),
               QStringLiteral("CourtChip"), QStringLiteral("Todas"), CHIP_HEIGHT},
              &CourtBar::_chip_label, parent)
{
}

void CourtBar::update_courts(const QStringList &courts)
{
    // A refused rebuild leaves the selection as it was, so it is dropped here.
    if (!rebuild(courts))
        clear_selection();
}

void CourtBar::reset()
{
    // Cleared first, because the restyle reads the selection.
    clear_selection();
    _refresh_styles();
}

QString CourtBar::_short_name(const QString &court)
{
    // Trimmed after the cut too: "Center Court Annex" is cut to "Center Court " and becomes
    // "Center Court".
    return known_label(court).value_or(court.left(MAX_LABEL).trimmed());
}

QString CourtBar::_chip_label(const QString &court)
{
    return known_label(court).value_or(elide_to_chars(court.trimmed(), MAX_LABEL));
}

void CourtBar::emit_selection(const std::optional<QString> &value)
{
    emit court_changed(value);
}
