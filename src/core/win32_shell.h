#pragma once

// The few Windows shell and registry calls the application makes, kept in one
// place and free of Qt so that they can be compiled for Windows on any build
// machine. Everything takes and returns plain wide strings and booleans.
// Registry paths are relative to HKEY_CURRENT_USER.
//
// On other systems every function is a stand-in that does nothing and
// answers false (or an empty text): win32_shell_none.cpp in place of
// win32_shell.cpp.

#include <string>

namespace win32_shell {

// True in the Windows program.
bool is_windows();

// Sets the process's explicit AppUserModelID. True on success.
bool set_process_app_user_model_id(const std::wstring &id);

// Creates or opens the key and writes the string value (REG_SZ), replacing
// an older value. True on success.
bool write_user_string(const std::wstring &key_path, const std::wstring &name,
                       const std::wstring &value);

// True when the key can be opened for reading and holds a value of that
// name, whatever its type and content.
bool user_value_exists(const std::wstring &key_path, const std::wstring &name);

// Creates or opens the key and deletes the value. A value that is already
// missing counts as deleted. True on success.
bool delete_user_value(const std::wstring &key_path, const std::wstring &name);

// The full path of the running executable, empty when it cannot be read.
std::wstring executable_path();

} // namespace win32_shell
