/*
 * Wraps shell and registry calls so that callers see only strings and booleans. Each registry
 * function opens one key under HKEY_CURRENT_USER, held by a Key that closes it on every return
 * path, and works on one value. Writing and deleting share a helper that creates a missing key,
 * while the existence check only opens and so leaves the registry unchanged.
 */
#include "win32_shell.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// Windows 10, the oldest system Qt 6 runs on.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shobjidl.h>

#include <vector>

namespace win32_shell {

bool is_windows()
{
    return true;
}

namespace {

// Owns an open registry key.
class Key final
{
public:
    Key() = default;
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;

    // Pass this to one opening call per object: a second handle would overwrite the first, which
    // would then never be closed.
    HKEY *out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

bool create_key(const std::wstring &key_path, REGSAM access, Key &key)
{
    return RegCreateKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr,
                           REG_OPTION_NON_VOLATILE, access, nullptr, key.out(), nullptr)
        == ERROR_SUCCESS;
}

} // namespace

bool set_process_app_user_model_id(const std::wstring &id)
{
    return SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(id.c_str()));
}

bool write_user_string(const std::wstring &key_path, const std::wstring &name,
                       const std::wstring &value)
{
    Key key;
    if (!create_key(key_path, KEY_SET_VALUE, key))
        return false;
    // REG_SZ data is the text with its terminating null, counted in bytes.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE *>(value.c_str()), bytes)
        == ERROR_SUCCESS;
}

bool user_value_exists(const std::wstring &key_path, const std::wstring &name)
{
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_QUERY_VALUE, key.out())
        != ERROR_SUCCESS)
        return false;
    // With no type, data or size asked for, the call only tests that the value exists.
    return RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr)
        == ERROR_SUCCESS;
}

bool delete_user_value(const std::wstring &key_path, const std::wstring &name)
{
    Key key;
    if (!create_key(key_path, KEY_SET_VALUE, key))
        return false;
    const LSTATUS status = RegDeleteValueW(key.get(), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::wstring executable_path()
{
    // Long paths may exceed MAX_PATH: grow the buffer until the name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        // A truncated name gives a length equal to size, so only a smaller length proves that the
        // whole name fitted; otherwise 260 grows to 520, then 1040.
        if (length < size)
            return std::wstring(buffer.data(), length);
        // Doubling from 260 ends at 33280, the first size past this limit; a name that does not
        // fit there gives an empty text.
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace win32_shell
