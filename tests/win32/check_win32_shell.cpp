// Windows-only checks of the shell and registry calls and of auto-start,
// built with the MinGW-w64 cross compiler and run under wine where it is
// installed (or on Windows). Plain C++: no Qt for Windows is needed.
//
// Built twice: as a development build, and with CORVANE_PACKAGED defined.
// Touches HKCU\Software\CorvaneChecks (removed at the end) and the "Corvane"
// value of the Run key (restored at the end).

#include "core/autostart.h"
#include "core/win32_shell.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Everything the registry checks write lives below this key, so deleting its tree removes every
// trace of them.
const std::wstring CHECK_ROOT = L"Software\\CorvaneChecks";
// Two levels below the root, so the first write has to create the root, Nested and Key in one
// call.
const std::wstring CHECK_KEY = CHECK_ROOT + L"\\Nested\\Key";
// The real per-user key that Windows reads at logon, which is why check_autostart saves the value
// it finds there and puts it back.
const std::wstring RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring RUN_VALUE = L"Corvane";

int passed = 0;
int failed = 0;

// Counts the result and carries on after a failure, so one bad check never skips the clean-up and
// restore steps at the end of a function. main turns the failed count into the exit status.
void check(bool ok, const char *what)
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what);
    }
}

// text is filled for REG_SZ and REG_EXPAND_SZ alone; a value of another type comes back with its
// type and an empty text.
struct RegValue
{
    DWORD type = 0;
    std::wstring text;
};

// The value as stored, or nothing when the key or the value is missing.
std::optional<RegValue> read_value(const std::wstring &key_path, const std::wstring &name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS)
        return std::nullopt;
    RegValue value;
    DWORD bytes = 0;
    // With no buffer this call gives just the type and the size in bytes, which the second call
    // then needs. A value of zero bytes skips that second call and is returned with empty text.
    LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &bytes);
    if (status == ERROR_SUCCESS && bytes > 0) {
        std::vector<BYTE> data(bytes);
        status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, data.data(), &bytes);
        if (status == ERROR_SUCCESS && (value.type == REG_SZ || value.type == REG_EXPAND_SZ)) {
            value.text.assign(reinterpret_cast<const wchar_t *>(data.data()),
                              bytes / sizeof(wchar_t));
            // The stored size normally counts the terminating null: "ab" takes 6 bytes, read as 3
            // characters. Stripping the nulls lets the text compare equal to a plain std::wstring.
            while (!value.text.empty() && value.text.back() == L'\0')
                value.text.pop_back();
        }
    }
    // Closed before the status is looked at, so the failing path releases the key as well.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Plants a value that is not a string by calling the registry directly. A failure is not reported
// here; it shows up in the existence check that follows.
void write_dword(const std::wstring &key_path, const std::wstring &name, DWORD number)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number),
                   sizeof(number));
    RegCloseKey(key);
}

void check_app_user_model_id()
{
    const std::wstring id = L"Mervask.Corvane";
    check(win32_shell::set_process_app_user_model_id(id), "setting the AppUserModelID succeeds");
    PWSTR current = nullptr;
    const HRESULT result = GetCurrentProcessExplicitAppUserModelID(&current);
    if (result == E_NOTIMPL) {
        // Wine accepts the ID but cannot report it back.
        std::printf("skipped: reading the AppUserModelID back is not implemented here\n");
    } else if (SUCCEEDED(result)) {
        check(current && id == current, "the process reports the AppUserModelID it was given");
        // The caller owns the string that the shell call returned and frees it with the COM
        // allocator.
        CoTaskMemFree(current);
    } else {
        std::printf("reading the AppUserModelID failed: 0x%08lx\n", static_cast<unsigned long>(result));
        check(false, "the process has an explicit AppUserModelID");
    }
}

void check_registry_values()
{
    // Leftovers of an interrupted run would make the first check fail. The result is ignored
    // because the key is normally absent.
    RegDeleteTreeW(HKEY_CURRENT_USER, CHECK_ROOT.c_str());

    check(!win32_shell::user_value_exists(CHECK_KEY, L"Text"), "a missing key has no value");
    check(win32_shell::write_user_string(CHECK_KEY, L"Text", L"first"),
          "writing creates the key with its missing parents");
    check(win32_shell::user_value_exists(CHECK_KEY, L"Text"), "a written value exists");
    check(!win32_shell::user_value_exists(CHECK_KEY, L"Other"), "another name has no value");

    // Backslashes, a space and letters outside ASCII: a detour through a narrow code page or any
    // escaping would change this text.
    const std::wstring text = L"C:\\Program Files\\Corvane\\app_icon.ico \u00e7\u00e3o";
    check(win32_shell::write_user_string(CHECK_KEY, L"Text", text), "writing replaces a value");
    // Read through the registry API and not through win32_shell, so a mistake in the writer cannot
    // be hidden by a matching one in its own reader.
    const auto stored = read_value(CHECK_KEY, L"Text");
    check(stored && stored->type == REG_SZ, "the value is a REG_SZ string");
    check(stored && stored->text == text, "the stored text is the one written, unchanged");

    check(win32_shell::write_user_string(CHECK_KEY, L"Empty", L""), "an empty text is written");
    const auto empty = read_value(CHECK_KEY, L"Empty");
    check(empty && empty->type == REG_SZ && empty->text.empty(), "an empty text reads back empty");

    write_dword(CHECK_KEY, L"Number", 7);
    check(win32_shell::user_value_exists(CHECK_KEY, L"Number"),
          "a value of another type exists too");

    check(win32_shell::delete_user_value(CHECK_KEY, L"Text"), "deleting a value succeeds");
    check(!read_value(CHECK_KEY, L"Text"), "a deleted value is gone");
    check(win32_shell::delete_user_value(CHECK_KEY, L"Text"), "deleting it again is no error");
    // Here the key itself is absent, while the repeated delete above had the key but no value.
    check(win32_shell::delete_user_value(CHECK_ROOT + L"\\Missing", L"Text"),
          "deleting from a missing key is no error");

    RegDeleteTreeW(HKEY_CURRENT_USER, CHECK_ROOT.c_str());
}

void check_executable_path()
{
    const std::wstring path = win32_shell::executable_path();
    // The size test comes first because it guards the two index reads. The expected start is a
    // drive such as C:\, so a bare file name fails.
    check(path.size() > 3 && path[1] == L':' && path[2] == L'\\',
          "the executable path is a full path");
    check(path.size() > 4 && path.compare(path.size() - 4, 4, L".exe") == 0,
          "the executable path names the .exe");
}

void check_autostart()
{
    // Holds the user's own value, or nothing if there was none; the delete after it gives every
    // run the same starting point, with auto-start off.
    const std::optional<RegValue> saved = read_value(RUN_KEY, RUN_VALUE);
    win32_shell::delete_user_value(RUN_KEY, RUN_VALUE);

    check(!autostart::is_enabled(), "without the value auto-start is off");
    autostart::set_enabled(false);
    check(!autostart::is_enabled(), "disabling when never enabled is no error");

    // Enabling is expected to write just in a packaged run, so the two builds take different
    // branches and both must be run to cover them all.
    if (autostart::is_packaged_run()) {
        autostart::set_enabled(true);
        check(autostart::is_enabled(), "enabling turns auto-start on");
        const auto value = read_value(RUN_KEY, RUN_VALUE);
        // The quotes matter because the Run value is a command line: without them a path such as
        // C:\Program Files\... could be cut at the space.
        const std::wstring expected = L'"' + win32_shell::executable_path() + L'"';
        check(value && value->type == REG_SZ, "the Run value is a string");
        check(value && value->text == expected,
              "the Run value is the executable's full path between double quotes");
        autostart::set_enabled(true);
        check(read_value(RUN_KEY, RUN_VALUE).has_value(), "enabling twice keeps one value");
        autostart::set_enabled(false);
        check(!autostart::is_enabled() && !read_value(RUN_KEY, RUN_VALUE),
              "disabling removes the value");
        autostart::set_enabled(false);
        check(!autostart::is_enabled(), "disabling twice is no error");
    } else {
        autostart::set_enabled(true);
        check(!read_value(RUN_KEY, RUN_VALUE), "a development run writes no Run value");
        check(!autostart::is_enabled(), "a development run stays off after enabling");
        // Plants a value as if another installation had written it, to show that disabling from a
        // development run does not delete it.
        win32_shell::write_user_string(RUN_KEY, RUN_VALUE, L"\"C:\\Elsewhere\\corvane.exe\"");
        autostart::set_enabled(false);
        check(read_value(RUN_KEY, RUN_VALUE).has_value(),
              "a development run leaves an existing value alone");
    }

    // Runs in both builds: being on depends on the value being there, not on which program it
    // names.
    win32_shell::write_user_string(RUN_KEY, RUN_VALUE, L"\"C:\\Elsewhere\\corvane.exe\"");
    check(autostart::is_enabled(), "a value naming another executable still counts as on");

    win32_shell::delete_user_value(RUN_KEY, RUN_VALUE);
    // With nothing saved, the delete just above already leaves the key as it was found.
    if (saved)
        win32_shell::write_user_string(RUN_KEY, RUN_VALUE, saved->text);
}

} // namespace

int main()
{
    // Names the branch of check_autostart that this run takes, so the output of the two builds can
    // be told apart.
    std::printf("%s build\n", autostart::is_packaged_run() ? "packaged" : "development");
    check_app_user_model_id();
    check_registry_values();
    check_executable_path();
    check_autostart();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
