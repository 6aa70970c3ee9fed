#pragma once

#include <QString>

// What single_instance.cpp leaves to the system's own file
// (single_instance_posix.cpp, single_instance_windows.cpp), beside the
// members SingleInstance::take_lock and SingleInstance::keep_lock_fresh.
namespace single_instance_platform {

// The local socket's name for a clean, absolute profile folder.
QString socket_name(const QString &folder);

// Sixteen hex digits of the text's SHA-256, for names (single_instance.cpp).
QString short_hash(const QString &text);

} // namespace single_instance_platform
