#pragma once

#include "core/controller.h"
#include "core/notification_history.h"
#include "core/settings.h"
#include "core/watchlist.h"

// What a popup window is made with: a client that serves the test's lists,
// the controller that asks it, and the four stores, read from the profile
// folder of the home that the environment names (a TempHome made first).
// Members go in the reverse order: the stores before the controller, the
// controller before its client.
template <typename Client>
struct PopupWorld {
    Client client;
    MatchController controller{client};
    WatchlistStore watchlist;
    PlayerCache players;
    NotificationHistory history;
    SettingsStore settings;
};
