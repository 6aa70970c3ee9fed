#include "ui/court_bar.h"

#include <QRegularExpression>

namespace {

constexpr int MAX_LABEL = 13;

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
    static const QRegularExpression re(QStringLiteral("court\\s+(\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

CourtBar::CourtBar(QWidget *parent)
    : ChipBar({QStringLiteral("CourtBar"), QStringLiteral("CourtScrollArea"), QStringLiteral("CourtInner"),
               QStringLiteral("CourtChip"), QStringLiteral("Todas")},
              &CourtBar::_short_name, parent)
{
}

void CourtBar::update_courts(const QStringList &courts)
{
    if (!rebuild(courts))
        clear_selection();
}

void CourtBar::reset()
{
    clear_selection();
    _refresh_styles();
}

QString CourtBar::_short_name(const QString &court)
{
    const QString lower = court.toLower().trimmed();
    for (const Known &k : KNOWN) {
        if (lower.contains(QString::fromUtf8(k.key)))
            return QString::fromUtf8(k.label);
    }
    const QRegularExpressionMatch m = court_number().match(court);
    if (m.hasMatch())
        return QStringLiteral("Q.") + m.captured(1);
    return court.left(MAX_LABEL).trimmed();
}

void CourtBar::emit_selection(const std::optional<QString> &value)
{
    emit court_changed(value);
}
