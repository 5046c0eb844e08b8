/*
 * Turns a shared library opened at run time into a table of typed function pointers. curlLibrary()
 * is the way in: its first call runs load(), which opens the library, fills the table through
 * resolve() and then initialises libcurl. The outcome is kept in function statics, so later calls
 * only read it, and callers get the table only when every step succeeded.
 */
#include "CurlLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace kelvo::providers {

namespace {

// The library the build was made against: its major version is part of the soname.
static_assert(LIBCURL_VERSION_MAJOR == 7 || LIBCURL_VERSION_MAJOR == 8, "libcurl's soname is libcurl.so.4");
constexpr char libraryName[] = "libcurl.so.4";

// Function is deduced from the field passed in, so the untyped address from dlsym takes the
// signature that curl.h declares.
template <typename Function> bool resolve(void* library, const char* name, Function& target)
{
    target = reinterpret_cast<Function>(::dlsym(library, name));
    if (!target)
        std::fprintf(stderr, "Kelvo: %s has no %s\n", libraryName, name);
    return target != nullptr;
}

bool load(CurlLibrary& curl)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
    // libcurl's symbols from resolving those of libraries loaded afterwards.
    void* library = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "Kelvo: cannot load %s, the catalogues cannot be asked: %s\n", libraryName,
                     ::dlerror());
        return false;
    }
    // The chain stops at the first missing name, so one name is reported and the remaining fields
    // stay null. Each name must be paired with its field by hand: curl_easy_reset and
    // curl_easy_cleanup share a signature, so swapping them would still compile.
    const bool complete = resolve(library, "curl_global_init", curl.globalInit) &&
                          resolve(library, "curl_easy_init", curl.easyInit) &&
                          resolve(library, "curl_easy_reset", curl.easyReset) &&
                          resolve(library, "curl_easy_cleanup", curl.easyCleanup) &&
                          resolve(library, "curl_easy_setopt", curl.easySetopt) &&
                          resolve(library, "curl_easy_getinfo", curl.easyGetinfo) &&
                          resolve(library, "curl_multi_init", curl.multiInit) &&
                          resolve(library, "curl_multi_cleanup", curl.multiCleanup) &&
                          resolve(library, "curl_multi_add_handle", curl.multiAddHandle) &&
                          resolve(library, "curl_multi_remove_handle", curl.multiRemoveHandle) &&
                          resolve(library, "curl_multi_perform", curl.multiPerform) &&
                          resolve(library, "curl_multi_poll", curl.multiPoll) &&
                          resolve(library, "curl_multi_info_read", curl.multiInfoRead) &&
                          resolve(library, "curl_slist_append", curl.slistAppend) &&
                          resolve(library, "curl_slist_free_all", curl.slistFreeAll);
    if (!complete)
        return false;
    // Called through the table, so it has to follow the lookups; it also comes before any handle
    // is made, as the table is not handed out until load() returns.
    if (const CURLcode code = curl.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        std::fprintf(stderr, "Kelvo: %s cannot be initialised (error %d)\n", libraryName, int(code));
        return false;
    }
    return true;
}

} // namespace

const CurlLibrary* curlLibrary()
{
    static CurlLibrary curl;
    static bool loaded = false;
    static std::once_flag once;
    // Threads arriving during the first load wait here, then read `loaded` without a lock. A load
    // that returns false still counts as done, so a failure is remembered and not tried again.
    std::call_once(once, [] { loaded = load(curl); });
    return loaded ? &curl : nullptr;
}

} // namespace kelvo::providers
