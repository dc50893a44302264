/*
 * Resolves resource names to paths and reads and writes files. A relative name is mapped through
 * the filename lookup dictionary, then tried under each search path and, within it, each
 * resolution folder; the first existing file wins and is cached in m_fullPathCache, which
 * setSearchPaths, setSearchResolutionsOrder and setFilenameLookupDictionary empty. Reads open only
 * regular files and return bytes in Data or malloc buffers; zip entries are size-checked before
 * allocation. Base64 helpers convert between bytes and text.
 */
#include "engine/core/FileUtils.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine
{

// The shared instance; destroyInstance deletes it and resets it to null.
FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace
{

// File-wide, so every FileUtils instance reads and sets the same flag.
bool s_popupNotify = true;

// Guards s_bundleIdentifier; the getter copies under the lock, so a caller never reads it
// mid-replacement.
std::mutex s_bundleIdentifierMutex;
std::string s_bundleIdentifier = "com.example.aquarium";

// Larger entries are refused before allocating: the game's archives hold small resources.
constexpr uint64_t kMaxZipEntrySize = 512ull * 1024 * 1024;
// Deflate cannot expand data by more than about 1032:1; a header claiming more is corrupt.
constexpr uint64_t kMaxDeflateRatio = 1100;

// nftw callback that removes one entry; a nonzero return stops the walk and makes nftw report
// failure.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    int result = remove(path);
    if (result != 0)
        logWarning("Fail to remove: %s ", path);
    return result;
}

// Opens `path` for reading, with its size, only when it is a regular file: a
// directory reports a size of 2^63-1 and a FIFO blocks until someone writes.
FILE* openRegularFile(const std::string& path, long& size)
{
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the type is then checked on
    // this descriptor, so the file checked is the one read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        logWarning("FileUtils: %s is not a regular file; not read", path.c_str());
        close(fd);
        return nullptr;
    }
    // Back to blocking reads now that the descriptor is known to be a regular file.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* fp = fdopen(fd, "rb");
    if (!fp)
    {
        close(fd);
        return nullptr;
    }
    size = static_cast<long>(info.st_size);
    return fp;
}

} // namespace

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

void FileUtils::setBundleIdentifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(s_bundleIdentifierMutex);
    s_bundleIdentifier = identifier;
}

std::string FileUtils::getBundleIdentifier()
{
    std::lock_guard<std::mutex> lock(s_bundleIdentifierMutex);
    return s_bundleIdentifier;
}

bool FileUtils::init()
{
    // Starts with only the default root and one empty resolution, so a name is looked up directly
    // under the root.
    m_searchPathArray.assign(1, m_defaultResRootPath);
    m_searchResolutionsOrderArray.assign(1, "");
    return true;
}

void FileUtils::purgeCachedEntries()
{
    m_fullPathCache.clear();
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    Data data = readFileData(filename, true);
    if (data.isNull())
        return "";
    const char* bytes = reinterpret_cast<const char*>(data.getBytes());
    // Stops at the first NUL byte inside the data, or at the read size.
    return std::string(bytes, strnlen(bytes, static_cast<size_t>(data.getSize())));
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    return readFileData(filename, false);
}

Data FileUtils::readFileData(const std::string& filename, bool text)
{
    if (filename.empty())
        return Data::Null;

    std::string fullPath = fullPathForFilename(filename);
    long size = -1;
    FILE* fp = openRegularFile(getSuitableFOpen(fullPath), size);
    if (!fp)
        return Data();

    // Text reads get one spare byte for the terminating NUL; an empty binary file gets capacity 0
    // and no buffer.
    size_t capacity = static_cast<size_t>(size) + (text ? 1 : 0);
    unsigned char* buffer = capacity ? static_cast<unsigned char*>(malloc(capacity)) : nullptr;
    size_t readSize = 0;
    if (buffer)
    {
        // readSize may fall short of size if the file shrinks; the terminator goes right after
        // what was read.
        readSize = fread(buffer, 1, static_cast<size_t>(size), fp);
        if (text)
            buffer[readSize] = 0;
    }
    fclose(fp);

    Data result;
    // Zero bytes read, including from an empty file, gives an empty Data and frees any buffer.
    if (buffer && readSize > 0)
        result.fastSet(buffer, static_cast<ssize_t>(readSize));
    else
        free(buffer);
    return result;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size)
{
    // Zeroed first so *size reads 0 on every failing return.
    if (size)
        *size = 0;
    if (!mode || filename.empty())
        return nullptr;

    std::string fullPath = fullPathForFilename(filename);
    long fileSize = -1;
    FILE* fp = openRegularFile(getSuitableFOpen(fullPath), fileSize);
    if (!fp)
        return nullptr;
    // One spare byte so an empty file still yields a buffer to free.
    unsigned char* buffer = static_cast<unsigned char*>(malloc(static_cast<size_t>(fileSize) + 1));
    size_t readSize = buffer ? fread(buffer, 1, static_cast<size_t>(fileSize), fp) : 0;
    fclose(fp);
    // The caller owns the returned buffer and frees it with free.
    if (buffer && size)
        *size = static_cast<ssize_t>(readSize);
    return buffer;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipPath, const std::string& entryName, ssize_t* size)
{
    if (size)
        *size = 0;
    if (zipPath.empty())
        return nullptr;

    unzFile file = unzOpen64(zipPath.c_str());
    if (!file)
        return nullptr;

    unsigned char* buffer = nullptr;
    unz_file_info64 info{};
    char name[260];
    if (unzLocateFile(file, entryName.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(file, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK)
    {
        // Three checks before allocating: at most 512 MiB; a stored entry (method 0) has equal
        // sizes; any other method expands at most 1100 times plus 1024 bytes, so 1000 compressed
        // bytes allow up to 1101024.
        bool plausible = info.uncompressed_size <= kMaxZipEntrySize &&
                         (info.compression_method != 0 || info.uncompressed_size == info.compressed_size) &&
                         info.uncompressed_size <= info.compressed_size * kMaxDeflateRatio + 1024;
        if (!plausible)
            logWarning("FileUtils: zip entry %s in %s claims an implausible size", entryName.c_str(), zipPath.c_str());
        if (plausible && unzOpenCurrentFile(file) == UNZ_OK)
        {
            size_t entrySize = static_cast<size_t>(info.uncompressed_size);
            buffer = static_cast<unsigned char*>(malloc(entrySize + 1));
            bool ok = buffer != nullptr;
            size_t total = 0;
            while (ok && total < entrySize)
            {
                // Reads in pieces of at most 2^30 bytes, since the length is an unsigned and the
                // count comes back as an int.
                unsigned chunk = static_cast<unsigned>(std::min<size_t>(entrySize - total, 1u << 30));
                int got = unzReadCurrentFile(file, buffer + total, chunk);
                // A 0 before the expected end means the data is shorter than the header says; a
                // negative value is a read error.
                if (got <= 0)
                    ok = false;
                else
                    total += static_cast<size_t>(got);
            }
            // The entry must end where its header says; one more read proves there is nothing left.
            unsigned char extra;
            ok = ok && unzReadCurrentFile(file, &extra, 1) == 0;
            // Closing after a complete read checks the CRC.
            ok = unzCloseCurrentFile(file) == UNZ_OK && ok;
            // Any failure frees the buffer, so the caller gets null and *size stays 0.
            if (!ok)
            {
                logWarning("FileUtils: zip entry %s in %s is corrupt", entryName.c_str(), zipPath.c_str());
                free(buffer);
                buffer = nullptr;
            }
            else if (size)
            {
                *size = static_cast<ssize_t>(entrySize);
            }
        }
    }
    unzClose(file);
    return buffer;
}

std::string FileUtils::fullPathForFilename(const std::string& filename)
{
    if (filename.empty())
        return "";
    // Absolute paths are returned as given, without checking that they exist.
    if (isAbsolutePath(filename))
        return filename;

    // Keys are names as asked, before dictionary mapping; only hits are cached, so a missing file
    // is searched again on each call.
    auto cached = m_fullPathCache.find(filename);
    if (cached != m_fullPathCache.end())
        return cached->second;

    const std::string newFilename = getNewFilename(filename);
    // Search paths are the outer loop, so any resolution in an earlier search path wins over every
    // resolution in a later one.
    for (const auto& searchPath : m_searchPathArray)
    {
        for (const auto& resolution : m_searchResolutionsOrderArray)
        {
            // Search path "res/", resolution "hd/" and name "ui/btn.png" try "res/ui/hd/btn.png".
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty())
            {
                m_fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    return "";
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty())
        return;
    // Needs metadata.version equal to 1 and a filenames map; anything else leaves the current
    // dictionary in place.
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP)
        return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1)
        return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP)
        return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    // Cached paths were resolved through the old mapping, so they are dropped.
    m_fullPathCache.clear();
    // Self-assignment is skipped; the max load factor is set to match the source's.
    if (&filenameLookupDict != &m_filenameLookupDict)
    {
        m_filenameLookupDict = filenameLookupDict;
        m_filenameLookupDict.max_load_factor(filenameLookupDict.max_load_factor());
    }
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    // Takes relativeFile's folder up to its last slash: "ui/menu.plist" with "btn.png" gives
    // "ui/btn.png", with no existence check and no search paths.
    size_t slash = relativeFile.rfind('/');
    std::string folder = slash == std::string::npos ? "" : relativeFile.substr(0, slash + 1);
    return folder + getNewFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    m_fullPathCache.clear();
    m_searchResolutionsOrderArray.clear();
    bool sawEmpty = false;
    // Each entry gets a trailing slash and an empty entry is appended when none was given, so the
    // plain folder is always tried: {"hd"} becomes {"hd/", ""}.
    for (std::string order : searchResolutionsOrder)
    {
        if (order.empty())
            sawEmpty = true;
        else if (order.back() != '/')
            order += '/';
        m_searchResolutionsOrderArray.push_back(order);
    }
    if (!sawEmpty)
        m_searchResolutionsOrderArray.emplace_back();
}

// Adds one resolution folder, with a trailing slash unless empty, at the front or the back of the
// order.
void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::string resolution = order;
    if (!resolution.empty() && resolution.back() != '/')
        resolution += '/';
    if (front)
        m_searchResolutionsOrderArray.insert(m_searchResolutionsOrderArray.begin(), resolution);
    else
        m_searchResolutionsOrderArray.push_back(resolution);
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return m_searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    m_fullPathCache.clear();
    m_searchPathArray.clear();
    bool sawDefaultRoot = false;
    for (const auto& searchPath : searchPaths)
    {
        // Relative search paths are taken under the default root; the root itself is appended last
        // when no entry equals it, so it is always searched.
        std::string path = isAbsolutePath(searchPath) ? searchPath : m_defaultResRootPath + searchPath;
        if (!path.empty() && path.back() != '/')
            path += '/';
        if (path == m_defaultResRootPath)
            sawDefaultRoot = true;
        m_searchPathArray.push_back(path);
    }
    if (!sawDefaultRoot)
        m_searchPathArray.push_back(m_defaultResRootPath);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return m_searchPathArray;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    m_writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return s_popupNotify;
}

ValueMap FileUtils::getValueMapFromFile(const std::string&)
{
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char*, int)
{
    return ValueMap();
}

bool FileUtils::writeToFile(const ValueMap&, const std::string&)
{
    return false;
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath)
{
    // An empty string makes an empty Data, which is written as a zero-length file.
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(dataStr.data()), static_cast<ssize_t>(dataStr.size()));
    return writeDataToFile(data, fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath)
{
    int error = 0;
    // An empty Data passes length 0 whatever its pointer; on failure the error number
    // writeFileAtomically set is logged.
    if (writeFileAtomically(getSuitableFOpen(fullPath), data.getBytes(),
                            data.isNull() ? 0 : static_cast<size_t>(data.getSize()), &error))
        return true;
    logWarning("FileUtils: failed to write %s: %s", fullPath.c_str(), std::strerror(error));
    return false;
}

bool FileUtils::writeValueMapToFile(const ValueMap&, const std::string&)
{
    return false;
}

bool FileUtils::writeValueVectorToFile(const ValueVector&, const std::string&)
{
    return false;
}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const
{
    return filenameUtf8;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string&)
{
    return ValueVector();
}

bool FileUtils::isFileExist(const std::string& filename)
{
    // Absolute paths are checked directly; relative ones go through the search, which also fills
    // the cache.
    if (isAbsolutePath(filename))
        return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    // Starts at the last dot and keeps it, ASCII letters lowercased: "Icon.PNG" gives ".png"; with
    // no dot the result is empty.
    size_t dot = filePath.rfind('.');
    if (dot == std::string::npos)
        return "";
    std::string extension = filePath.substr(dot);
    for (char& c : extension)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExist(const std::string& dirPath)
{
    if (isAbsolutePath(dirPath))
        return isDirectoryExistInternal(dirPath);

    // Shares m_fullPathCache with file lookups, so a name cached as a file path is tested here as
    // a directory.
    auto cached = m_fullPathCache.find(dirPath);
    if (cached != m_fullPathCache.end())
        return isDirectoryExistInternal(cached->second);

    for (const auto& searchPath : m_searchPathArray)
    {
        for (const auto& resolution : m_searchResolutionsOrderArray)
        {
            // Unlike files, the resolution folder goes after the directory name: "res/" + "ui/" +
            // "hd/" is "res/ui/hd/".
            std::string candidate = searchPath + dirPath + resolution;
            if (isDirectoryExistInternal(candidate))
            {
                m_fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& path)
{
    if (isDirectoryExist(path))
        return true;

    // Splits into pieces each ending at a slash or backslash: "/a/b/c" gives "/", "a/", "b/", "c",
    // so "/", "/a/", "/a/b/", "/a/b/c" are opened or created in turn.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] == '/' || path[i] == '\\')
        {
            if (i + 1 > start)
                pieces.push_back(path.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < path.size())
        pieces.push_back(path.substr(start));

    std::string prefix;
    for (const auto& piece : pieces)
    {
        prefix += piece;
        DIR* dir = opendir(prefix.c_str());
        if (dir)
        {
            closedir(dir);
            continue;
        }
        // EEXIST from mkdir is accepted and the walk goes on.
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& path)
{
    // Walked in-process, never through a shell: the path may hold any character.
    if (path.empty() || path.back() != '/')
        return false;
    // FTW_DEPTH visits a directory's contents before the directory, so each is empty when removed;
    // FTW_PHYS removes symbolic links themselves instead of following them; 64 bounds the
    // descriptors nftw keeps open.
    return nftw(path.c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath)
{
    return remove(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name)
{
    // Joins by plain concatenation, so path needs its own trailing slash.
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath)
{
    return rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

ssize_t FileUtils::getFileSize(const std::string& filepath)
{
    // A relative path the search cannot find returns 0; a stat failure on a resolved or absolute
    // path returns -1.
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath))
    {
        fullPath = fullPathForFilename(filepath);
        if (fullPath.empty())
            return 0;
    }
    struct stat info;
    if (stat(fullPath.c_str(), &info) != 0)
        return -1;
    return static_cast<ssize_t>(info.st_size);
}

std::string FileUtils::getNewFilename(const std::string& filename) const
{
    auto found = m_filenameLookupDict.find(filename);
    if (found == m_filenameLookupDict.end())
        return filename;
    return found->second.asString();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const
{
    struct stat info;
    return stat(dirPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const
{
    std::string folder;
    // Splits off the folder so the resolution folder can sit between it and the file name.
    std::string file = filename;
    size_t slash = filename.rfind('/');
    if (slash != std::string::npos)
    {
        folder = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + folder + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const
{
    std::string path = directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += filename;
    // Empty rather than a path when the file does not exist, which makes the search try the next
    // combination.
    return isFileExistInternal(path) ? path : "";
}

// Decodes standard base64 into a malloc buffer at *out that the caller frees. Characters outside
// the alphabet are skipped, and the first '=' ends the input.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    *out = static_cast<unsigned char*>(malloc(static_cast<size_t>(inLength) * 3 / 4 + 1));
    if (!*out)
        return 0;

    auto sextet = [](unsigned char c) -> int
    {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };

    unsigned char* o = *out;
    unsigned bits = 0;
    int pending = 0;
    bool sawPad = false;
    for (unsigned int i = 0; i < inLength; ++i)
    {
        if (in[i] == '=')
        {
            sawPad = true;
            break;
        }
        int value = sextet(in[i]);
        if (value < 0)
            continue;
        // Four 6-bit values fill 24 bits, written out as three bytes.
        bits = bits << 6 | static_cast<unsigned>(value);
        if (++pending == 4)
        {
            *o++ = static_cast<unsigned char>(bits >> 16);
            *o++ = static_cast<unsigned char>(bits >> 8);
            *o++ = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }

    // After '=', 2 leftover values (12 bits) give one byte and 3 (18 bits) give two: values 19 and
    // 16 make bits 1232 and the byte 1232 >> 4 = 77. A single leftover value holds too few bits
    // for a byte and fails.
    if (sawPad)
    {
        if (pending == 1)
        {
            fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing");
            printf("Base64Utils: error decoding");
            free(*out);
            *out = nullptr;
            return 0;
        }
        if (pending == 2)
        {
            *o++ = static_cast<unsigned char>(bits >> 4);
        }
        else if (pending == 3)
        {
            *o++ = static_cast<unsigned char>(bits >> 10);
            *o++ = static_cast<unsigned char>(bits >> 2);
        }
    }
    // The count of bytes written; 0, with *out null, on any failure.
    return static_cast<int>(o - *out);
}

std::string base64Encode(const unsigned char* in, size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per started group of three bytes: 4 bytes reserve 8.
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3)
    {
        unsigned chunk = static_cast<unsigned>(in[i]) << 16;
        if (i + 1 < length)
            chunk |= static_cast<unsigned>(in[i + 1]) << 8;
        if (i + 2 < length)
            chunk |= in[i + 2];
        out += alphabet[chunk >> 18 & 63];
        out += alphabet[chunk >> 12 & 63];
        // Missing bytes of the last group become '=' padding: one byte left gives two, two bytes
        // give one.
        out += i + 1 < length ? alphabet[chunk >> 6 & 63] : '=';
        out += i + 2 < length ? alphabet[chunk & 63] : '=';
    }
    return out;
}

} // namespace engine
