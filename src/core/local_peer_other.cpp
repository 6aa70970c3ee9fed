/*
 * Answers true without looking at the descriptor, which stays unnamed.
 */
#include "core/local_peer.h"

bool peer_is_this_user(qintptr)
{
    return true;
}
