#pragma once

#include <QIcon>
#include <QImage>

// The tennis ball of the tray and of the windows, painted at run time on a
// transparent 32 x 32 canvas. For a live count above 0 a red badge shows the
// count, capped at 9 ("9" for 10 and more).
QImage tray_image(int live_count);
// The ball without badge: the application's window icon.
QIcon app_icon();
// The tray icon for a live count: app_icon()'s picture when the count is 0.
QIcon tray_icon(int live_count);
