#pragma once

#include <string>
#include <vector>

namespace engine::network
{

/// One cookie as the jar holds it.
struct CookieInfo
{
    std::string domain;
    bool tailmatch = false;
    std::string path;
    bool secure = false;
    std::string name;
    std::string value;
    /// Seconds since 1970 as decimal text, "0" for a session cookie.
    std::string expires;
};

/// The HTTP client's cookie jar, kept by libcurl's cookie engine (which
/// matches cookies to URLs by domain, path and the secure flag) and mirrored
/// in a Netscape-format cookie file.
///
/// The file is read before the first transfer and replaced whole by
/// `writeFile` (engine::writeFileAtomically). Worker thread only (and the
/// client's destructor, after the worker has ended).
class HttpCookie
{
public:
    explicit HttpCookie(const std::string& fileName);
    ~HttpCookie();
    HttpCookie(const HttpCookie&) = delete;
    HttpCookie& operator=(const HttpCookie&) = delete;

    const std::string& getFileName() const { return m_fileName; }

    /// Gives the transfer about to start on `curlHandle` (a CURL*) this jar,
    /// reading the file into it the first time.
    void prepareTransfer(void* curlHandle);

    /// Every cookie in the jar.
    std::vector<CookieInfo> getCookies();

    /// Writes the jar to the file, replacing it whole; false (and the old
    /// file kept) when it cannot.
    bool writeFile();

private:
    void readFileOnce();

    std::string m_fileName;
    void* m_share = nullptr;
    bool m_fileRead = false;
};

} // namespace engine::network
