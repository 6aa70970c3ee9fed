#pragma once

#include <QString>

// How the message of a tray balloon reaches the user. Windows and Qt's own
// balloon window show it as plain text. On a Linux desktop whose tray is a
// D-Bus status notifier host, Qt hands balloons to the freedesktop
// notification server, which reads markup in the body when it advertises
// "body-markup" (an image tag there makes the server load the file it
// names).
namespace balloon_text {

// True when this process's balloons go to a notification server that reads
// their body as markup. Asks the session bus, each wait bounded; false
// where there is no bus.
bool body_is_markup();

// The body to hand over so that the message shows as it is.
QString body(const QString &message, bool is_markup);

} // namespace balloon_text
