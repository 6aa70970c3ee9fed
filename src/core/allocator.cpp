#include "core/allocator.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void configure_allocator()
{
#if defined(__GLIBC__)
    constexpr int MAPPED_BLOCK_BYTES = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, MAPPED_BLOCK_BYTES);
    mallopt(M_ARENA_MAX, 1);
#endif
}
