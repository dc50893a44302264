#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace test
{

/// A small HTTP(S) server on 127.0.0.1 for network tests, on libmicrohttpd
/// with one thread per connection. Paths are answered by handlers; unknown
/// paths get a 404. Every request it receives is recorded.
class LocalHttpServer
{
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Request
    {
        std::string method;
        std::string path;
        Fields headers; // in received order
        std::string body;
        /// The first field of that name (any case), or "" when absent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    struct Reply
    {
        int status = 200;
        Fields headers;
        std::string body;
        /// When set, the body is `size` bytes made by `fill(offset, out, count)`.
        std::function<void(uint64_t, char*, size_t)> fill;
        uint64_t size = 0;
        /// Sent without a length (chunked), so the client cannot know it ahead.
        bool chunked = false;
        /// The connection is dropped after this many body bytes.
        uint64_t cutAfter = UINT64_MAX;
        /// No more body bytes come after this many, until the server stops.
        uint64_t stallAfter = UINT64_MAX;
    };

    using Handler = std::function<Reply(const Request&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    /// Listens on a free port of 127.0.0.1; with a certificate and key (PEM)
    /// it speaks HTTPS. False when it cannot.
    bool start(const std::string& certificatePem = {}, const std::string& keyPem = {});
    void stop();

    /// Registers the handler of `path` (the part before any "?").
    void route(const std::string& path, Handler handler);

    uint16_t port() const { return m_port; }
    /// "http(s)://host:port" followed by `path`.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

    std::vector<Request> requests() const;
    /// Waits until at least `count` requests have been recorded or `timeout` passes; whether they were.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    /// A reply of the request as plain text: the method line, one
    /// "Name: value" line per header field, an empty line, then the body.
    static Reply echo(const Request& request);

private:
    friend struct LocalHttpServerCallbacks; // libmicrohttpd's C callbacks

    MHD_Daemon* m_daemon = nullptr;
    uint16_t m_port = 0;
    bool m_tls = false;
    std::string m_certificate;
    std::string m_key;

    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_routes;
    std::vector<Request> m_requests;
    mutable std::condition_variable m_requestRecorded;
    bool m_stopping = false;
    std::condition_variable m_stopped;
};

} // namespace test
