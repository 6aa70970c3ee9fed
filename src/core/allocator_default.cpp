#include "core/allocator.h"

// Other C libraries keep their own ways.
void configure_allocator() {}
