#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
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

/// The HTTP client's cookie jar: at most one cookie per domain, in insertion
/// order, mirrored in a Netscape-format cookie file (one line per cookie:
/// domain, tailmatch, path, secure, expires, name, value, tab-separated).
///
/// A transfer asks the jar for the cookie of its URL (`getMatchCookie`) and
/// stores each cookie the server set (`updateOrAddCookie`). The file is read
/// before the jar is first used and replaced whole by `writeFile`
/// (engine::writeFileAtomically). Worker thread only (and the client's
/// destructor, after the worker has ended).
class HttpCookie
{
public:
    explicit HttpCookie(const std::string& fileName);
    HttpCookie(const HttpCookie&) = delete;
    HttpCookie& operator=(const HttpCookie&) = delete;

    const std::string& getFileName() const { return m_fileName; }

    /// The first cookie, in jar order, that may go with a request for `url`,
    /// or null. The URL's host must be the cookie's domain (a leading "." is
    /// ignored) or, for a tail-matching cookie, end in "." and that domain;
    /// the URL's path must lie under the cookie's path; a secure cookie goes
    /// over https only. A cookie without a domain goes nowhere. The pointer
    /// stays valid until the jar changes.
    CookieInfo* getMatchCookie(const std::string& url);

    /// Largest name and value together, in bytes, and largest domain or path of a cookie the jar keeps, as
    /// browsers do; a request carrying more would be refused or never end.
    static constexpr size_t kMaxCookieBytes = 4096;
    static constexpr size_t kMaxAttributeBytes = 1024;

    /// Overwrites the first cookie whose domain is byte-for-byte the given
    /// one with all of `cookie`'s fields, or appends a copy when there is
    /// none. Null does nothing; a cookie over the limits above is refused
    /// with a warning, and the jar stays as it was.
    void updateOrAddCookie(const CookieInfo* cookie);

    /// Every cookie in the jar, in jar order.
    std::vector<CookieInfo> getCookies();

    /// Pairs of domains compared for equality while finding the cookie to overwrite, since the jar was made:
    /// each comparison the look-up makes is counted, so a look-up that walks the jar shows as one per cookie
    /// walked past (for tests and benchmarks of a long cookie file).
    size_t getDomainComparisons() const { return m_domainComparisons; }

    /// Writes the jar to the file, replacing it whole; false (and the old
    /// file kept) when it cannot.
    bool writeFile();

    /// One cookie as a Netscape cookie-file line (no line end).
    static std::string toLine(const CookieInfo& cookie);
    /// Reads a Netscape cookie-file line (libcurl's "#HttpOnly_" prefix
    /// dropped); false for a comment, an empty line or one with fewer than
    /// six fields.
    static bool fromLine(const std::string& line, CookieInfo* cookie);

private:
    // Domain equality for the index, counting each comparison made in `*count`.
    struct CountedEqual
    {
        size_t* count;
        bool operator()(const std::string& a, const std::string& b) const
        {
            ++*count;
            return a == b;
        }
    };

    void readFileOnce();

    std::string m_fileName;
    std::vector<CookieInfo> m_cookies;
    size_t m_domainComparisons = 0;
    // Index in m_cookies of the cookie of each domain: a long file is read in linear time.
    std::unordered_map<std::string, size_t, std::hash<std::string>, CountedEqual> m_byDomain{
        0, std::hash<std::string>(), CountedEqual{&m_domainComparisons}};
    bool m_fileRead = false;
};

} // namespace engine::network
