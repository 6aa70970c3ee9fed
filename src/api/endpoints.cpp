/*
 * Gives the base address of each service from its environment variable or a built-in default, read
 * anew at each call.
 */
#include "api/endpoints.h"

#include <QtGlobal>

namespace {

// A variable that is unset, empty or only blanks takes the fallback.
QString base_from_env(const char *variable, const char *fallback)
{
    QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        value = QString::fromLatin1(fallback);
    // Removes every trailing slash: "host//" becomes "host", so callers can append a path that
    // starts with one.
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

} // namespace

QString espn_api_base()
{
    return base_from_env("CORVANE_ESPN_API_BASE", "https://site.api.espn.com");
}

QString scores365_api_base()
{
    return base_from_env("CORVANE_365_API_BASE", "https://webws.365scores.com");
}

QString scores365_web_origin()
{
    return base_from_env("CORVANE_365_WEB_ORIGIN", "https://www.365scores.com");
}

QString flags_base()
{
    return base_from_env("CORVANE_FLAGS_BASE", "https://a.espncdn.com");
}
