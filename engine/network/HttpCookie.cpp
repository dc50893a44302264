/*
 * Keeps the HTTP client's cookies in memory and in a Netscape-format text file. getMatchCookie,
 * updateOrAddCookie, getCookies and writeFile first call readFileOnce. That call parses the file
 * line by line through fromLine and passes each cookie to updateOrAddCookie, so the file is loaded
 * once, on first use. Cookies from the file pass the same size limits and per-domain replacement
 * as cookies a server sets. m_byDomain maps each domain string to its slot in m_cookies, so jar
 * order stays stable when a cookie is replaced. getMatchCookie splits the URL with the helpers
 * below; writeFile writes the jar back through toLine.
 */
#include "engine/network/HttpCookie.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace engine::network
{

namespace
{

// Works byte by byte; the unsigned char parameter keeps std::tolower defined for bytes above 127.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct UrlParts
{
    bool https = false;
    std::string host;
    std::string path;
};

// Scheme, host (lower case, without user, port or IPv6 brackets) and path of an absolute URL; false for
// anything else.
bool splitUrl(const std::string& url, UrlParts* parts)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    const std::string scheme = lowerCase(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https")
        return false;
    parts->https = scheme == "https";
    const size_t authorityStart = schemeEnd + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[')
    {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        parts->host = authority.substr(1, close - 1);
    }
    else
        parts->host = authority.substr(0, authority.find(':'));
    parts->host = lowerCase(parts->host);
    const size_t pathEnd = std::min(url.find_first_of("?#", authorityEnd), url.size());
    parts->path = authorityEnd < pathEnd ? url.substr(authorityEnd, pathEnd - authorityEnd) : "/";
    if (parts->path[0] != '/')
        parts->path = "/";
    return !parts->host.empty();
}

bool domainMatches(const CookieInfo& cookie, const std::string& host)
{
    std::string domain = lowerCase(cookie.domain);
    if (!domain.empty() && domain[0] == '.')
        domain.erase(0, 1);
    if (domain.empty())
        return false;
    if (host == domain)
        return true;
    return cookie.tailmatch && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& cookiePath, const std::string& path)
{
    if (cookiePath.empty() || cookiePath == "/")
        return true;
    if (path.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    // Cookie path "/docs" matches "/docs" and "/docs/x" but not "/docsx"; "/docs/" matches
    // "/docs/x" through its trailing slash.
    return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

} // namespace

HttpCookie::HttpCookie(const std::string& fileName) : m_fileName(fileName) {}

CookieInfo* HttpCookie::getMatchCookie(const std::string& url)
{
    readFileOnce();
    UrlParts parts;
    if (!splitUrl(url, &parts))
        return nullptr;
    // Matched on the URL's host, never anywhere in its text: a site's cookie must not go to another
    // site that merely names it in its path or query.
    for (CookieInfo& cookie : m_cookies)
    {
        if (domainMatches(cookie, parts.host) && pathMatches(cookie.path, parts.path) &&
            (!cookie.secure || parts.https))
            return &cookie;
    }
    return nullptr;
}

void HttpCookie::updateOrAddCookie(const CookieInfo* cookie)
{
    if (!cookie)
        return;
    // The limits are checked before the file is read, so a refused cookie never causes the file to
    // load.
    const size_t bytes = cookie->name.size() + cookie->value.size();
    if (bytes > kMaxCookieBytes || cookie->domain.size() > kMaxAttributeBytes ||
        cookie->path.size() > kMaxAttributeBytes)
    {
        // Neither the cookie's name nor its site: both come from outside and may be just as long.
        logWarning("HttpCookie: refused a cookie of %zu bytes (name and value at most %zu, domain and path at "
                   "most %zu each)",
                   bytes + cookie->domain.size() + cookie->path.size(), kMaxCookieBytes, kMaxAttributeBytes);
        return;
    }
    readFileOnce();
    // The index is taken as m_cookies.size() before the push, so it equals the new cookie's
    // position. A domain already present keeps its first slot, and only that slot's fields are
    // overwritten.
    const auto [same, added] = m_byDomain.emplace(cookie->domain, m_cookies.size());
    if (added)
        m_cookies.push_back(*cookie);
    else
        m_cookies[same->second] = *cookie;
}

std::vector<CookieInfo> HttpCookie::getCookies()
{
    readFileOnce();
    return m_cookies;
}

std::string HttpCookie::toLine(const CookieInfo& cookie)
{
    return cookie.domain + "\t" + (cookie.tailmatch ? "TRUE" : "FALSE") + "\t" + cookie.path + "\t" +
           (cookie.secure ? "TRUE" : "FALSE") + "\t" + cookie.expires + "\t" + cookie.name + "\t" + cookie.value;
}

bool HttpCookie::fromLine(const std::string& line, CookieInfo* cookie)
{
    // A literal, not a std::string: the HTTP worker may read cookies while the exit handlers run.
    static constexpr char kHttpOnly[] = "#HttpOnly_";
    // sizeof counts the terminating NUL, hence the minus one.
    constexpr size_t kHttpOnlyLength = sizeof kHttpOnly - 1;
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (text.compare(0, kHttpOnlyLength, kHttpOnly) == 0)
        text.erase(0, kHttpOnlyLength);
    else if (text.empty() || text[0] == '#')
        return false;
    std::vector<std::string> fields;
    size_t start = 0;
    // Splitting stops after six fields, so "d\tTRUE\t/\tFALSE\t0\tn\tv\tw" gives the value "v\tw".
    for (size_t tab = text.find('\t'); fields.size() < 6 && tab != std::string::npos; tab = text.find('\t', start))
    {
        fields.push_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(text.substr(start)); // the value may hold tabs of its own
    if (fields.size() < 6)
        return false;
    // With only six fields, the value is empty. The file's order (domain, tailmatch, path, secure,
    // expires, name, value) is mapped onto CookieInfo's order, which is why fields[4] goes last.
    fields.resize(7);
    *cookie =
        CookieInfo{fields[0], fields[1] == "TRUE", fields[2], fields[3] == "TRUE", fields[5], fields[6], fields[4]};
    return true;
}

void HttpCookie::readFileOnce()
{
    if (m_fileRead)
        return;
    // The flag is set before reading because updateOrAddCookie calls readFileOnce again; without
    // this, loading would recurse for every line.
    m_fileRead = true;
    std::ifstream in(m_fileName, std::ios::binary); // a missing file is an empty jar
    CookieInfo cookie;
    for (std::string line; std::getline(in, line);)
    {
        if (fromLine(line, &cookie))
            updateOrAddCookie(&cookie);
    }
}

bool HttpCookie::writeFile()
{
    // Reading first keeps cookies that exist only in the file from being lost when the file is
    // replaced.
    readFileOnce();
    std::string text = "# Netscape HTTP Cookie File\n"
                       "# https://curl.se/docs/http-cookies.html\n"
                       "# Generated by the engine's HTTP client. Edit at your own risk.\n"
                       "# Kept for tests and inspection; the client reads it back when it starts.\n"
                       "\n";
    for (const CookieInfo& cookie : m_cookies)
        text.append(toLine(cookie)).append("\n");
    int error = 0;
    if (!writeFileAtomically(m_fileName, text.data(), text.size(), &error))
    {
        logError("HttpCookie: cannot write the cookie file %s: %s", m_fileName.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

} // namespace engine::network
