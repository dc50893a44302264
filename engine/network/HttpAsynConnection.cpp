/*
 * Runs one HTTP request to completion on the calling thread, using the libcurl entry points that
 * CurlLibrary supplies. startRequest first settles the cases that need no transfer: a pinning
 * error, cancellation, a passed deadline, or a temporary file that cannot be made. It then
 * configures a libcurl handle and blocks in easyPerform, while libcurl calls the static callbacks
 * with this object. onHeader splits headers and restarts the response at each status line, onData
 * collects or writes the body under the size cap, onProgress aborts on cancel or stall, and
 * onConnected counts connected hops. Afterwards the result becomes m_connError or a response code,
 * cookies go back to the jar, and the temporary file is renamed into place or removed.
 */
#include "engine/network/HttpAsynConnection.h"

#include "engine/network/CurlLibrary.h"
#include "engine/network/HttpCookie.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::network
{

namespace
{

// Drops spaces and tabs on the left, and also CR and LF on the right, so " text/html\r\n" gives
// "text/html".
std::string trimmed(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    return std::string(begin, end);
}

// Only reached once `perform` found the library.
const detail::CurlLibrary& libcurl()
{
    return *detail::CurlLibrary::get();
}

constexpr const char* kPastDeadline = "HTTP: not complete by the request's deadline";
constexpr const char* kCancelled = "HTTP: transfer cancelled";

// True for an empty text too.
bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

// The code of a status line ("HTTP/1.1 200 OK"): at most three digits are read, 0 when there are none.
long statusCode(const char* line, const char* end)
{
    const char* space = static_cast<const char*>(std::memchr(line, ' ', static_cast<size_t>(end - line)));
    long code = 0;
    int digits = 0;
    // "HTTP/2 404" gives 404, and "HTTP/1.1 2000 x" gives 200. A line without a space reads no
    // digits and gives 0.
    for (const char* p = space ? space + 1 : end; p < end && digits < 3 && *p >= '0' && *p <= '9'; ++p, ++digits)
        code = code * 10 + (*p - '0');
    return code;
}

// libcurl times its whole-transfer limit, the deadline, on its own clock and may end a transfer a little before
// ours reaches the deadline. Its only other limit, the connect limit, can have ended it only when shorter than
// the deadline and while the connection (TLS included) of the hop under way was still being made. `connectedHops`
// counts the hops that got their connection, or is below 0 when this libcurl does not tell.
bool endedByDeadline(CURL* curl, CURLcode result, std::chrono::milliseconds timeLeft, int connectSeconds,
                     long connectedHops)
{
    if (result != CURLE_OPERATION_TIMEDOUT)
        return false;
    // A connect limit at least as long as the time left cannot have fired first, so 5000 ms left
    // against a 10 s limit counts as the deadline. A limit of 0 counts as 1 s, as in
    // setConnectionOptions.
    if (timeLeft.count() <= std::max(connectSeconds, 1) * 1000LL)
        return true;
    if (connectedHops >= 0)
    {
        // Every redirect followed started a hop; the one under way is the last.
        long redirects = 0;
        // With 2 connected hops and 1 redirect, the hop under way had connected, which rules out
        // the connect limit. With 1 and 1 it had not, so the time-out is put down to the connect
        // limit.
        return libcurl().easyGetinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK &&
               connectedHops > redirects;
    }
    // Summed over all hops: right only when there was no redirect.
    curl_off_t connectedAfter = 0;
    return libcurl().easyGetinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &connectedAfter) == CURLE_OK && connectedAfter > 0;
}

// Reserved for a body before it arrives, whatever length is announced; the rest grows with the bytes.
constexpr size_t kFirstBodyReserve = 64 * 1024;

} // namespace

// The listed codes get exact phrases. Any other code gets its class by hundreds, so 418 gives
// "Client Error", and 0 or 600 give "Unknown".
const char* HttpAsynConnection::reasonPhrase(long code)
{
    switch (code)
    {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 203:
        return "Non-Authoritative Information";
    case 204:
        return "No Content";
    case 205:
        return "Reset Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 305:
        return "Use Proxy";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 407:
        return "Proxy Authentication Required";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 417:
        return "Expectation Failed";
    case 421:
        return "Misdirected Request";
    case 422:
        return "Unprocessable Content";
    case 426:
        return "Upgrade Required";
    case 428:
        return "Precondition Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 451:
        return "Unavailable For Legal Reasons";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    case 511:
        return "Network Authentication Required";
    default:
        break;
    }
    switch (code / 100)
    {
    case 1:
        return "Informational";
    case 2:
        return "Success";
    case 3:
        return "Redirection";
    case 4:
        return "Client Error";
    case 5:
        return "Server Error";
    default:
        return "Unknown";
    }
}

void HttpAsynConnection::startRequest(const PlatformRequest& request)
{
    // Kept for the callbacks, which read limits and flags through it. It points at the caller's
    // request while this call runs and is cleared after the transfer.
    m_request = &request;
    resetResponse();

    // Each early exit sets m_finish before any handle exists, so there is no handle to clean up.
    if (!request.pinError.empty())
    {
        m_connError = request.pinError;
        m_finish = true;
        return;
    }
    if (request.cancel && request.cancel->load())
    {
        m_connError = kCancelled;
        m_finish = true;
        return;
    }
    // A default-constructed time point means no deadline. timeLeft is then meaningless and is used
    // only when hasDeadline holds.
    const bool hasDeadline = request.deadline != std::chrono::steady_clock::time_point{};
    const auto timeLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline - std::chrono::steady_clock::now());
    if (hasDeadline && timeLeft.count() <= 0)
    {
        m_connError = kPastDeadline;
        m_finish = true;
        return;
    }
    // The temporary file exists from here on, so each later failure must remove it with
    // finishFile(false).
    if (!request.responseFile.empty() && !openTempFile())
    {
        m_connError = "HTTP: cannot create a temporary file beside " + request.responseFile;
        m_finish = true;
        return;
    }

    if (!detail::CurlLibrary::get())
    {
        m_connError = "HTTP: libcurl is not available";
        finishFile(false);
        m_finish = true;
        return;
    }
    CURL* curl = libcurl().easyInit();
    if (!curl)
    {
        m_connError = "HTTP: libcurl could not be started";
        finishFile(false);
        m_finish = true;
        return;
    }
    // libcurl writes its message into this buffer during the transfer, so it must outlive
    // easyPerform; describeFailure reads it afterwards.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    libcurl().easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // -1 means no whole-transfer limit.
    setConnectionOptions(curl, request, hasDeadline ? timeLeft.count() : -1);
    setMethodOptions(curl, request);
    curl_slist* headers = makeHeaderList(request);
    libcurl().easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    setCallbackOptions(curl, request);

    const CURLcode result = libcurl().easyPerform(curl);
    // The header list must stay alive until easyPerform returns, and it is freed as soon as it
    // does.
    libcurl().slistFreeAll(headers);

    if (result != CURLE_OK)
    {
        // A time-out near the deadline is reported as the deadline rather than in libcurl's own
        // wording.
        m_connError = hasDeadline && endedByDeadline(curl, result, timeLeft, request.timeoutSeconds, m_connectedHops)
                          ? kPastDeadline
                          : describeFailure(result, errorBuffer, hasDeadline);
        // A failed transfer keeps no partial body, and its memory is released.
        m_responseData.clear();
        m_responseData.shrink_to_fit();
    }
    else
    {
        // libcurl's reading of the last status line is the final word.
        long code = 0;
        if (libcurl().easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code != m_responseCode)
            setResponseCode(code);
        if (request.cookieJar)
            keepCookies(curl, request.cookieJar);
    }
    // This runs on failure too: with no status line, code 0 gives "Unknown".
    m_statusString = reasonPhrase(m_responseCode);
    // The body reaches responseFile only for a completed transfer whose code isSuccessCode
    // accepts; otherwise the temporary file is removed.
    finishFile(result == CURLE_OK && isSuccessCode(m_responseCode));
    libcurl().easyCleanup(curl);
    m_request = nullptr;
    m_finish = true;
}

// Clears every per-response flag and counter. m_lastProgressBytes starts at -1, so the first
// onProgress call always records a time.
void HttpAsynConnection::resetResponse()
{
    m_finish = false;
    m_connError.clear();
    m_responseCode = 0;
    m_inHeaderBlock = false;
    m_bodyStarted = false;
    m_statusString.clear();
    m_responseHeader.clear();
    m_responseData.clear();
    m_hasResponseError = false;
    m_receivedCookie = false;
    m_bodySize = 0;
    m_overCap = false;
    m_fileFailed = false;
    m_idleTooLong = false;
    m_lastProgressBytes = -1;
    m_connectedHops = 0;
}

void HttpAsynConnection::setConnectionOptions(void* curlHandle, const PlatformRequest& request, long long deadlineMs)
{
    CURL* curl = static_cast<CURL*>(curlHandle);
    libcurl().easySetopt(curl, CURLOPT_URL, request.url.c_str());
    libcurl().easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A transfer aborted during a slow host-name look-up ends at once, rather than when the look-up gives up; the
    // look-up's thread finishes on its own.
    libcurl().easySetopt(curl, CURLOPT_QUICK_EXIT, 1L);
    // Only HTTP and HTTPS are allowed, both for the first request and for any redirect target.
    libcurl().easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    libcurl().easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    libcurl().easySetopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    // When followRedirects is set, kMaxRedirects caps how many redirects libcurl follows.
    libcurl().easySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Both the peer certificate and the host name are checked; the value 2 requires the name to
    // match.
    libcurl().easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    libcurl().easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.pinnedCertificatePem.empty())
    {
        // The pinned certificate is the only anchor: the system store is off.
        // libcurl copies the blob (CURL_BLOB_COPY) while the option is set.
        curl_blob pin{};
        pin.data = const_cast<char*>(request.pinnedCertificatePem.data());
        pin.len = request.pinnedCertificatePem.size();
        pin.flags = CURL_BLOB_COPY;
        libcurl().easySetopt(curl, CURLOPT_CAINFO_BLOB, &pin);
        libcurl().easySetopt(curl, CURLOPT_CAINFO, nullptr);
        libcurl().easySetopt(curl, CURLOPT_CAPATH, nullptr);
    }
    // The time-out is an idle limit, checked in onProgress, rather than a cap on the whole
    // transfer: large bodies may take long.
    libcurl().easySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(request.timeoutSeconds, 1)));
    // Caps the whole transfer at the time left, as measured once before it started.
    if (deadlineMs >= 0)
        libcurl().easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadlineMs));
    // libcurl refuses an announced length above the cap; onData enforces the cap on the bytes that
    // actually arrive.
    libcurl().easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseSize));
}

void HttpAsynConnection::setMethodOptions(void* curlHandle, const PlatformRequest& request)
{
    CURL* curl = static_cast<CURL*>(curlHandle);
    // POST and PUT both send a body from memory, and PUT only changes the method name. Any method
    // other than these and DELETE becomes a GET.
    if (request.method == "POST" || request.method == "PUT")
    {
        // A non-null empty field list for a body-less POST keeps libcurl from asking its read
        // callback for a body.
        static const char kEmpty[] = "";
        const bool hasBody = request.body && !request.body->empty();
        libcurl().easySetopt(curl, CURLOPT_POST, 1L);
        libcurl().easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(hasBody ? request.body->size() : 0));
        // The body is handed over by pointer, so it must stay alive until easyPerform returns
        // inside startRequest.
        libcurl().easySetopt(curl, CURLOPT_POSTFIELDS, hasBody ? request.body->data() : kEmpty);
        if (request.method == "PUT")
            libcurl().easySetopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    else if (request.method == "DELETE")
    {
        libcurl().easySetopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    else
    {
        libcurl().easySetopt(curl, CURLOPT_HTTPGET, 1L);
    }
}

curl_slist* HttpAsynConnection::makeHeaderList(const PlatformRequest& request)
{
    curl_slist* headers = nullptr;
    bool callerSetExpect = false;
    for (const Header& header : request.headers)
    {
        // Names are compared without case, so "expect" also counts as the caller's own.
        callerSetExpect = callerSetExpect || strcasecmp(header.name.c_str(), "Expect") == 0;
        // "Name;" is libcurl's way to send a field with an empty value.
        const std::string line = isBlank(header.value) ? header.name + ";" : header.name + ":" + header.value;
        headers = libcurl().slistAppend(headers, line.c_str());
    }
    if (!callerSetExpect)
        headers = libcurl().slistAppend(headers, "Expect:"); // no wait for "100 Continue" before a body
    return headers;
}

void HttpAsynConnection::setCallbackOptions(void* curlHandle, const PlatformRequest& request)
{
    CURL* curl = static_cast<CURL*>(curlHandle);
    // Each callback gets this object as its data pointer, which is why the callbacks are static
    // and cast it back.
    libcurl().easySetopt(curl, CURLOPT_HEADERFUNCTION, &HttpAsynConnection::onHeader);
    libcurl().easySetopt(curl, CURLOPT_HEADERDATA, this);
    libcurl().easySetopt(curl, CURLOPT_WRITEFUNCTION, &HttpAsynConnection::onData);
    libcurl().easySetopt(curl, CURLOPT_WRITEDATA, this);
    libcurl().easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    libcurl().easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpAsynConnection::onProgress);
    libcurl().easySetopt(curl, CURLOPT_XFERINFODATA, this);
    // onConnected counts hops only when libcurl accepts both options. Otherwise -1 makes
    // endedByDeadline fall back on the summed connect time.
    if (libcurl().easySetopt(curl, CURLOPT_PREREQFUNCTION, &HttpAsynConnection::onConnected) != CURLE_OK ||
        libcurl().easySetopt(curl, CURLOPT_PREREQDATA, this) != CURLE_OK)
        m_connectedHops = -1;
    if (request.cookieJar)
    {
        // The handle's own cookie store stands for the platform's: it gets the jar's cookie for the URL and
        // applies the rules of each hop, redirects included.
        libcurl().easySetopt(curl, CURLOPT_COOKIEFILE, "");
        // Only the one cookie the jar matches for the first URL is loaded into the handle.
        if (const CookieInfo* cookie = request.cookieJar->getMatchCookie(request.url))
            libcurl().easySetopt(curl, CURLOPT_COOKIELIST, HttpCookie::toLine(*cookie).c_str());
    }
}

std::string HttpAsynConnection::describeFailure(int result, const char* errorBuffer, bool hasDeadline) const
{
    const PlatformRequest& request = *m_request;
    char text[128];
    // Order matters here. A cap, file or stall abort makes libcurl report a generic write or
    // callback error, so these flags are checked before the result code.
    if (m_overCap || result == CURLE_FILESIZE_EXCEEDED)
    {
        std::snprintf(text, sizeof text, "HTTP: response body larger than the limit of %zu bytes",
                      request.maxResponseSize);
        return text;
    }
    if (m_fileFailed)
        return "HTTP: cannot write the body to " + request.responseFile;
    if (m_idleTooLong)
    {
        std::snprintf(text, sizeof text, "HTTP: no data for %d seconds", std::max(request.timeoutSeconds, 1));
        return text;
    }
    // A time-out counts as the deadline only when the steady clock has also reached it; otherwise
    // libcurl's message is used.
    if (result == CURLE_OPERATION_TIMEDOUT && hasDeadline && std::chrono::steady_clock::now() >= request.deadline)
        return kPastDeadline;
    if (result == CURLE_ABORTED_BY_CALLBACK)
        return kCancelled;
    // Uses libcurl's detailed message when it wrote one, and otherwise the generic text for the
    // code.
    return errorBuffer[0] ? errorBuffer : libcurl().easyStrerror(static_cast<CURLcode>(result));
}

void HttpAsynConnection::keepCookies(void* curlHandle, HttpCookie* jar)
{
    curl_slist* list = nullptr;
    // The list holds every cookie in the handle's store, each as one text line, including the one
    // loaded from the jar.
    if (libcurl().easyGetinfo(static_cast<CURL*>(curlHandle), CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    CookieInfo cookie;
    for (curl_slist* item = list; item; item = item->next)
    {
        // cookie is reused; fromLine fills it for each line before the jar takes it.
        if (HttpCookie::fromLine(item->data, &cookie))
            jar->updateOrAddCookie(&cookie);
    }
    libcurl().slistFreeAll(list);
}

void HttpAsynConnection::beginResponse(long code)
{
    // A new status line (redirect or interim reply): what came before belongs to another response.
    setResponseCode(code);
    m_inHeaderBlock = true;
    m_bodyStarted = false;
    m_responseHeader.clear();
    m_responseData.clear();
    m_bodySize = 0;
    // The file is emptied and rewound so that an earlier response's body does not stay in front of
    // the final one. A failure marks the file as failed, and finishFile then discards it.
    if (m_fileDescriptor >= 0 && (ftruncate(m_fileDescriptor, 0) != 0 || lseek(m_fileDescriptor, 0, SEEK_SET) != 0))
        m_fileFailed = true;
}

void HttpAsynConnection::setResponseCode(long code)
{
    m_responseCode = code;
    // m_responseError is written only for a failing code; a success code just clears the flag.
    m_hasResponseError = !isSuccessCode(code);
    if (m_hasResponseError)
        m_responseError = ResponseError{kBackendErrorDomain, code, "Bad HTTP Response Code"};
}

size_t HttpAsynConnection::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<HttpAsynConnection*>(self);
    // libcurl hands over one whole header line per call, line ending included. Returning a count
    // other than length would abort the transfer.
    const size_t length = size * count;
    const char* end = data + length;
    // Only the first line of a block is a status line: a field named "HTTP/..." inside one, or a trailer after
    // the body, is not a new response.
    if (!connection->m_inHeaderBlock && !connection->m_bodyStarted && length >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
    {
        connection->beginResponse(statusCode(data, end));
        return length;
    }
    if (length > 0 && (data[0] == ' ' || data[0] == '\t'))
    {
        // A folded line continues the previous field's value.
        if (!connection->m_responseHeader.empty())
            connection->m_responseHeader.back().value += " " + trimmed(data, end);
        return length;
    }
    const char* colon = static_cast<const char*>(std::memchr(data, ':', length));
    if (!colon)
    {
        // A line with no colon is dropped. A blank one also closes the header block, so the next
        // status line can begin a new response.
        if (isBlank(trimmed(data, end)))
            connection->m_inHeaderBlock = false; // the blank line closing the header block
        return length;
    }
    Header header{trimmed(data, colon), trimmed(colon + 1, end)};
    if (strcasecmp(header.name.c_str(), "Set-Cookie") == 0)
        connection->m_receivedCookie = true;
    if (strcasecmp(header.name.c_str(), "Content-Length") == 0 && connection->m_fileDescriptor < 0)
    {
        // The announced length is the peer's word, not a body: reserve a little of it, the rest comes with the
        // bytes themselves.
        const unsigned long long announced = std::strtoull(header.value.c_str(), nullptr, 10);
        // With 10 MB announced and a 1 MB cap, min(64 KiB, 1 MB) reserves 64 KiB. Nothing is
        // reserved when the body goes to a file.
        const size_t limit = std::min(kFirstBodyReserve, connection->m_request->maxResponseSize);
        connection->m_responseData.reserve(static_cast<size_t>(std::min<unsigned long long>(announced, limit)));
    }
    connection->m_responseHeader.push_back(std::move(header));
    return length;
}

size_t HttpAsynConnection::onData(char* data, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const size_t length = size * count;
    // m_bodySize never exceeds the cap, so the subtraction cannot wrap. With a cap of 100, 90
    // bytes kept and 20 arriving, 20 > 10 stops the transfer, because returning 0 makes libcurl
    // end with a write error.
    if (length > connection->m_request->maxResponseSize - connection->m_bodySize)
    {
        connection->m_overCap = true;
        return 0;
    }
    connection->m_bodySize += length;
    // Marks the body as begun, so a later header line (a trailer) is not read as a new status
    // line.
    connection->m_bodyStarted = true;
    if (connection->m_fileDescriptor < 0)
    {
        connection->m_responseData.insert(connection->m_responseData.end(), data, data + length);
        return length;
    }
    size_t written = 0;
    // write may store fewer bytes than asked, so the loop repeats until the chunk is done. An
    // error or a zero write fails the file and the transfer.
    while (written < length)
    {
        const ssize_t n = ::write(connection->m_fileDescriptor, data + written, length - written);
        if (n <= 0)
        {
            connection->m_fileFailed = true;
            return 0;
        }
        written += static_cast<size_t>(n);
    }
    return length;
}

int HttpAsynConnection::onProgress(void* self, int64_t, int64_t downloaded, int64_t, int64_t uploaded)
{
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const std::atomic<bool>* abort = connection->m_request->abort;
    const std::atomic<bool>* cancel = connection->m_request->cancel;
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK. describeFailure reports
    // that as cancelled unless m_idleTooLong is set.
    if ((abort && abort->load()) || (cancel && cancel->load()))
        return 1;
    // libcurl's own low-speed check averages over several seconds; a stall must end sooner.
    const auto now = std::chrono::steady_clock::now();
    const int64_t bytes = downloaded + uploaded;
    // Any change in the combined count, in either direction of transfer, restarts the idle clock.
    if (bytes != connection->m_lastProgressBytes)
    {
        connection->m_lastProgressBytes = bytes;
        connection->m_lastProgressTime = now;
        return 0;
    }
    // With timeoutSeconds 5, a count that stays unchanged across 5 s of calls ends the transfer; 0
    // or less counts as 1 s.
    if (now - connection->m_lastProgressTime >=
        std::chrono::seconds(std::max(connection->m_request->timeoutSeconds, 1)))
    {
        connection->m_idleTooLong = true;
        return 1;
    }
    return 0;
}

int HttpAsynConnection::onConnected(void* self, char*, char*, int, int)
{
    // Called for each request libcurl makes once its connection is ready, so each redirect
    // followed adds one.
    ++static_cast<HttpAsynConnection*>(self)->m_connectedHops;
    return CURL_PREREQFUNC_OK;
}

bool HttpAsynConnection::openTempFile()
{
    std::vector<char> path(m_request->responseFile.begin(), m_request->responseFile.end());
    const char suffix[] = ".partXXXXXX";
    // sizeof suffix includes the NUL, so the buffer is terminated for mkstemp. mkstemp replaces
    // the six X with random characters and creates the file.
    path.insert(path.end(), suffix, suffix + sizeof suffix);
    m_fileDescriptor = mkstemp(path.data());
    if (m_fileDescriptor < 0)
        return false;
    // The path is kept for the rename or the removal in finishFile.
    m_tempPath = path.data();
    return true;
}

void HttpAsynConnection::finishFile(bool keep)
{
    if (m_fileDescriptor < 0)
        return;
    // fsync runs before close, so the bytes are on disk before the rename makes them visible under
    // the final name.
    keep = keep && !m_fileFailed && fsync(m_fileDescriptor) == 0;
    // close is evaluated first in the expression, so it runs even when keep is already false.
    keep = (::close(m_fileDescriptor) == 0) && keep;
    m_fileDescriptor = -1;
    // rename replaces any existing responseFile in one step.
    if (keep && std::rename(m_tempPath.c_str(), m_request->responseFile.c_str()) != 0)
    {
        m_connError = "HTTP: cannot move the body into " + m_request->responseFile;
        keep = false;
    }
    // On any failure the temporary file is removed and responseFile is left as it was.
    if (!keep)
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

} // namespace engine::network
