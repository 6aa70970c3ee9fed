#pragma once

#include <QString>

// The scoreboard names rounds and the set in play in English ("Round of 16",
// "Qualifying 1st Round", "3rd Set"). The window shows the known ones in
// Portuguese, as it says everything else; a text it does not know is shown
// as it came. Only for showing: the records, the stores and the
// notifications keep the service's own text.
QString shown_term(const QString &service_text);
