/*
 * Opens libcurl at run time, looks up its functions by name to fill the table, then runs the
 * global setup. The first step that fails ends the load, with its reason in error.
 */
#include "api/curl_library.h"

#include <QLibrary>

#include <type_traits>

namespace {

// Every function, or false (and the first one missing in *missing).
bool resolve(QLibrary &library, CurlLibrary &curl, QString *missing)
{
    bool complete = true;
    const auto take = [&](auto &function, const char *name) {
        // resolve() returns an untyped function pointer; the cast gives it the type of the member
        // it is stored in, with decltype's reference removed.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        if (!function && complete) {
            complete = false;
            *missing = QString::fromLatin1(name);
        }
    };
    take(curl.easy_init, "curl_easy_init");
    take(curl.easy_cleanup, "curl_easy_cleanup");
    take(curl.easy_reset, "curl_easy_reset");
    take(curl.easy_setopt, "curl_easy_setopt");
    take(curl.easy_getinfo, "curl_easy_getinfo");
    take(curl.easy_strerror, "curl_easy_strerror");
    take(curl.slist_append, "curl_slist_append");
    take(curl.slist_free_all, "curl_slist_free_all");
    take(curl.multi_init, "curl_multi_init");
    take(curl.multi_cleanup, "curl_multi_cleanup");
    take(curl.multi_add_handle, "curl_multi_add_handle");
    take(curl.multi_remove_handle, "curl_multi_remove_handle");
    take(curl.multi_perform, "curl_multi_perform");
    take(curl.multi_poll, "curl_multi_poll");
    take(curl.multi_info_read, "curl_multi_info_read");
    return complete;
}

} // namespace

// Loads libcurl and sets it up; the library stays loaded until the process
// ends.
bool CurlLibrary::load(CurlLibrary &curl, QString &error)
{
    // On Linux, version 4 selects libcurl.so.4. QLibrary's destructor does not unload it, so the
    // pointers stay valid after the return.
    QLibrary library(QStringLiteral("curl"), 4);
    if (!library.load()) {
        error = QStringLiteral("could not load libcurl: %1").arg(library.errorString());
        return false;
    }
    const auto global_init = reinterpret_cast<decltype(&::curl_global_init)>(library.resolve("curl_global_init"));
    // Set beforehand for a null global_init: || then skips resolve(), which would otherwise put
    // the first missing name here.
    QString missing = QStringLiteral("curl_global_init");
    if (!global_init || !resolve(library, curl, &missing)) {
        error = QStringLiteral("libcurl has no %1").arg(missing);
        return false;
    }
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = QStringLiteral("libcurl could not be set up");
        return false;
    }
    return true;
}
