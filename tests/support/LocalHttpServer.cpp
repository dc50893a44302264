/*
 * Serves HTTP or HTTPS on the loopback address through libmicrohttpd, recording each request and
 * answering it from a per-path handler table or with a 404. libmicrohttpd calls onRequest several
 * times per connection. The first call builds a PendingRequest from the method, url and headers,
 * later calls append upload data, and the final call records the request, runs the handler and
 * queues the reply. Plain replies are copied into a buffer response, while replies with fill,
 * cutAfter or stallAfter are streamed through onRead, which can end the body early or block until
 * stop sets m_stopping. The mutex guards routes, recorded requests and m_stopping, which the test
 * thread and connection threads share.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace test
{

namespace
{

// What one connection has received so far.
struct PendingRequest
{
    LocalHttpServer::Request request;
    bool headersTaken = false;
};

} // namespace

// Friend of LocalHttpServer, so these static C callbacks can reach its mutex, routes, recorded
// requests and condition variables through the cls pointer.
struct LocalHttpServerCallbacks
{
    // Owns a streamed reply for as long as libmicrohttpd holds the response; onStreamFree deletes
    // it.
    struct Stream
    {
        LocalHttpServer* server;
        LocalHttpServer::Reply reply;
    };

    static MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value)
    {
        // A header without a value is stored with an empty value rather than a null pointer.
        static_cast<LocalHttpServer::Fields*>(cls)->emplace_back(key, value ? value : "");
        return MHD_YES;
    }

    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                                const char* uploadData, size_t* uploadSize, void** state)
    {
        auto* server = static_cast<LocalHttpServer*>(cls);
        // *state is null on the first call for a request and keeps the PendingRequest across the
        // later calls until onCompleted deletes it.
        auto* pending = static_cast<PendingRequest*>(*state);
        if (!pending)
        {
            pending = new PendingRequest();
            pending->request.method = method;
            pending->request.path = url;
            MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &pending->request.headers);
            *state = pending;
            // Returning without queuing a reply lets libmicrohttpd go on to deliver the body, if
            // there is one.
            return MHD_YES;
        }
        if (*uploadSize > 0)
        {
            // Setting *uploadSize to 0 tells libmicrohttpd this chunk was consumed; a later call
            // with a size of 0 marks the end of the body.
            pending->request.body.append(uploadData, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }

        LocalHttpServer::Handler handler;
        {
            std::lock_guard<std::mutex> lock(server->m_mutex);
            // Recorded before the handler runs, so waitForRequests sees the request even while the
            // handler is still running.
            server->m_requests.push_back(pending->request);
            auto it = server->m_routes.find(pending->request.path);
            if (it != server->m_routes.end())
                handler = it->second;
        }
        // Notified after the lock is released; waiters recheck the count under the mutex.
        server->m_requestRecorded.notify_all();
        LocalHttpServer::Reply reply;
        if (handler)
            reply = handler(pending->request);
        else
        {
            reply.status = 404;
            reply.body = "<html><body>not found</body></html>";
            reply.headers.emplace_back("Content-Type", "text/html");
        }

        MHD_Response* response = nullptr;
        // Only a reply with no fill and no cut or stall point takes the copied-buffer path; any
        // one of these three sends it through onRead.
        if (!reply.fill && reply.cutAfter == UINT64_MAX && reply.stallAfter == UINT64_MAX)
        {
            response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
        }
        else
        {
            if (!reply.fill)
            {
                const std::string body = reply.body;
                reply.size = body.size();
                // A plain body that must be cut or stalled becomes a fill over a private copy,
                // with size set to its length, so onRead handles both kinds alike.
                reply.fill = [body](uint64_t offset, char* out, size_t count)
                { std::memcpy(out, body.data() + offset, count); };
            }
            // With chunked, the response carries no length, and the client learns the end only
            // when onRead returns end of stream.
            const uint64_t size = reply.chunked ? MHD_SIZE_UNKNOWN : reply.size;
            LocalHttpServer::Fields headers = reply.headers;
            const int status = reply.status;
            // Moving the reply into the Stream empties the local one, so its headers and status
            // are kept aside and put back below for the header loop and MHD_queue_response.
            auto* stream = new Stream{server, std::move(reply)};
            // The body is produced in blocks of up to 64 KiB; libmicrohttpd calls onStreamFree
            // when it drops the response.
            response = MHD_create_response_from_callback(size, 64 * 1024, &onRead, stream, &onStreamFree);
            reply.headers = std::move(headers);
            reply.status = status;
        }
        for (const auto& [name, value] : reply.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        // Queuing keeps a reference of its own, so releasing ours here leaves the response alive
        // until it is sent.
        MHD_destroy_response(response);
        return result;
    }

    static void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
    {
        // Runs once the request ends, however it ends, freeing the state made on the first
        // onRequest call.
        delete static_cast<PendingRequest*>(*state);
        *state = nullptr;
    }

    static ssize_t onRead(void* cls, uint64_t position, char* buffer, size_t max)
    {
        auto* stream = static_cast<Stream*>(cls);
        const LocalHttpServer::Reply& reply = stream->reply;
        // Each read stops at cutAfter and stallAfter (see the min steps below), so the next read
        // begins exactly there and lands in these checks. With size 100000, cutAfter 70000 and max
        // 65536, the reads give 65536 bytes, then min(65536, 34464, 4464) = 4464, and the read at
        // 70000 ends with an error, dropping the connection.
        if (position >= reply.cutAfter)
            return MHD_CONTENT_READER_END_WITH_ERROR;
        if (position >= reply.stallAfter)
        {
            LocalHttpServer* server = stream->server;
            std::unique_lock<std::mutex> lock(server->m_mutex);
            // Holds the connection until stop sets m_stopping or 30 seconds pass; either way the
            // body then ends with an error instead of completing.
            server->m_stopped.wait_for(lock, std::chrono::seconds(30), [server] { return server->m_stopping; });
            return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        // For a chunked reply this is the only way the body ends normally.
        if (position >= reply.size)
            return MHD_CONTENT_READER_END_OF_STREAM;
        uint64_t count = std::min<uint64_t>(max, reply.size - position);
        count = std::min(count, reply.cutAfter - position);
        count = std::min(count, reply.stallAfter - position);
        reply.fill(position, buffer, static_cast<size_t>(count));
        return static_cast<ssize_t>(count);
    }

    // Deleting the Stream also frees the fill closure and any body copy it captured.
    static void onStreamFree(void* cls) { delete static_cast<Stream*>(cls); }
};

// Linear case-insensitive scan that returns the first match, so a repeated field yields its
// earliest value.
std::string LocalHttpServer::Request::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
    {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

// Unlike header, this tells an absent field apart from one present with an empty value.
bool LocalHttpServer::Request::hasHeader(const std::string& name) const
{
    for (const auto& field : headers)
    {
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

LocalHttpServer::LocalHttpServer() = default;

LocalHttpServer::~LocalHttpServer()
{
    // Stops the daemon before the members go away, since connection threads use this object.
    stop();
}

bool LocalHttpServer::start(const std::string& certificatePem, const std::string& keyPem)
{
    // A second start first shuts down the running daemon; m_stopping is then cleared so that new
    // stalled reads wait again.
    stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    // The PEM texts are kept in members so the c_str pointers handed to libmicrohttpd outlive this
    // call.
    m_certificate = certificatePem;
    m_key = keyPem;
    m_tls = !certificatePem.empty();

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0; // any free port
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // Each connection gets its own thread, so a reply stalled in onRead blocks only that
    // connection.
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD;
    if (m_tls)
        flags |= MHD_USE_TLS;
    const sockaddr* socketAddress = reinterpret_cast<const sockaddr*>(&address);
    if (m_tls)
    {
        m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &LocalHttpServerCallbacks::onRequest, this,
                                    MHD_OPTION_SOCK_ADDR, socketAddress, MHD_OPTION_NOTIFY_COMPLETED,
                                    &LocalHttpServerCallbacks::onCompleted, this, MHD_OPTION_HTTPS_MEM_KEY,
                                    m_key.c_str(), MHD_OPTION_HTTPS_MEM_CERT, m_certificate.c_str(), MHD_OPTION_END);
    }
    else
    {
        m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &LocalHttpServerCallbacks::onRequest, this,
                                    MHD_OPTION_SOCK_ADDR, socketAddress, MHD_OPTION_NOTIFY_COMPLETED,
                                    &LocalHttpServerCallbacks::onCompleted, this, MHD_OPTION_END);
    }
    if (!m_daemon)
        return false;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    // Port 0 was only a request for any free port, so the bound port is read back; a lookup that
    // gives none counts as a failed start.
    m_port = info ? info->port : 0;
    return m_port != 0;
}

void LocalHttpServer::stop()
{
    if (!m_daemon)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set and notified before MHD_stop_daemon so that stalled onRead calls return at once
        // rather than after their 30 seconds.
        m_stopping = true;
    }
    m_stopped.notify_all();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    // Reset so that url reports port 0 until the next start.
    m_port = 0;
}

void LocalHttpServer::route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second registration of the same path replaces the first; lookup uses the exact url string
    // libmicrohttpd passes.
    m_routes[path] = std::move(handler);
}

std::string LocalHttpServer::url(const std::string& path, const std::string& host) const
{
    return std::string(m_tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the mutex, so the test can read it while connection threads keep
    // appending.
    return m_requests;
}

bool LocalHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is rechecked under the mutex after each wakeup, and requests recorded before
    // the call count too.
    return m_requestRecorded.wait_for(lock, timeout, [this, count] { return m_requests.size() >= count; });
}

LocalHttpServer::Reply LocalHttpServer::echo(const Request& request)
{
    Reply reply;
    // A GET with the single header Host: h and no body echoes as the text GET\nHost: h\n\n.
    reply.body = request.method + "\n";
    for (const auto& [name, value] : request.headers)
        reply.body += name + ": " + value + "\n";
    reply.body += "\n" + request.body;
    reply.headers.emplace_back("Content-Type", "text/plain");
    return reply;
}

} // namespace test
