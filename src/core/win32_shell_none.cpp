// Other systems than Windows: stand-ins that do nothing.
#include "win32_shell.h"

namespace win32_shell {

// register_toast_identity returns on this answer before it writes an icon or a registry value.
bool is_windows()
{
    return false;
}

bool set_process_app_user_model_id(const std::wstring &)
{
    return false;
}

bool write_user_string(const std::wstring &, const std::wstring &, const std::wstring &)
{
    return false;
}

bool user_value_exists(const std::wstring &, const std::wstring &)
{
    return false;
}

bool delete_user_value(const std::wstring &, const std::wstring &)
{
    return false;
}

std::wstring executable_path()
{
    // The Windows function also returns an empty text on failure, so one check covers both.
    return {};
}

} // namespace win32_shell
