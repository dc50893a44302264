/*
 * Moves a damaged file aside with keepAside and, when that fails, keeps a waiting state so that
 * each later write retries the move before touching the path. setAside makes the first try;
 * keepBeforeWrite retries, treats a vanished file as done, and carries forward where an earlier
 * .corrupt copy went across failed tries. Log text comes from the subsystem's KeepAsideWords,
 * whose placeholders are filled by a single-pass substitution.
 */
#include "engine/core/DamagedFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace engine
{

namespace
{

// `line` with each "{name}" of `values` replaced in one pass, so that braces in a path are never read as one.
std::string fillKeepAsideLine(const std::string& line,
                              std::initializer_list<std::pair<const char*, const std::string*>> values)
{
    std::string filled;
    for (size_t at = 0; at < line.size();)
    {
        bool replaced = false;
        // Names are tried in list order at each position; the first match is replaced and scanning
        // resumes after it, so inserted text is never rescanned: "{path} kept" with path "/a{to}"
        // gives "/a{to} kept".
        for (const auto& [name, value] : values)
        {
            const size_t length = std::strlen(name);
            if (line.compare(at, length, name) == 0)
            {
                filled += *value;
                at += length;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            filled += line[at++];
    }
    return filled;
}

} // namespace

DamagedFile::DamagedFile(std::string path, KeepAsideWords words) : m_path(std::move(path)), m_words(std::move(words)) {}

bool DamagedFile::setAside()
{
    // A copy kept earlier may be the only one of a player's progress: nothing replaces it.
    const KeptAside kept = keepAside(m_path);
    m_error = kept.error;
    // An empty destination means keepAside did not move the file, so the file now waits.
    m_waiting = kept.to.empty();
    m_earlier = m_waiting ? kept.earlier : std::string();
    // While waiting, the empty line makes logKept log only an earlier copy's failure to make room;
    // the waiting message follows below.
    logKept(kept, m_words.level, m_waiting ? std::string() : m_words.kept, m_words.before);
    if (m_waiting)
        logMessage(m_words.level,
                   "%s and could not be moved aside (%s); %s, and nothing is written over it until it is",
                   m_words.damage.c_str(), std::strerror(m_error), m_words.goingOn.c_str());
    return !m_waiting;
}

bool DamagedFile::keepBeforeWrite()
{
    if (!m_waiting)
        return true;
    struct stat standing
    {
    };
    // Gone (replaced by hand, say): nothing is left to write over.
    const bool gone = lstat(m_path.c_str(), &standing) != 0 && errno == ENOENT;
    KeptAside kept;
    if (gone)
        kept.error = ENOENT;
    else
        kept = keepAside(m_path);
    // The copy kept earlier may have moved on at a try that failed to move the file itself.
    if (kept.earlier.empty())
        kept.earlier = m_earlier;
    else
        m_earlier = kept.earlier;
    // ENOENT, from lstat or from keepAside, counts as done: there is no file left to protect.
    if (kept.to.empty() && kept.error != ENOENT)
    {
        m_error = kept.error;
        return false;
    }
    m_waiting = false;
    m_error = 0;
    m_earlier.clear();
    if (!kept.to.empty())
        logKept(kept, LogLevel::Info, "{subsystem}: {path}, damaged, is kept as {to}{before} before it is written anew",
                ", the copy kept there before moved to {earlier},");
    return true;
}

std::string DamagedFile::refusal() const
{
    return std::string("the damaged file there could not be moved aside (") + std::strerror(m_error) + ")";
}

void DamagedFile::logKept(const KeptAside& kept, LogLevel level, const std::string& line,
                          const std::string& before) const
{
    if (kept.earlierError != 0)
        logMessage(level, "%s: the copy kept at %s.corrupt cannot make room: %s", m_words.subsystem.c_str(),
                   m_path.c_str(), std::strerror(kept.earlierError));
    if (line.empty())
        return;
    const std::string filledBefore =
        kept.earlier.empty() ? std::string() : fillKeepAsideLine(before, {{"{earlier}", &kept.earlier}});
    logMessage(level, "%s",
               fillKeepAsideLine(line, {{"{damage}", &m_words.damage},
                                        {"{goingOn}", &m_words.goingOn},
                                        {"{subsystem}", &m_words.subsystem},
                                        {"{path}", &m_path},
                                        {"{to}", &kept.to},
                                        {"{before}", &filledBefore}})
                   .c_str());
}

} // namespace engine
