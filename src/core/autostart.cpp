/*
 * Turns the start at log-on on or off through one registry value; only set_enabled checks for a
 * packaged Windows build, while is_enabled just asks whether the value exists.
 */
#include "autostart.h"

#include "core/win32_shell.h"

namespace autostart {

namespace {

const std::wstring RUN_KEY_PATH = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring VALUE_NAME = L"Corvane";

} // namespace

bool is_packaged_run()
{
#ifdef CORVANE_PACKAGED
    return true;
#else
    return false;
#endif
}

std::wstring run_command(const std::wstring &executable_path)
{
    // The quotes keep a path with spaces in one piece.
    return L'"' + executable_path + L'"';
}

bool is_enabled()
{
    return win32_shell::user_value_exists(RUN_KEY_PATH, VALUE_NAME);
}

void set_enabled(bool enabled)
{
    if (!win32_shell::is_windows() || !is_packaged_run())
        return;
    if (enabled) {
        const std::wstring executable = win32_shell::executable_path();
        // Without a path, an existing value stays as it was.
        if (executable.empty())
            return;
        win32_shell::write_user_string(RUN_KEY_PATH, VALUE_NAME, run_command(executable));
    } else {
        win32_shell::delete_user_value(RUN_KEY_PATH, VALUE_NAME);
    }
}

} // namespace autostart
