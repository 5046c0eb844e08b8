#pragma once

#include <curl/curl.h>

namespace kelvo::providers {

// The functions of libcurl the transport calls, looked up in the library at run time. libcurl
// brings the TLS, Kerberos, LDAP and SSH libraries with it, and loading and initialising them
// takes longer than building the whole main window; a start that asks no catalogue should not
// wait for that, so the library is loaded when the first request is sent.
struct CurlLibrary
{
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// libcurl, loaded and initialised on the first call from whichever thread makes it; null when
// it cannot be loaded, the reason then written once to the standard error. The library stays
// loaded until the program ends.
const CurlLibrary* curlLibrary();

} // namespace kelvo::providers
