#pragma once

#include <QString>

// Scheme and host of each outside service. The real hosts are the defaults;
// an environment variable points a service elsewhere (tests, the demo server).
// Values are returned without a trailing "/".
QString espn_api_base();       // CORVANE_ESPN_API_BASE
QString scores365_api_base();  // CORVANE_365_API_BASE
QString scores365_web_origin(); // CORVANE_365_WEB_ORIGIN
QString flags_base();          // CORVANE_FLAGS_BASE
