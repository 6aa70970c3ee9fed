#pragma once

#include <curl/curl.h>

#include <QString>

// The functions of libcurl that the HTTP client calls, set up once per
// process (curl_global_init) on first use.
//
// On Linux the library is loaded then, not with the program: with the
// libraries that it brings along (TLS, Kerberos, LDAP, SSH, ...) it would add
// several milliseconds to every start, before the window can show, while the
// first transfer only begins once the window is up, on a worker thread.
// Elsewhere the program links it as usual.
struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;

    // The library, loaded and set up at the first call (safe from any
    // thread); null when it cannot be loaded, and why in *error.
    static const CurlLibrary *get(QString *error = nullptr);

private:
    // Fills in the functions and sets the library up; false, and why, when
    // it cannot. Loaded on Linux (curl_library_loaded.cpp), linked
    // elsewhere (curl_library_linked.cpp).
    static bool load(CurlLibrary &curl, QString &error);
};
