/*
 * Satisfies the start-up call with an empty body, changing no setting.
 */
#include "core/thread_exit.h"

void make_thread_exit_safe() {}
