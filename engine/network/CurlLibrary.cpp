#include "engine/network/CurlLibrary.h"

#include "engine/core/Log.h"

#include <dlfcn.h> // Required for: dlopen(), dlsym(), dlerror()

#include <future>
#include <mutex>

namespace engine::network::detail
{

namespace
{

template <typename Function> bool bind(void* handle, const char* name, Function& entry)
{
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    if (!entry)
        logWarning("CurlLibrary: libcurl has no %s", name);
    return entry != nullptr;
}

const CurlLibrary* open()
{
    // The run-time name: the unversioned one comes only with the development files.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* error = dlerror();
        logWarning("CurlLibrary: cannot open libcurl: %s", error ? error : "unknown error");
        return nullptr;
    }
    static CurlLibrary library;
    const bool complete = bind(handle, "curl_global_init", library.globalInit) &&
                          bind(handle, "curl_easy_init", library.easyInit) &&
                          bind(handle, "curl_easy_setopt", library.easySetopt) &&
                          bind(handle, "curl_easy_perform", library.easyPerform) &&
                          bind(handle, "curl_easy_getinfo", library.easyGetinfo) &&
                          bind(handle, "curl_easy_strerror", library.easyStrerror) &&
                          bind(handle, "curl_easy_cleanup", library.easyCleanup) &&
                          bind(handle, "curl_slist_append", library.slistAppend) &&
                          bind(handle, "curl_slist_free_all", library.slistFreeAll);
    // Kept open even when incomplete: nothing bound from it is called then, and closing could unload
    // a library the process linked itself.
    if (!complete)
        return nullptr;
    // Before any other thread uses libcurl: its global set-up is not thread-safe.
    if (library.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        logWarning("CurlLibrary: libcurl's global set-up failed");
        return nullptr;
    }
    return &library;
}

std::once_flag s_backgroundOnce;
std::future<void> s_background;

} // namespace

const CurlLibrary* CurlLibrary::get()
{
    static const CurlLibrary* const library = open();
    return library;
}

void CurlLibrary::openInBackground()
{
    std::call_once(s_backgroundOnce, [] { s_background = std::async(std::launch::async, [] { get(); }); });
}

} // namespace engine::network::detail
