/*
 * Answers HTTP requests on the loopback address through libmicrohttpd, one thread per connection.
 * onRequest hands the method, path and the two key headers to answer, which builds a plain reply
 * in answerPlain (the record, a content file or a page) and then overlays whatever the faults file
 * sets for that exact path. The request is logged, any delay is slept out, and the body goes out
 * whole, cut short or trickled, depending on the reply. start must succeed before requests arrive;
 * the options and the TLS text it reads are then only read, so connection threads share nothing
 * but the log mutex.
 */
#include "tools/content-server/ContentServer.h"

#include "engine/json/Json.h"

#include "tools/content-server/ContentRecord.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace tools
{

namespace
{

constexpr const char* kRecordPath = "/1/classes/Trevanid";
constexpr const char* kFilesPrefix = "/files/";

// Yields the whole file as bytes. A missing path or anything that is not a regular file, such as a
// directory, gives false before any open is tried.
bool readFile(const std::string& path, std::string* out)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return !in.bad();
}

/// A file name of the content folder itself: nothing that climbs out of it or into a subfolder.
bool isPlainName(const std::string& name)
{
    // An empty name, "." and ".." would name the folder itself or its parent.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
    {
        // Control characters below 0x20 are refused along with both separators.
        if (c == '/' || c == '\\' || c < 0x20)
            return false;
    }
    return true;
}

std::string contentTypeOf(const std::string& name)
{
    // Only the text after the last dot counts, and letter case matters: "a.tar.gz" gives "gz" and
    // "A.PNG" gives "PNG", and both fall through to application/octet-stream, as does a name with
    // no dot.
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (extension == "png")
        return "image/png";
    if (extension == "plist" || extension == "xml")
        return "application/xml";
    if (extension == "json")
        return "application/json";
    if (extension == "html" || extension == "htm")
        return "text/html; charset=utf-8";
    if (extension == "css")
        return "text/css";
    if (extension == "txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// The message is placed as it stands: jsonError(404, "no such file") gives the body {"error":"no
// such file"}.
ContentServer::Reply jsonError(int status, const std::string& message)
{
    ContentServer::Reply reply;
    reply.status = status;
    reply.headers.emplace_back("Content-Type", "application/json");
    reply.body = "{\"error\":\"" + message + "\"}";
    return reply;
}

// Header names compare without letter case and the first match is replaced, so a fault that sets
// "content-type" overrides the "Content-Type" answerPlain added instead of sending both.
void setHeader(ContentServer::Fields* fields, const std::string& name, const std::string& value)
{
    for (auto& field : *fields)
    {
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
        {
            field.second = value;
            return;
        }
    }
    fields->emplace_back(name, value);
}

/// The body of a reply whose connection is dropped after a number of bytes.
struct ShortBody
{
    std::string body;
    size_t sent;
};

// With a 1,000-byte body and sent = 300, the first call copies 300 bytes. The next call starts at
// position 300, and ending with an error makes microhttpd close the connection short of the 1,000
// bytes announced.
ssize_t readShortBody(void* cls, uint64_t position, char* buffer, size_t max)
{
    const auto* stream = static_cast<ShortBody*>(cls);
    if (position >= stream->sent)
        return MHD_CONTENT_READER_END_WITH_ERROR;
    const size_t count = std::min<size_t>(max, stream->sent - size_t(position));
    std::memcpy(buffer, stream->body.data() + position, count);
    return static_cast<ssize_t>(count);
}

void freeShortBody(void* cls)
{
    delete static_cast<ShortBody*>(cls);
}

/// The body of a reply sent one byte at a time.
struct TrickledBody
{
    std::string body;
    int intervalMilliseconds;
};

// One byte per call, each after the pause. Together with the block size of 1 given at creation,
// each byte is written separately.
ssize_t readTrickledBody(void* cls, uint64_t position, char* buffer, size_t max)
{
    const auto* stream = static_cast<TrickledBody*>(cls);
    if (position >= stream->body.size())
        return MHD_CONTENT_READER_END_OF_STREAM;
    if (max == 0)
        return 0;
    // Each connection has its own thread: sleeping here holds up no other request.
    std::this_thread::sleep_for(std::chrono::milliseconds(stream->intervalMilliseconds));
    buffer[0] = stream->body[size_t(position)];
    return 1;
}

void freeTrickledBody(void* cls)
{
    delete static_cast<TrickledBody*>(cls);
}

std::string headerOf(MHD_Connection* connection, const char* name)
{
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// microhttpd calls this several times for one request. The first call only marks the request as
// seen, each upload chunk is consumed by zeroing its size, and the answer is built on the call
// that brings no more data.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char*, size_t* uploadSize, void** state)
{
    // The first call only announces the request; uploads are read and ignored.
    if (!*state)
    {
        *state = connection;
        return MHD_YES;
    }
    if (*uploadSize > 0)
    {
        *uploadSize = 0;
        return MHD_YES;
    }
    const auto* server = static_cast<const ContentServer*>(cls);
    const ContentServer::Reply reply = server->answer(method, url, headerOf(connection, "X-Parse-Application-Id"),
                                                      headerOf(connection, "X-Parse-REST-API-Key"));
    server->logRequest(method, url, reply);
    // The pause happens before any header is queued, so the client sees nothing at all until it
    // ends.
    if (reply.delayMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMilliseconds));

    MHD_Response* response = nullptr;
    // When both are set, trickling wins over the short body, though the log line mentions both.
    if (reply.trickleMilliseconds > 0)
    {
        auto* stream = new TrickledBody{reply.body, reply.trickleMilliseconds};
        response =
            MHD_create_response_from_callback(reply.body.size(), 1, &readTrickledBody, stream, &freeTrickledBody);
    }
    else if (reply.shortBody < reply.body.size())
    {
        auto* stream = new ShortBody{reply.body, reply.shortBody};
        response =
            MHD_create_response_from_callback(reply.body.size(), 64 * 1024, &readShortBody, stream, &freeShortBody);
    }
    else
    {
        // The reply is local to this call, so the bytes must be copied before it goes out of
        // scope.
        response = MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    if (!response)
        return MHD_NO;
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    // Queuing keeps its own hold on the response, so releasing this one here leaves the send
    // intact.
    MHD_destroy_response(response);
    return result;
}

} // namespace

ContentServer::ContentServer(Options options) : m_options(std::move(options)) {}

ContentServer::~ContentServer()
{
    stop();
}

bool ContentServer::start()
{
    struct stat info
    {
    };
    // The folder is checked once at start. Each file is still read fresh on every request.
    if (stat(m_options.root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        m_error = "the content folder " + m_options.root + " does not exist";
        return false;
    }
    // Either file alone turns TLS on; the reads below then fail for the empty path, and start
    // reports that both are needed.
    const bool tls = !m_options.tlsCertificateFile.empty() || !m_options.tlsKeyFile.empty();
    if (tls && (!readFile(m_options.tlsCertificateFile, &m_certificate) || !readFile(m_options.tlsKeyFile, &m_key)))
    {
        m_error = "the TLS certificate and key files must both be readable";
        return false;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from other machines
    const auto* socketAddress = reinterpret_cast<const sockaddr*>(&address);
    // A thread per connection is what lets readTrickledBody and the delay sleep without holding up
    // other requests.
    const unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | (tls ? MHD_USE_TLS : 0);
    if (tls)
    {
        m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR, socketAddress,
                                    MHD_OPTION_HTTPS_MEM_KEY, m_key.c_str(), MHD_OPTION_HTTPS_MEM_CERT,
                                    m_certificate.c_str(), MHD_OPTION_END);
    }
    else
    {
        m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR, socketAddress,
                                    MHD_OPTION_END);
    }
    if (!m_daemon)
    {
        m_error = "could not listen on 127.0.0.1:" + std::to_string(m_options.port) +
                  (tls ? " (or the TLS certificate and key were refused)" : "");
        return false;
    }
    // With port 0 the system picks the port, so it is read back here; failing to learn it counts
    // as a failed start.
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = bound ? bound->port : 0;
    return m_port != 0;
}

// Safe to call twice: the destructor calls it again after main already has.
void ContentServer::stop()
{
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

std::string ContentServer::baseUrl() const
{
    return std::string(m_certificate.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(m_port);
}

ContentServer::Reply ContentServer::answer(const std::string& method, const std::string& path, const std::string& appId,
                                           const std::string& restKey) const
{
    Reply reply = answerPlain(method, path, appId, restKey);
    // Faults come last, so they can override any answer, including a 401 or a 404.
    applyFaults(path, &reply);
    return reply;
}

ContentServer::Reply ContentServer::answerPlain(const std::string& method, const std::string& path,
                                                const std::string& appId, const std::string& restKey) const
{
    // HEAD is accepted as well, despite the wording of the message.
    if (method != "GET" && method != "HEAD")
        return jsonError(405, "only GET is served");
    if (path == kRecordPath)
    {
        // Both header values must match exactly. A request missing either header gets an empty
        // string here, which never matches, because main requires both keys to be non-empty.
        if (appId != m_options.appId || restKey != m_options.restKey)
            return jsonError(401, "unauthorized");
        std::string record;
        std::string error;
        Reply reply;
        // The record is read on every request, so edits to record.json show up without a restart.
        if (!readFile(m_options.root + "/record.json", &record) ||
            !ContentRecord::wrap(record, baseUrl(), &reply.body, &error))
        {
            return jsonError(500, "record.json is missing or not a JSON object");
        }
        reply.headers.emplace_back("Content-Type", "application/json");
        return reply;
    }
    // "/files/" alone leaves an empty name, and "/files/sub/a" contains a slash; isPlainName turns
    // both into a 404.
    if (path.compare(0, std::strlen(kFilesPrefix), kFilesPrefix) == 0)
    {
        const std::string name = path.substr(std::strlen(kFilesPrefix));
        Reply reply;
        if (!isPlainName(name) || !readFile(m_options.root + "/" + name, &reply.body))
            return jsonError(404, "no such file");
        reply.headers.emplace_back("Content-Type", contentTypeOf(name));
        return reply;
    }
    // Pages are only the fallback for paths that neither earlier branch took.
    if (!m_options.pagesRoot.empty())
        return answerPage(path);
    return jsonError(404, "not found");
}

// "/docs/" becomes "/docs/index.html" and is checked step by step, as "docs" and then
// "index.html". "/a//b" has an empty step and "/.git/x" a hidden one, so both give a 404.
ContentServer::Reply ContentServer::answerPage(const std::string& path) const
{
    // Each step a plain, visible name: nothing climbs out of the folder or into a hidden one.
    std::string file = path.empty() || path.back() == '/' ? path + "index.html" : path;
    size_t start = 1;
    while (start <= file.size())
    {
        // For the last step find gives npos; clamping it to the size makes the step run to the end
        // of the path.
        const size_t slash = std::min(file.find('/', start), file.size());
        const std::string step = file.substr(start, slash - start);
        if (!isPlainName(step) || step[0] == '.')
            return jsonError(404, "no such page");
        start = slash + 1;
    }
    Reply reply;
    // A path without a leading slash, such as "" becoming "index.html", makes the loop check
    // "ndex.html" instead. This test is what refuses it.
    if (file.empty() || file[0] != '/' || !readFile(m_options.pagesRoot + file, &reply.body))
        return jsonError(404, "no such page");
    reply.headers.emplace_back("Content-Type", contentTypeOf(file));
    return reply;
}

// The faults file is read and parsed on every request, so edits apply to the next request. A
// missing path or unreadable file means no faults, without a message. An entry such as
// {"/files/a.png": {"status": 503, "short_body": 10}} applies only to that exact path.
void ContentServer::applyFaults(const std::string& path, Reply* reply) const
{
    std::string text;
    if (m_options.faultsFile.empty() || !readFile(m_options.faultsFile, &text))
        return;
    engine::Json* root = engine::Json_parse(text.c_str());
    if (!root || root->type != engine::Json_Object)
    {
        std::fprintf(stderr, "content-server: the faults file %s is not a JSON object; no faults applied\n",
                     m_options.faultsFile.c_str());
        if (root)
            engine::Json_dispose(root);
        return;
    }
    for (engine::Json* entry = root->child; entry; entry = entry->next)
    {
        // Paths are matched exactly (the reader's own lookup ignores letter case).
        if (!entry->name || path != entry->name || entry->type != engine::Json_Object)
            continue;
        // Unknown fields and fields of the wrong type are skipped. When two entries name the same
        // path, both are applied in file order, so the later value wins field by field.
        for (engine::Json* field = entry->child; field; field = field->next)
        {
            const std::string name = field->name ? field->name : "";
            if (name == "status" && field->type == engine::Json_Number)
                reply->status = field->valueInt;
            else if (name == "body" && field->type == engine::Json_String)
                reply->body = field->valueString;
            else if (name == "delay_ms" && field->type == engine::Json_Number)
                reply->delayMilliseconds = std::max(0, field->valueInt);
            else if (name == "trickle_ms" && field->type == engine::Json_Number)
                reply->trickleMilliseconds = std::max(0, field->valueInt);
            else if (name == "short_body" && field->type == engine::Json_Number)
                reply->shortBody = size_t(std::max(0, field->valueInt));
            else if (name == "headers" && field->type == engine::Json_Object)
            {
                for (engine::Json* header = field->child; header; header = header->next)
                {
                    if (header->name && header->type == engine::Json_String)
                        setHeader(&reply->headers, header->name, header->valueString);
                }
            }
        }
    }
    engine::Json_dispose(root);
}

void ContentServer::logRequest(const std::string& method, const std::string& path, const Reply& reply) const
{
    // The request line is the client's: nothing in it may start a line of its own.
    auto printable = [](std::string text)
    {
        for (char& c : text)
        {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '?';
        }
        return text;
    };
    // For example: "content-server: GET /files/a.png 200 1234 bytes, delayed 500 ms".
    std::string line = "content-server: " + printable(method) + " " + printable(path) + " " +
                       std::to_string(reply.status) + " " + std::to_string(reply.body.size()) + " bytes";
    if (reply.delayMilliseconds > 0)
        line += ", delayed " + std::to_string(reply.delayMilliseconds) + " ms";
    if (reply.trickleMilliseconds > 0)
        line += ", trickled every " + std::to_string(reply.trickleMilliseconds) + " ms";
    // The default SIZE_MAX never meets this test, so only a lowered short_body is reported.
    if (reply.shortBody < reply.body.size())
        line += ", cut after " + std::to_string(reply.shortBody);
    // Connection threads log at the same time. Holding the lock keeps each line whole.
    std::lock_guard<std::mutex> lock(m_logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace tools
