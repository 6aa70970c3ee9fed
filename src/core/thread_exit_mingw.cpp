#include "core/thread_exit.h"

#include <QByteArray>

void make_thread_exit_safe()
{
    // Read by Qt once, when it compiles its first pattern.
    qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
}
