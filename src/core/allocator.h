#pragma once

// Sets how the process's memory allocator hands memory back, once at
// start-up before any other thread runs. With glibc:
// - a block of 256 kB or more (an answer's body, the parser's buffers) is
//   mapped on its own and unmapped when freed. The threshold is fixed:
//   glibc otherwise raises it to the largest such block freed, and later
//   blocks of that size stay in the heap's pages after they are freed;
// - every thread allocates from one arena, so the short-lived fetch threads
//   leave no arenas of their own holding pages between fetches.
// Elsewhere it does nothing.
void configure_allocator();
