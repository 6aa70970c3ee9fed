#pragma once

#include "api/models.h"

#include <QString>

// One change in a watched player's match that reaches the user.
// event_type is one of "started", "game", "set", "ended", "postponed",
// "resumed", "deuce", "break_point".
struct NotificationEvent {
    QString event_type;
    QString player_name;
    Match match;
    QString detail;
};

Q_DECLARE_METATYPE(NotificationEvent)
