#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace tools
{

/// The game's content backend for tests and local play, on 127.0.0.1 only: the class query
/// "/1/classes/Trevanid" (with the application id and REST key headers) answers the record of the content
/// folder, "/files/NAME" serves that folder's files, and, when a pages folder is given, other paths serve
/// the web pages the game links to (the maker's home page, the recommended apps). A faults file, read again for every
/// request, can change any path's status, headers and body, delay the answer, cut the body short or trickle it out byte
/// by byte. Each request is logged as one line on standard error; header values (the keys) never are.
class ContentServer
{
public:
    struct Options
    {
        std::string root;
        uint16_t port = 0; ///< 0: any free port
        std::string appId;
        std::string restKey;
        std::string tlsCertificateFile; ///< both PEM files, or neither for plain HTTP
        std::string tlsKeyFile;
        std::string faultsFile; ///< may be absent (no faults)
        /// Web pages (empty: none): any other path is a file below this folder, "index.html" for a path
        /// ending in "/". Nothing outside the folder, hidden or of another kind is served.
        std::string pagesRoot;
    };

    using Fields = std::vector<std::pair<std::string, std::string>>;

    /// What one request is answered with.
    struct Reply
    {
        int status = 200;
        Fields headers;
        std::string body;
        int delayMilliseconds = 0;
        /// Only this many body bytes are sent, though the length announced is the whole body's.
        size_t shortBody = SIZE_MAX;
        /// Not 0: the body goes out one byte at a time, this many milliseconds apart.
        int trickleMilliseconds = 0;
    };

    explicit ContentServer(Options options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    /// False, with the reason in `error()`, when the folder, the TLS files or the socket fail.
    bool start();
    void stop();
    uint16_t port() const { return m_port; }
    const std::string& error() const { return m_error; }

    /// The answer to a GET of `path`, faults applied; `appId` and `restKey` are the request's headers.
    Reply answer(const std::string& method, const std::string& path, const std::string& appId,
                 const std::string& restKey) const;
    /// Writes the request's log line.
    void logRequest(const std::string& method, const std::string& path, const Reply& reply) const;

private:
    Reply answerPlain(const std::string& method, const std::string& path, const std::string& appId,
                      const std::string& restKey) const;
    Reply answerPage(const std::string& path) const;
    void applyFaults(const std::string& path, Reply* reply) const;
    std::string baseUrl() const;

    Options m_options;
    std::string m_certificate;
    std::string m_key;
    MHD_Daemon* m_daemon = nullptr;
    uint16_t m_port = 0;
    std::string m_error;
    mutable std::mutex m_logMutex;
};

} // namespace tools
