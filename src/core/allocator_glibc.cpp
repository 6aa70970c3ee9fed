/*
 * Fixes glibc's mapping threshold at 262144 bytes and its arenas at one.
 */
#include "core/allocator.h"

#include <malloc.h>

void configure_allocator()
{
    constexpr int MAPPED_BLOCK_BYTES = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, MAPPED_BLOCK_BYTES);
    mallopt(M_ARENA_MAX, 1);
}
