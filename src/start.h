#pragma once

// For its entry point, Qt renames every function called main to qMain (in
// qwindowdefs.h) in a Windows GUI program built with MinGW: the program's
// main() and the one below must see the same name in every file of one
// program.
#include <qwindowdefs.h>

class MatchController;
class PopupWindow;
class QApplication;
class TennisTrayIcon;

namespace start {

// Lets a developer tool or a test run the very start-up of the application
// and look at it (the footprint measurements of bench/, the start-up tests).
// The program itself passes none.
class StartObserver
{
public:
    virtual ~StartObserver() = default;

    // Right after the application object exists, before anything is shown.
    virtual void application_created(QApplication &) {}
    // After the tray icon is put up, the popup is shown and the refresh
    // cycle runs, just before the event loop starts.
    virtual void started(PopupWindow &, MatchController &, TennisTrayIcon &) {}
};

// Builds every long-lived object, wires them and runs the event loop.
// Returns the event loop's exit code.
int main(int argc, char *argv[], StartObserver *observer = nullptr);

} // namespace start
