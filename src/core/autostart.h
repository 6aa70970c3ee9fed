#pragma once

// Start with Windows: a value in the current user's "Run" key makes Windows
// start the application at log-on. Needs no administrator rights.
//
// Only a packaged build writes the key (see CORVANE_PACKAGED in the build):
// a development build is not the installed application, and registering it
// would start the wrong program at log-on. On other systems nothing happens
// and is_enabled() answers false.

#include <string>

namespace autostart {

// True when the current user's Run key holds the "Corvane" value, whatever
// its content; false when the key or the value is missing or unreadable.
bool is_enabled();

// Writes (enabled) or deletes (disabled) the "Corvane" value. A packaged run
// on Windows only; failures are ignored, and deleting a missing value is
// not an error.
void set_enabled(bool enabled);

// Internal, exposed for tests.

// True when this build is the packaged application.
bool is_packaged_run();
// The Run value for an executable: its full path between double quotes,
// with no arguments.
std::wstring run_command(const std::wstring &executable_path);

} // namespace autostart
