#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/StaticRefPtr.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine
{
class Scheduler;
}

namespace engine::network
{

class HttpCookie;

/// The process-wide HTTP client.
///
/// Requests queue in sending order and one worker thread transfers them one
/// at a time through libcurl. Each finished response is handed back on the
/// engine thread: the worker posts one dispatch per response to the
/// scheduler registered with `setScheduler`, looked up at each post, and the
/// dispatch calls the request's callback during that scheduler's update.
/// Callbacks therefore run in sending order.
///
/// The Director's reset (its network teardown stage) destroys the client and
/// forgets the scheduler.
///
/// Engine thread only, except where a member says otherwise. Request and
/// response stay alive during the callback and go after it unless the
/// callback retains them.
class HttpClient
{
public:
    /// The client, created on first use; null when it cannot be created.
    static HttpClient* getInstance();
    /// Drops pending requests and unhandled responses, cancels the transfer
    /// under way, joins the worker, writes the cookie file and deletes the
    /// client. No callback of the old client runs afterwards.
    static void destroyInstance();

    /// The scheduler whose engine-thread update runs the callbacks (retained;
    /// null forgets it). While none is set, finished responses wait, and are
    /// handed over after the next transfer that finds one. Callable from any thread.
    static void setScheduler(Scheduler* scheduler);
    /// Starts loading the network library on a worker thread, so that the first transfer need not wait
    /// for it (tens of milliseconds); its global set-up waits for the first send, on the engine thread.
    /// Callable from any thread, any number of times.
    static void prepare();

    /// Queues `request` (retained until its callback has run) and wakes the
    /// worker, starting it on first use. Null only starts the worker.
    void send(HttpRequest* request);
    /// Starts the worker thread unless it runs; true.
    bool ensureWorker();

    /// Idle limit of a transfer in seconds: the connection must be made, and
    /// some data must arrive, within it (30 by default).
    void setConnectTimeout(int seconds);
    int getConnectTimeout();

    /// A Netscape cookie file (a relative name lives in the writable folder).
    /// When set, transfers send and store cookies through the jar, which is
    /// read from the file before the first transfer and written back when
    /// the client goes and after each reply that sets a cookie. Empty turns
    /// cookies off.
    void setCookieFilename(const std::string& fileName);
    std::string getCookieFilename();

    /// Pins the server to one certificate: "name.der" (or "name") names a
    /// DER file found through the search paths, which becomes the only
    /// trusted anchor. Empty returns to the system's CA store. A pin that
    /// cannot be loaded makes every transfer fail until it is changed.
    void setSSLVerification(const std::string& caFile);
    std::string getSSLVerification();

    /// Hands the oldest finished response to its request's callback.
    void dispatchNextResponse();
    /// Hands the finished response of `request`, when it is queued, to its
    /// callback now, ahead of older ones; true when it did. For engine-thread
    /// code that waits for its own answer while the scheduler stands still
    /// (a page shown over the paused game); the dispatch posted for the
    /// response later finds one response fewer, and the others keep their order.
    bool dispatchResponseOf(HttpRequest* request);

    /// Waits until every request sent so far has been transferred and its
    /// dispatch posted to the scheduler (so its callback runs in the next
    /// scheduler update). True at once when no client exists; false when
    /// `timeoutSeconds` pass first. A scripted play calls it before each
    /// frame, so replies land on the same frame every run.
    static bool waitUntilIdle(double timeoutSeconds);

private:
    HttpClient();
    ~HttpClient();

    void workerLoop();
    void performTransfer(HttpResponse* response, char* messageBuffer);
    void postDispatch();
    /// Calls the callback of `response`'s request.
    void callBack(HttpResponse* response);
    void writeCookies();

    static std::mutex s_instanceMutex;
    static HttpClient* s_instance;
    static uint64_t s_generation;
    static std::mutex s_schedulerMutex;
    // Never released at exit: the worker may still post while the exit handlers run.
    static StaticRefPtr<Scheduler> s_scheduler;

    uint64_t m_generation = 0;
    std::thread m_worker;
    std::atomic<bool> m_stopping{false};

    std::mutex m_timeoutMutex;
    int m_timeoutSeconds = 30;

    std::mutex m_requestMutex;
    std::condition_variable m_wakeUp;
    std::deque<RefPtr<HttpRequest>> m_requestQueue;

    std::mutex m_responseMutex;
    std::deque<RefPtr<HttpResponse>> m_responseQueue;

    // Requests sent whose responses are not yet posted; guarded by m_idleMutex.
    std::mutex m_idleMutex;
    std::condition_variable m_idle;
    size_t m_inFlight = 0;

    std::mutex m_cookieMutex;
    std::string m_cookieFilename;

    std::mutex m_sslMutex;
    std::string m_sslCaFile;
    std::string m_sslPem;
    std::string m_sslError;

    // Worker only (and the destructor, once the worker has ended).
    std::unique_ptr<HttpCookie> m_cookie;
    char m_messageBuffer[256] = {};
    size_t m_unposted = 0; // finished responses not yet posted to a scheduler

    RefPtr<HttpRequest> m_sentinel;
};

} // namespace engine::network
