/*
 * Runs the process-wide HTTP client: engine-thread calls queue requests, and a single worker
 * thread turns each one into a PlatformRequest, runs it on an HttpAsynConnection and queues the
 * filled HttpResponse. For each response the worker posts a dispatch to the registered scheduler,
 * and that dispatch later runs the request's callback on the engine thread. Three mutex-guarded
 * pieces of state are shared between the threads: the request queue, the response queue and an
 * in-flight count that waitUntilIdle watches. Teardown, whether from the Director's reset or an
 * exit handler, pushes a sentinel to the front of the request queue, joins the worker and deletes
 * the client. A generation number stops dispatches that were posted for a destroyed client from
 * reaching a newer one.
 */
#include "engine/network/HttpClient.h"

#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TeardownRegistry.h"
#include "engine/network/CurlLibrary.h"
#include "engine/network/HttpAsynConnection.h"
#include "engine/network/HttpCookie.h"

#include <strings.h>
#include <unistd.h> // Required for: getpid()

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine::network
{

std::mutex HttpClient::s_instanceMutex;
HttpClient* HttpClient::s_instance = nullptr;
// Counts the clients created so far, so each instance gets a distinct generation; dispatches
// posted for generation 1 do nothing once the current client is generation 2.
uint64_t HttpClient::s_generation = 0;
std::mutex HttpClient::s_schedulerMutex;
StaticRefPtr<Scheduler> HttpClient::s_scheduler;

namespace
{

// NONE and GET, and any value the switch does not list, fall through to "GET".
const char* methodText(HttpRequest::Type type)
{
    switch (type)
    {
    case HttpRequest::Type::POST:
        return "POST";
    case HttpRequest::Type::PUT:
        return "PUT";
    case HttpRequest::Type::DELETE:
        return "DELETE";
    case HttpRequest::Type::GET:
    case HttpRequest::Type::NONE:
        break;
    }
    return "GET";
}

// The Director's reset ends the client and forgets its scheduler, which dies with the Director.
void registerTeardown()
{
    // call_once keeps repeated getInstance or setScheduler calls from registering the teardown
    // more than once.
    static std::once_flag registered;
    std::call_once(registered,
                   []
                   {
                       TeardownRegistry::add(TeardownStage::NETWORK, "HTTP client",
                                             []
                                             {
                                                 HttpClient::destroyInstance();
                                                 HttpClient::setScheduler(nullptr);
                                             });
                   });
}

// Field names are matched without regard to case, so "content-type" replaces an earlier
// "Content-Type" in its place rather than adding a second field; only an unmatched name is
// appended.
void setHeader(std::vector<HttpAsynConnection::Header>& headers, const std::string& name, const std::string& value)
{
    for (auto& header : headers)
    {
        if (strcasecmp(header.name.c_str(), name.c_str()) == 0)
        {
            header.value = value;
            return;
        }
    }
    headers.push_back({name, value});
}

// The thread that started the worker (the engine thread), and its process: a forked child has no worker.
std::thread::id s_engineThread;
pid_t s_engineProcess = 0;

// libcurl's set-up has OpenSSL free its locks in an exit handler: a transfer the worker still runs or
// starts after that crashes. This handler, registered after OpenSSL's, runs before it and ends the client
// (its transfer is cancelled, the worker joined). Only from the engine thread, which owns the client;
// anywhere else the process is already past saving.
void endClientAtExit()
{
    // The thread id and pid are recorded by ensureWorker, so the client is ended only when the
    // exiting thread is the one that started the worker, in the same process.
    if (std::this_thread::get_id() == s_engineThread && getpid() == s_engineProcess)
        HttpClient::destroyInstance();
}

void endClientAtExitOnce()
{
    static std::once_flag registered;
    std::call_once(registered,
                   []
                   {
                       if (std::atexit(endClientAtExit) != 0)
                           logWarning("HttpClient: can't end the client at exit; exiting during a transfer may crash");
                   });
}

// Base64 is wrapped at 64 characters per line: a 1000-byte DER gives 1336 characters, which is 20
// full lines plus one of 56, all between the BEGIN and END markers.
std::string pemFromDer(const Data& der)
{
    const std::string base64 = base64Encode(der.getBytes(), static_cast<size_t>(der.getSize()));
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (size_t i = 0; i < base64.size(); i += 64)
        pem += base64.substr(i, 64) + "\n";
    pem += "-----END CERTIFICATE-----\n";
    return pem;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    // The first transfer waits for the library; opening it starts now.
    prepare();
    registerTeardown();
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance)
    {
        // On allocation failure nullptr is returned and the next call tries again; the generation
        // is bumped only for a client that was actually created.
        s_instance = new (std::nothrow) HttpClient();
        if (s_instance)
            s_instance->m_generation = ++s_generation;
    }
    return s_instance;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        // The instance is cleared under the lock before anything else, so a dispatch that is
        // already posted finds no client and does nothing.
        client = std::exchange(s_instance, nullptr);
    }
    if (!client)
        return;
    // Setting this first aborts the transfer under way through PlatformRequest::abort and stops
    // the worker from posting a dispatch for that transfer's response.
    client->m_stopping = true;
    {
        std::lock_guard<std::mutex> lock(client->m_requestMutex);
        // The sentinel goes to the front so the worker stops after the current transfer instead of
        // working through the requests still queued.
        client->m_requestQueue.push_front(client->m_sentinel);
    }
    client->m_wakeUp.notify_one();
    if (client->m_worker.joinable())
        client->m_worker.join();
    // Released here rather than on the worker: a request's callback target
    // may be an engine object that must die on the engine thread.
    client->m_requestQueue.clear();
    client->m_responseQueue.clear();
    delete client;
}

void HttpClient::prepare()
{
    detail::CurlLibrary::openInBackground();
}

void HttpClient::setScheduler(Scheduler* scheduler)
{
    if (scheduler)
        registerTeardown();
    std::lock_guard<std::mutex> lock(s_schedulerMutex);
    // Assignment releases the previous scheduler; a null argument leaves none, so postDispatch
    // holds responses back from then on.
    s_scheduler = RefPtr<Scheduler>(scheduler);
}

// A blank request whose only use is as a stop marker: the worker compares queue entries with it by
// pointer identity.
HttpClient::HttpClient() : m_sentinel(RefPtr<HttpRequest>::adopt(new HttpRequest())) {}

HttpClient::~HttpClient()
{
    writeCookies();
}

void HttpClient::send(HttpRequest* request)
{
    ensureWorker();
    if (!request)
        return;
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        // The in-flight count rises before the request is queued, so waitUntilIdle cannot see zero
        // while the request waits for the worker.
        ++m_inFlight;
    }
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestQueue.emplace_back(request);
    }
    m_wakeUp.notify_one();
}

bool HttpClient::ensureWorker()
{
    if (!m_worker.joinable())
    {
        // Recorded for endClientAtExit, which ends the client only from this thread and this
        // process.
        s_engineThread = std::this_thread::get_id();
        s_engineProcess = getpid();
        // libcurl is set up here, before the worker exists: an exit from this thread then never meets its
        // set-up half done on the worker, and our exit handler, registered after OpenSSL's, runs first.
        if (detail::CurlLibrary::get())
            endClientAtExitOnce();
        m_worker = std::thread(&HttpClient::workerLoop, this);
    }
    return true;
}

void HttpClient::setConnectTimeout(int seconds)
{
    std::lock_guard<std::mutex> lock(m_timeoutMutex);
    m_timeoutSeconds = seconds;
}

int HttpClient::getConnectTimeout()
{
    std::lock_guard<std::mutex> lock(m_timeoutMutex);
    return m_timeoutSeconds;
}

void HttpClient::setCookieFilename(const std::string& fileName)
{
    std::string path = fileName;
    FileUtils* files = FileUtils::getInstance();
    // A relative name gets the writable path as prefix; an empty name stays empty, which turns
    // cookies off.
    if (!path.empty() && files && !files->isAbsolutePath(path))
        path = files->getWritablePath() + path;
    std::lock_guard<std::mutex> lock(m_cookieMutex);
    m_cookieFilename = path;
}

std::string HttpClient::getCookieFilename()
{
    std::lock_guard<std::mutex> lock(m_cookieMutex);
    return m_cookieFilename;
}

void HttpClient::setSSLVerification(const std::string& caFile)
{
    std::string pem;
    std::string error;
    if (!caFile.empty())
    {
        // The name up to its last "." names a DER certificate.
        const size_t dot = caFile.rfind('.');
        // Everything after the last dot is replaced: "server.pem" and "server" both become
        // "server.der".
        const std::string name = (dot == std::string::npos ? caFile : caFile.substr(0, dot)) + ".der";
        FileUtils* files = FileUtils::getInstance();
        const Data der = files ? files->getDataFromFile(files->fullPathForFilename(name)) : Data();
        if (der.getSize() > 0)
            pem = pemFromDer(der);
        else
        {
            error = "HTTP: pinned certificate " + name + " cannot be read";
            logError("%s", error.c_str());
        }
    }
    std::lock_guard<std::mutex> lock(m_sslMutex);
    m_sslCaFile = caFile;
    m_sslPem = pem;
    m_sslError = error;
}

std::string HttpClient::getSSLVerification()
{
    std::lock_guard<std::mutex> lock(m_sslMutex);
    return m_sslCaFile;
}

void HttpClient::workerLoop()
{
    for (;;)
    {
        RefPtr<HttpRequest> request;
        {
            std::unique_lock<std::mutex> lock(m_requestMutex);
            // The queue is never empty after a wait returns: destroyInstance pushes the sentinel
            // before it notifies.
            m_wakeUp.wait(lock, [this] { return !m_requestQueue.empty(); });
            request = std::move(m_requestQueue.front());
            m_requestQueue.pop_front();
        }
        if (request == m_sentinel)
            break;

        auto response = RefPtr<HttpResponse>::adopt(new HttpResponse(request.get()));
        // The response holds the request now; the engine thread releases both.
        request = nullptr;
        performTransfer(response.get(), m_messageBuffer);
        {
            std::lock_guard<std::mutex> lock(m_responseMutex);
            m_responseQueue.push_back(std::move(response));
        }
        if (!m_stopping)
            postDispatch();
        {
            std::lock_guard<std::mutex> lock(m_idleMutex);
            // The count drops only after the dispatch is posted (or held as unposted), so reaching
            // idle means every callback is queued on the scheduler.
            --m_inFlight;
        }
        m_idle.notify_all();
    }
}

bool HttpClient::waitUntilIdle(double timeoutSeconds)
{
    HttpClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        client = s_instance;
    }
    if (!client)
        return true;
    std::unique_lock<std::mutex> lock(client->m_idleMutex);
    return client->m_idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [client] { return client->m_inFlight == 0; });
}

void HttpClient::postDispatch()
{
    // Counted before the scheduler check, so that responses finished while no scheduler was set
    // are not lost: the next call posts them all, one dispatch each.
    ++m_unposted;
    std::lock_guard<std::mutex> lock(s_schedulerMutex);
    if (!s_scheduler)
    {
        logOnce("HttpClient.noScheduler", LogLevel::Warning,
                "HttpClient: no scheduler is set; responses wait until one is");
        return;
    }
    // Each dispatch captures only the generation, never the pointer; it looks the client up again
    // when it runs, so it never touches a client deleted in the meantime.
    const uint64_t generation = m_generation;
    // Responses that finished while no scheduler was set are posted now, oldest first.
    for (; m_unposted > 0; --m_unposted)
    {
        s_scheduler->performFunctionInEngineThread(
            [generation]
            {
                HttpClient* client = nullptr;
                {
                    std::lock_guard<std::mutex> instanceLock(s_instanceMutex);
                    if (s_instance && s_instance->m_generation == generation)
                        client = s_instance;
                }
                if (client)
                    client->dispatchNextResponse();
            });
    }
}

void HttpClient::performTransfer(HttpResponse* response, char* messageBuffer)
{
    HttpRequest* request = response->getHttpRequest();
    HttpAsynConnection::PlatformRequest platformRequest;
    platformRequest.method = methodText(request->getRequestType());
    platformRequest.url = request->getUrl();
    for (const std::string& line : request->getHeaders())
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            setHeader(platformRequest.headers, line, line);
        else
            setHeader(platformRequest.headers, line.substr(0, colon), line.substr(colon + 1));
    }
    // For PUT this replaces any Content-Type the caller gave, since setHeader overwrites a field
    // whose name matches regardless of case.
    if (platformRequest.method == std::string("PUT"))
        setHeader(platformRequest.headers, "Content-Type", "application/x-www-form-urlencoded");
    platformRequest.body = &request->getRequestData();
    platformRequest.timeoutSeconds = getConnectTimeout();
    platformRequest.deadline = request->getDeadline();
    platformRequest.maxResponseSize = request->getMaxResponseSize();
    platformRequest.followRedirects = request->getFollowRedirects();
    platformRequest.responseFile = request->getResponseFile();
    {
        std::lock_guard<std::mutex> lock(m_sslMutex);
        platformRequest.pinnedCertificatePem = m_sslPem;
        platformRequest.pinError = m_sslError;
    }
    platformRequest.abort = &m_stopping;
    platformRequest.cancel = &request->getCancelFlag();

    const std::string cookieFile = getCookieFilename();
    // A changed cookie file writes out the old jar before the jar is replaced, so cookies gathered
    // under the old name are kept.
    if (!cookieFile.empty() && (!m_cookie || m_cookie->getFileName() != cookieFile))
    {
        writeCookies();
        m_cookie = std::make_unique<HttpCookie>(cookieFile);
    }
    if (!cookieFile.empty())
        platformRequest.cookieJar = m_cookie.get();

    HttpAsynConnection connection;
    connection.startRequest(platformRequest);
    if (!connection.getConnError().empty())
    {
        response->setErrorBuffer(connection.getConnError());
        std::memcpy(messageBuffer, response->getErrorBuffer().c_str(), response->getErrorBuffer().size() + 1);
        response->setSucceed(false);
        // A connection failure is reported with code -1 and no headers or body, which tells it
        // apart from an HTTP error status; such a status still counts as succeeded.
        response->setResponseCode(-1);
        return;
    }

    response->setResponseCode(connection.getResponseCode());
    // The status line and the fields are joined with "\n" into one text block, giving a raw header
    // that looks like a single HTTP/1.1 response.
    std::string header =
        "HTTP/1.1 " + std::to_string(connection.getResponseCode()) + " " + connection.getStatusString();
    for (const auto& field : connection.getResponseHeader())
        header += "\n" + field.name + ": " + field.value;
    response->responseHeader().assign(header.begin(), header.end());
    response->responseData() = connection.takeResponseData();
    response->setSucceed(true);
    if (connection.receivedCookie() && platformRequest.cookieJar)
        writeCookies();
}

void HttpClient::writeCookies()
{
    if (m_cookie)
        m_cookie->writeFile();
}

void HttpClient::dispatchNextResponse()
{
    RefPtr<HttpResponse> response;
    {
        std::lock_guard<std::mutex> lock(m_responseMutex);
        // The queue may already be empty because dispatchResponseOf took this response earlier;
        // the dispatch posted for it then does nothing.
        if (m_responseQueue.empty())
            return;
        response = std::move(m_responseQueue.front());
        m_responseQueue.pop_front();
    }
    callBack(response.get());
}

bool HttpClient::dispatchResponseOf(HttpRequest* request)
{
    RefPtr<HttpResponse> response;
    {
        std::lock_guard<std::mutex> lock(m_responseMutex);
        auto found = std::find_if(m_responseQueue.begin(), m_responseQueue.end(),
                                  [request](const auto& queued) { return queued->getHttpRequest() == request; });
        // A null request never matches a queued response's request here, so it returns false the
        // same way a missing response does.
        if (!request || found == m_responseQueue.end())
            return false;
        response = std::move(*found);
        m_responseQueue.erase(found);
    }
    callBack(response.get());
    return true;
}

void HttpClient::callBack(HttpResponse* response)
{
    HttpRequest* request = response->getHttpRequest();
    if (!request)
        return;
    // A function callback takes precedence over a target and selector; a request with neither is
    // dropped silently once its response is released.
    if (request->getCallback())
        request->getCallback()(this, response);
    else if (request->getTarget() && request->getSelector())
        (request->getTarget()->*request->getSelector())(this, response);
}

} // namespace engine::network
