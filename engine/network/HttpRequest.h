#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine::network
{

class HttpClient;
class HttpResponse;

/// Member-function callback of a request: `target->*selector(client, response)`.
using SEL_HttpResponse = void (Ref::*)(HttpClient*, HttpResponse*);
using HttpResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

/// One HTTP request: method, URL, header lines, body and the callback that
/// receives the answer on the engine thread.
///
/// Built and sent on the engine thread; once sent it must not change, since
/// the client's worker reads it on its own thread.
class HttpRequest : public Ref
{
public:
    enum class Type : int32_t
    {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        /// Sent as a GET.
        NONE = 4,
    };

    /// Bodies larger than this fail the transfer unless the request sets its own cap.
    static constexpr size_t kDefaultMaxResponseSize = size_t{64} << 20;

    HttpRequest() = default;
    /// Releases the callback target.
    ~HttpRequest() override;

    void setRequestType(Type type) { m_requestType = type; }
    Type getRequestType() const { return m_requestType; }

    /// The full URL, scheme included; only http and https are fetched.
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }

    /// The body; sent only with POST and PUT.
    void setRequestData(const char* buffer, size_t length);
    const std::vector<char>& getRequestData() const { return m_requestData; }

    /// A caller's label; the client does not read it.
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }

    /// The target is retained until the request goes (null clears both).
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    /// When set, used instead of a target and selector.
    void setResponseCallback(const HttpResponseCallback& callback) { m_callback = callback; }
    Ref* getTarget() const { return m_target.get(); }
    SEL_HttpResponse getSelector() const { return m_selector; }
    const HttpResponseCallback& getCallback() const { return m_callback; }

    /// A caller's pointer, not owned; the client does not read it.
    void setUserData(void* userData) { m_userData = userData; }
    void* getUserData() const { return m_userData; }

    /// Header lines "Name: value". The value is everything after the first
    /// colon; a later line with the same name replaces an earlier one; a line
    /// without a colon goes out as "line: line".
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }

    /// Largest body accepted, in bytes; a larger one fails the transfer.
    void setMaxResponseSize(size_t bytes) { m_maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return m_maxResponseSize; }

    /// True by default. False hands a redirect back as the response (its "Location" among the headers), for
    /// callers that check where it leads before going there.
    void setFollowRedirects(bool follow) { m_followRedirects = follow; }
    bool getFollowRedirects() const { return m_followRedirects; }

    /// The time by which the whole transfer must be complete, however steadily data arrives; a request
    /// still queued or under way then fails. The default (the clock's epoch) sets none: only the client's
    /// idle limit applies.
    void setDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }
    std::chrono::steady_clock::time_point getDeadline() const { return m_deadline; }

    /// When not empty, the body is streamed to a temporary file beside this
    /// path and renamed over it only after a complete 2xx reply; the
    /// response's data then stays empty. Any other outcome leaves the path as
    /// it was.
    void setResponseFile(const std::string& path) { m_responseFile = path; }
    const std::string& getResponseFile() const { return m_responseFile; }

    /// Asks the client to end the request: one still queued is not sent, one under way ends within about a
    /// second. The callback still runs, with a failed response. Callable from any thread, also after `send`.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    /// What the worker watches during the transfer.
    const std::atomic<bool>& getCancelFlag() const { return m_cancelled; }

private:
    Type m_requestType = Type::NONE;
    std::string m_url;
    std::vector<char> m_requestData;
    std::string m_tag;
    RefPtr<Ref> m_target;
    SEL_HttpResponse m_selector = nullptr;
    HttpResponseCallback m_callback;
    void* m_userData = nullptr;
    std::vector<std::string> m_headers;
    size_t m_maxResponseSize = kDefaultMaxResponseSize;
    bool m_followRedirects = true;
    std::chrono::steady_clock::time_point m_deadline{};
    std::string m_responseFile;
    std::atomic<bool> m_cancelled{false};
};

} // namespace engine::network
