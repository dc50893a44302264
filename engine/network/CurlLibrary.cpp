#include "engine/network/CurlLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

#include <future>
#include <mutex>

namespace engine::network::detail
{

namespace
{

constexpr const char* kOwner = "CurlLibrary";

// Maps the library and binds the entry points; no global set-up, so this may run on any thread at any time.
const CurlLibrary* load()
{
    void* handle = SharedLibrary::open(kOwner, ENGINE_CURL_SONAME);
    if (!handle)
        return nullptr;
    const auto bind = [handle](const char* name, auto& entry)
    { return SharedLibrary::bind(kOwner, handle, name, entry); };
    static CurlLibrary library;
    const bool complete =
        bind("curl_global_init", library.globalInit) && bind("curl_easy_init", library.easyInit) &&
        bind("curl_easy_setopt", library.easySetopt) && bind("curl_easy_perform", library.easyPerform) &&
        bind("curl_easy_getinfo", library.easyGetinfo) && bind("curl_easy_strerror", library.easyStrerror) &&
        bind("curl_easy_cleanup", library.easyCleanup) && bind("curl_slist_append", library.slistAppend) &&
        bind("curl_slist_free_all", library.slistFreeAll);
    // Kept open even when incomplete: nothing bound from it is called then, and closing could unload
    // a library the process linked itself.
    return complete ? &library : nullptr;
}

const CurlLibrary* loaded()
{
    static const CurlLibrary* const library = load();
    return library;
}

// libcurl's global set-up is not thread-safe, and the TLS library's, inside it, registers an exit handler that
// frees what the rest of the set-up still uses: an exit from another thread half way through crashes. So it runs
// on the thread that asks for the library first, the engine thread, whose exit then finds it done.
const CurlLibrary* setUp(const CurlLibrary* library)
{
    if (!library)
        return nullptr;
    if (library->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        logWarning("CurlLibrary: libcurl's global set-up failed");
        return nullptr;
    }
    return library;
}

std::once_flag s_backgroundOnce;
std::future<void> s_background;

} // namespace

const CurlLibrary* CurlLibrary::get()
{
    static const CurlLibrary* const library = setUp(loaded());
    return library;
}

void CurlLibrary::openInBackground()
{
    std::call_once(s_backgroundOnce, [] { s_background = std::async(std::launch::async, [] { loaded(); }); });
}

} // namespace engine::network::detail
