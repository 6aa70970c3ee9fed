/*
 * Fills the table with the addresses of the linked libcurl functions and then runs libcurl's
 * global setup.
 */
#include "api/curl_library.h"

// The library the program links, set up.
bool CurlLibrary::load(CurlLibrary &curl, QString &error)
{
    // The values go by position, so their order must match the order of the members in
    // CurlLibrary.
    curl = {&::curl_easy_init,      &::curl_easy_cleanup,       &::curl_easy_reset,     &::curl_easy_setopt,
            &::curl_easy_getinfo,   &::curl_easy_strerror,      &::curl_slist_append,   &::curl_slist_free_all,
            &::curl_multi_init,     &::curl_multi_cleanup,      &::curl_multi_add_handle,
            &::curl_multi_remove_handle, &::curl_multi_perform, &::curl_multi_poll,     &::curl_multi_info_read};
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = QStringLiteral("libcurl could not be set up");
        return false;
    }
    return true;
}
