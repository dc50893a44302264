#pragma once

#include <curl/curl.h>

namespace engine::network::detail
{

/// The libcurl entry points the HTTP client uses, from the library opened on first use. Linking libcurl
/// would load it, and the two dozen TLS, compression, name and authentication libraries it needs, before
/// `main` at every start; opened on demand, and on a worker thread while the GL set-up runs, nobody waits
/// for them.
struct CurlLibrary
{
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;

    /// The library with all of the above, opened and globally set up by the first call; null when it cannot be
    /// opened, lacks one of them or its set-up fails (logged once). Stays open until the process ends. Any thread:
    /// a call while another opens it waits for that. The set-up runs on the first caller's thread, which should
    /// be the one that may end the process (the engine thread), so that no exit meets it half done.
    static const CurlLibrary* get();
    /// Maps the library and binds its entry points on a worker thread, unless that has been asked for already;
    /// `get` then only waits for the rest of the loading, if any, and sets it up. No set-up runs on the worker.
    static void openInBackground();
};

} // namespace engine::network::detail
