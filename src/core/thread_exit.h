#pragma once

// Makes the end of a thread safe, once at start-up before any other thread
// runs and before any regular expression is made.
//
// With MinGW, a thread's thread_local objects live in memory that the
// runtime frees when the thread ends, and on Windows it frees it before it
// runs their destructors. Qt keeps one such object for its regular
// expressions' compiled (JIT) matching, on every thread that matched one;
// its destructor then reads freed memory, and the process crashes when
// another thread has had that memory meanwhile (reading the font folder on
// the start-up's font thread matches the file names). There, Qt's regular
// expressions are interpreted instead (QT_ENABLE_REGEXP_JIT=0), which never
// makes that object; the program's few patterns lose nothing that shows.
// Elsewhere it does nothing.
void make_thread_exit_safe();
