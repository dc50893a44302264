#include "engine/network/HttpCookie.h"

#include "engine/core/Log.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace engine::network
{

namespace
{

// A handle that only carries options for the jar: it never transfers.
struct JarHandle
{
    explicit JarHandle(CURLSH* share) : curl(curl_easy_init())
    {
        if (curl)
            curl_easy_setopt(curl, CURLOPT_SHARE, share);
    }
    ~JarHandle()
    {
        if (!curl)
            return;
        curl_easy_setopt(curl, CURLOPT_COOKIEJAR, nullptr); // no second write on cleanup
        curl_easy_cleanup(curl);
    }
    CURL* curl;
};

} // namespace

HttpCookie::HttpCookie(const std::string& fileName) : m_fileName(fileName)
{
    CURLSH* share = curl_share_init();
    if (share)
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    m_share = share;
}

HttpCookie::~HttpCookie()
{
    if (m_share)
        curl_share_cleanup(static_cast<CURLSH*>(m_share));
}

void HttpCookie::prepareTransfer(void* curlHandle)
{
    if (!m_share)
        return;
    readFileOnce();
    CURL* curl = static_cast<CURL*>(curlHandle);
    curl_easy_setopt(curl, CURLOPT_SHARE, m_share);
    // An empty cookie file name turns the cookie engine on without reading anything.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
}

void HttpCookie::readFileOnce()
{
    if (m_fileRead)
        return;
    m_fileRead = true;
    JarHandle jar(static_cast<CURLSH*>(m_share));
    if (!jar.curl)
        return;
    curl_easy_setopt(jar.curl, CURLOPT_COOKIEFILE, m_fileName.c_str()); // a missing file is an empty jar
    curl_easy_setopt(jar.curl, CURLOPT_COOKIELIST, "RELOAD");
}

std::vector<CookieInfo> HttpCookie::getCookies()
{
    std::vector<CookieInfo> cookies;
    if (!m_share)
        return cookies;
    readFileOnce();
    JarHandle jar(static_cast<CURLSH*>(m_share));
    if (!jar.curl)
        return cookies;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(jar.curl, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return cookies;
    for (curl_slist* item = list; item; item = item->next)
    {
        // Netscape fields: domain, tailmatch, path, secure, expires, name, value.
        std::vector<std::string> fields;
        std::istringstream line(item->data);
        std::string field;
        while (std::getline(line, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 6)
            continue;
        fields.resize(7);
        std::string domain = fields[0];
        const std::string httpOnly = "#HttpOnly_";
        if (domain.compare(0, httpOnly.size(), httpOnly) == 0)
            domain.erase(0, httpOnly.size());
        cookies.push_back(
            CookieInfo{domain, fields[1] == "TRUE", fields[2], fields[3] == "TRUE", fields[5], fields[6], fields[4]});
    }
    curl_slist_free_all(list);
    return cookies;
}

bool HttpCookie::writeFile()
{
    JarHandle jar(static_cast<CURLSH*>(m_share));
    if (!m_share || !jar.curl)
        return false;
    const std::string temporary = m_fileName + ".tmp";
    ::unlink(temporary.c_str());
    curl_easy_setopt(jar.curl, CURLOPT_COOKIEJAR, temporary.c_str());
    curl_easy_setopt(jar.curl, CURLOPT_COOKIELIST, "FLUSH");
    struct stat info;
    if (::stat(temporary.c_str(), &info) != 0)
    {
        logError("HttpCookie: cannot write the cookie file %s", m_fileName.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), m_fileName.c_str()) != 0)
    {
        logError("HttpCookie: cannot replace the cookie file %s", m_fileName.c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace engine::network
