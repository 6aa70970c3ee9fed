#pragma once

#include <QtGlobal>

// Whether the process at the other end of a connected local socket (its
// descriptor) runs as this user. On Linux the kernel tells
// (local_peer_linux.cpp); elsewhere the socket file's or the pipe's own
// access rights keep other users out, and this is always true
// (local_peer_other.cpp).
bool peer_is_this_user(qintptr descriptor);
