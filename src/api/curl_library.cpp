/*
 * Runs load() once per process and keeps its outcome, so a failed load is not tried again.
 */
#include "api/curl_library.h"

#include <mutex>

const CurlLibrary *CurlLibrary::get(QString *error)
{
    static CurlLibrary curl;
    static QString failure;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = load(curl, failure); });
    if (!loaded && error)
        *error = failure;
    return loaded ? &curl : nullptr;
}
