/*
 * Asks the kernel for the peer's credentials; a failed query counts as another user.
 */
#include "core/local_peer.h"

#include <sys/socket.h>
#include <unistd.h>

bool peer_is_this_user(qintptr descriptor)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
}
