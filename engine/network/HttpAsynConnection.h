#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct curl_slist;

namespace engine::network
{

class HttpCookie;

/// Performs one transfer on a libcurl easy handle and collects what it
/// yields: the final response's status, header fields in received order and
/// body, or a connection error. Worker thread only.
///
/// Every transfer checks the server: peer and host verification are always
/// on, against the system's CA store or, when a pin is given, against that
/// certificate alone. Only http and https are spoken, for redirects too, and
/// at most kMaxRedirects are followed.
class HttpAsynConnection
{
public:
    static constexpr long kMaxRedirects = 5;
    /// Domain of the error recorded for a status outside 200..299.
    static constexpr const char* kBackendErrorDomain = "EngineBackendDomain";

    struct Header
    {
        std::string name;
        std::string value;
    };

    /// What goes out. `headers` are sent as given, in order.
    struct PlatformRequest
    {
        std::string method = "GET";
        std::string url;
        std::vector<Header> headers;
        const std::vector<char>* body = nullptr; // null: no body
        int timeoutSeconds = 30;
        /// Not the epoch: the transfer fails when it is not complete by then.
        std::chrono::steady_clock::time_point deadline{};
        size_t maxResponseSize = SIZE_MAX;
        /// False: a redirect is the response, not followed.
        bool followRedirects = true;
        /// Not empty: stream the body here (see HttpRequest::setResponseFile).
        std::string responseFile;
        /// Not empty: the only trusted anchor, PEM text.
        std::string pinnedCertificatePem;
        /// Set when a pin was asked for but could not be loaded: the transfer fails with it.
        std::string pinError;
        /// The cookie jar; null: no cookies.
        HttpCookie* cookieJar = nullptr;
        /// Read during the transfer; true aborts it.
        const std::atomic<bool>* abort = nullptr;
        /// The request's own cancel flag, read likewise; a transfer cancelled before it starts never connects.
        const std::atomic<bool>* cancel = nullptr;
    };

    /// Set for a status outside 200..299; the transfer still succeeds.
    struct ResponseError
    {
        std::string domain;
        long code = 0;
        std::string description;
    };

    /// Runs the transfer to its end, on a libcurl handle of its own.
    void startRequest(const PlatformRequest& request);

    bool isFinished() const { return m_finish; }
    /// Empty unless the connection failed.
    const std::string& getConnError() const { return m_connError; }
    long getResponseCode() const { return m_responseCode; }
    const std::string& getStatusString() const { return m_statusString; }
    const std::vector<Header>& getResponseHeader() const { return m_responseHeader; }
    const std::vector<char>& getResponseData() const { return m_responseData; }
    /// Hands the body over without a copy.
    std::vector<char> takeResponseData() { return std::move(m_responseData); }
    const ResponseError* getResponseError() const { return m_hasResponseError ? &m_responseError : nullptr; }
    /// Whether any response of the transfer (redirects included) set a cookie.
    bool receivedCookie() const { return m_receivedCookie; }

    static bool isSuccessCode(long code) { return static_cast<unsigned long>(code - 200) < 100; }
    /// The standard reason phrase of `code` ("OK" for 200), or the phrase of its class.
    static const char* reasonPhrase(long code);

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onData(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, int64_t, int64_t, int64_t, int64_t);
    /// libcurl's notice that a hop's connection is made (TLS included), before its request goes.
    static int onConnected(void* self, char*, char*, int, int);
    /// Stores the cookies the handle holds after the transfer in the jar.
    static void keepCookies(void* curlHandle, HttpCookie* jar);
    /// Clears what the previous request left.
    void resetResponse();
    /// URL, TLS, limits and the deadline (`deadlineMs` below 0: none) of a libcurl handle.
    static void setConnectionOptions(void* curlHandle, const PlatformRequest& request, long long deadlineMs);
    static void setMethodOptions(void* curlHandle, const PlatformRequest& request);
    /// The request's header lines for libcurl; the caller frees the list.
    static curl_slist* makeHeaderList(const PlatformRequest& request);
    void setCallbackOptions(void* curlHandle, const PlatformRequest& request);
    /// The error text of a transfer that ended with libcurl code `result`.
    std::string describeFailure(int result, const char* errorBuffer, bool hasDeadline) const;
    void beginResponse(long code);
    void setResponseCode(long code);
    bool openTempFile();
    void finishFile(bool keep);

    const PlatformRequest* m_request = nullptr;
    bool m_finish = false;
    std::string m_connError;
    long m_responseCode = 0;
    std::string m_statusString;
    std::vector<Header> m_responseHeader;
    std::vector<char> m_responseData;
    ResponseError m_responseError;
    bool m_hasResponseError = false;
    bool m_receivedCookie = false;
    bool m_inHeaderBlock = false; // between a status line and the blank line after its fields
    bool m_bodyStarted = false;   // body bytes of the current response have arrived
    size_t m_bodySize = 0;
    bool m_overCap = false;
    bool m_fileFailed = false;
    bool m_idleTooLong = false;
    int64_t m_lastProgressBytes = -1;
    std::chrono::steady_clock::time_point m_lastProgressTime;
    long m_connectedHops = 0; // -1: this libcurl does not tell
    int m_fileDescriptor = -1;
    std::string m_tempPath;
};

} // namespace engine::network
