/*
 * Translates the status and category enums to and from their texts by searching two constant
 * tables, so one row serves both directions, and moves match times to a fixed offset. Input that
 * fits nothing gives an empty string, nullopt or an invalid QDateTime, never an exception of its
 * own.
 */
#include "api/models.h"

namespace {

struct StatusName {
    MatchStatus status;
    const char *value;
};

// A status without a row here would be written as an empty string, and its text would not be
// recognised.
constexpr StatusName STATUS_VALUES[] = {
    {MatchStatus::LIVE, "inprogress"},      {MatchStatus::FINISHED, "finished"},
    {MatchStatus::SCHEDULED, "notstarted"}, {MatchStatus::POSTPONED, "postponed"},
    {MatchStatus::SUSPENDED, "suspended"},  {MatchStatus::CANCELLED, "canceled"},
    {MatchStatus::WALKOVER, "walkover"},    {MatchStatus::RETIRED, "retired"},
};

struct CategoryCode {
    MatchCategory category;
    const char *code;
};

constexpr CategoryCode CATEGORY_CODES[] = {
    {MatchCategory::MENS_SINGLES, "MS"},   {MatchCategory::WOMENS_SINGLES, "WS"},
    {MatchCategory::MENS_DOUBLES, "MD"},   {MatchCategory::WOMENS_DOUBLES, "WD"},
    {MatchCategory::MIXED_DOUBLES, "XD"},
};

} // namespace

QString status_value(MatchStatus status)
{
    for (const auto &entry : STATUS_VALUES) {
        if (entry.status == status)
            return QString::fromLatin1(entry.value);
    }
    return {};
}

std::optional<MatchStatus> status_from_value(const QString &value)
{
    for (const auto &entry : STATUS_VALUES) {
        // The match is exact and case-sensitive: "canceled" is found, "Canceled" is not.
        if (value == QLatin1String(entry.value))
            return entry.status;
    }
    return std::nullopt;
}

QString category_code(MatchCategory category)
{
    for (const auto &entry : CATEGORY_CODES) {
        if (entry.category == category)
            return QString::fromLatin1(entry.code);
    }
    return {};
}

std::optional<MatchCategory> category_from_code(const QString &code)
{
    for (const auto &entry : CATEGORY_CODES) {
        if (code == QLatin1String(entry.code))
            return entry.category;
    }
    return std::nullopt;
}

QDateTime match_time_at_display_offset(const QString &iso_utc)
{
    QString text = iso_utc.trimmed();
    // "yyyy-MM-dd" alone names no time of day.
    if (text.size() <= 10)
        return {};
    text.replace(QLatin1Char('Z'), QStringLiteral("+00:00"));
    // A text with an offset keeps it, while one without is read as local time; the check below
    // catches that and reads it again as UTC. "2025-06-01T10:00Z" ends as 07:00 at -03:00.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid() && moment.timeSpec() == Qt::LocalTime)
        moment = QDateTime::fromString(text + QStringLiteral("+00:00"), Qt::ISODateWithMs);
    if (!moment.isValid())
        return {};
    return moment.toOffsetFromUtc(MATCH_TIME_OFFSET_S);
}

void register_model_metatypes()
{
    qRegisterMetaType<Match>();
    qRegisterMetaType<Tournament>();
    qRegisterMetaType<MatchList>();
}
