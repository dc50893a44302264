/*
 * Linux back-end of FileUtils: finds the bundle folder beside the running executable, preferring
 * its "resources" subfolder, and resolves relative names against it. Writable and cache folders
 * sit under the XDG data and cache homes, or under override variables, in a folder named by the
 * bundle identifier. Property lists are parsed whole from the file's bytes and kept only when the
 * root kind matches. Writes are encoded to XML before `writeFileAtomically` touches the target.
 * Changing the bundle path empties the resolution cache.
 */
#include "engine/core/FileUtilsLinux.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace engine
{

namespace
{

// Adds '/' unless the path is empty or already ends in one, so "/data" becomes "/data/" while ""
// stays "" and callers can still tell that no folder was found.
std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string executableFolder()
{
    char buffer[PATH_MAX];
    // readlink does not terminate the text, so the length it returns bounds the copy; one byte is
    // kept spare.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return "";
    std::string path(buffer, static_cast<size_t>(length));
    // Keeps everything through the last '/', so "/opt/game/bin/run" gives "/opt/game/bin/"; with
    // no '/' at all, npos + 1 wraps to 0 and the result is empty.
    return path.substr(0, path.rfind('/') + 1);
}

// $HOME, else the user's home from the password database; empty when neither names an absolute folder. Never a
// shared folder such as /tmp: any user could prepare or read what the game keeps there.
std::string homeFolder()
{
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // sysconf returns -1 when the limit is indeterminate, so 16384 bytes is used instead.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A zero return with a null `found` means the user has no entry; both cases, and a relative
    // home, give the empty string.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return "";
    return found->pw_dir;
}

// override variable, else <XDG home>/<bundle identifier>/ with the XDG default below the home folder; empty when
// there is no home folder.
std::string appFolder(const char* overrideVariable, const char* xdgVariable, const char* homeFallback)
{
    // The override is used as given, without the absolute-path check applied to the XDG variable.
    const char* overridden = getenv(overrideVariable);
    if (overridden && *overridden)
        return withSlash(overridden);
    std::string base;
    const char* xdg = getenv(xdgVariable);
    // XDG requires an absolute path; a relative one is ignored.
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
    {
        const std::string home = homeFolder();
        if (home.empty())
            return "";
        base = home + "/" + homeFallback;
    }
    // With XDG_DATA_HOME unset and home "/home/u", the writable folder is
    // "/home/u/.local/share/<identifier>/".
    return withSlash(base) + FileUtils::getBundleIdentifier() + "/";
}

ValueMap readMap(const Data& data)
{
    Value root;
    if (data.isNull() ||
        !PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                             root) ||
        root.getType() != Value::Type::MAP)
        return ValueMap();
    return std::move(root.asValueMap());
}

bool writePlist(const Value& root, const std::string& fullPath)
{
    std::string xml;
    if (!PropertyList::toXml(root, xml))
    {
        logWarning("FileUtils: %s not written: a value has no property-list form", fullPath.c_str());
        return false;
    }
    // Receives the errno value of a failed write, which is then logged as text.
    int error = 0;
    if (writeFileAtomically(fullPath, xml.data(), xml.size(), &error))
        return true;
    logWarning("FileUtils: failed to write %s: %s", fullPath.c_str(), std::strerror(error));
    return false;
}

} // namespace

FileUtils* FileUtils::getInstance()
{
    if (!s_sharedFileUtils)
    {
        s_sharedFileUtils = new (std::nothrow) FileUtilsLinux();
        // A back-end whose init fails is deleted and null is returned, so the next call tries to
        // create it again.
        if (s_sharedFileUtils && !s_sharedFileUtils->init())
        {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

FileUtilsLinux::FileUtilsLinux()
{
    std::string folder = executableFolder();
    struct stat info;
    // The subfolder is used only when it is a directory; a file named "resources" is ignored.
    if (stat((folder + "resources").c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        folder += "resources/";
    // When the executable's path cannot be read, relative names resolve from the filesystem root.
    m_bundlePath = folder.empty() ? "/" : folder;
}

FileUtilsLinux::~FileUtilsLinux() = default;

void FileUtilsLinux::setBundlePath(const std::string& path)
{
    m_bundlePath = withSlash(path);
    // Cached answers were resolved against the old bundle folder, so they must be dropped.
    purgeCachedEntries();
}

std::string FileUtilsLinux::getWritablePath() const
{
    // A path set by the game is returned as is, without being created; the default is created
    // level by level on each call.
    if (!m_writablePath.empty())
        return m_writablePath;
    std::string path = defaultWritablePath();
    if (!path.empty())
        const_cast<FileUtilsLinux*>(this)->createDirectory(path);
    return path;
}

std::string FileUtilsLinux::getCachesPath() const
{
    std::string path = defaultCachesPath();
    if (!path.empty())
        const_cast<FileUtilsLinux*>(this)->createDirectory(path);
    return path;
}

std::string FileUtilsLinux::defaultWritablePath()
{
    return appFolder("ENGINE_WRITABLE_DIR", "XDG_DATA_HOME", ".local/share");
}

std::string FileUtilsLinux::defaultCachesPath()
{
    return appFolder("ENGINE_CACHES_DIR", "XDG_CACHE_HOME", ".cache");
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename)
{
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return ValueMap();
    return readMap(getDataFromFile(fullPath));
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize)
{
    // Null data or a size of zero or less gives an empty map without parsing.
    if (!filedata || filesize <= 0)
        return ValueMap();
    Value root;
    if (!PropertyList::parse(filedata, static_cast<size_t>(filesize), root) || root.getType() != Value::Type::MAP)
        return ValueMap();
    return std::move(root.asValueMap());
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtilsLinux::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath)
{
    return writePlist(Value(dict), fullPath);
}

bool FileUtilsLinux::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath)
{
    return writePlist(Value(vecData), fullPath);
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename)
{
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return ValueVector();
    Data data = getDataFromFile(fullPath);
    Value root;
    if (data.isNull() ||
        !PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                             root) ||
        root.getType() != Value::Type::VECTOR)
        return ValueVector();
    return std::move(root.asValueVector());
}

// "img/a.png" is tested as bundle + "img/a.png"; absolute paths are tested directly; directories
// and missing files give false.
bool FileUtilsLinux::isFileExistInternal(const std::string& filePath) const
{
    if (filePath.empty())
        return false;
    if (filePath[0] != '/')
        return isRegularFile(m_bundlePath + filePath);
    return isRegularFile(filePath);
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const
{
    std::string path = withSlash(directory) + filename;
    // An empty directory adds no '/', so ("", "a.png") gives the relative "a.png", which is then
    // placed under the bundle folder.
    if (path.empty() || path[0] != '/')
        path = m_bundlePath + path;
    // Only an existing regular file yields a path; anything else gives "" so the caller moves on
    // to the next search path.
    return isRegularFile(path) ? path : "";
}

} // namespace engine
