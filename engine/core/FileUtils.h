#pragma once

#include "engine/core/Data.h"
#include "engine/core/Value.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

/// The engine's single gateway to files: resolves short resource names through search paths and resolution
/// directories (caching every answer), reads whole files, reads zip entries, writes files and manages
/// directories. Abstract: the platform back-end (FileUtilsLinux on this system) supplies the bundle lookup,
/// the existence test, the writable directory and the property-list codec, and `getInstance` creates it.
///
/// Every write (`writeDataToFile`, `writeStringToFile`, the property-list writers) goes to a temporary file in
/// the target's folder that is flushed to disk and renamed over the target, so a crash or a full disk never
/// leaves a half-written file; a failed write returns false and keeps the previous file.
///
/// Main thread only, except `getDataFromFile` with an absolute path, which touches no shared state.
class FileUtils
{
public:
    /// The single instance, created on first use; null when it cannot be created.
    static FileUtils* getInstance();
    static void destroyInstance();

    /// The prefix of save-file, downloaded-content and product names; it also names the application's
    /// folders under the XDG data and cache homes. "com.example.aquarium" until the game sets it.
    static void setBundleIdentifier(const std::string& identifier);
    static std::string getBundleIdentifier();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    /// Text-mode read; the text stops at the first 0 byte. Empty when nothing was read.
    virtual std::string getStringFromFile(const std::string& filename);
    /// Binary-mode read; an empty Data when the file is missing or empty.
    virtual Data getDataFromFile(const std::string& filename);
    /// Whole-file read into a buffer the caller frees with `free`; null with *size 0 when it cannot open.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    /// One entry of a zip archive (path used unresolved) into a buffer the caller frees with `free`. Null with
    /// *size 0 when the archive or entry is missing, the entry is implausibly large, or its bytes do not
    /// match the size and checksum of its header.
    virtual unsigned char* getFileDataFromZip(const std::string& zipPath, const std::string& entryName, ssize_t* size);

    /// Resolves a name through the lookup dictionary, the search paths and the resolution directories; the
    /// answer is cached under the name as passed (a cached answer is returned even if the file has since
    /// gone, until a setter or `purgeCachedEntries` empties the cache). Absolute names come back unchanged;
    /// the empty string when nothing is found.
    virtual std::string fullPathForFilename(const std::string& filename);

    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    /// Does not empty the cache: names resolved earlier keep their answer.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    /// The names resolved so far and the full paths they resolved to.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return m_fullPathCache; }

    /// The writable (documents) directory, ending in '/'.
    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    /// Property-list reads: an empty container when the file is missing, unreadable, not a property list or
    /// of the other root kind.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);

    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    /// Property-list writes (XML). False, with the previous file kept, when a value cannot be encoded
    /// (text that is not UTF-8) or the file cannot be written.
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);

    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    /// Only regular files count.
    virtual bool isFileExist(const std::string& filename);
    /// From the last '.' to the end, ASCII lower-cased; empty without a '.'.
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath);
    /// Creates every missing level; false at the first level that cannot be made (earlier levels stay).
    virtual bool createDirectory(const std::string& path);
    /// Removes the tree (path must end in '/'); symbolic links are removed, not followed. True only when
    /// everything, the directory itself last, was removed.
    virtual bool removeDirectory(const std::string& path);
    virtual bool removeFile(const std::string& filepath);
    /// Renames path + oldname to path + name (joined without a separator).
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    /// Size in bytes; 0 for an unresolved relative name, -1 when the file cannot be examined.
    virtual ssize_t getFileSize(const std::string& filepath);

    /// The caches directory, ending in '/'.
    virtual std::string getCachesPath() const = 0;

protected:
    FileUtils();

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& filePath) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;

    Data readFileData(const std::string& filename, bool text);

    ValueMap m_filenameLookupDict;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_defaultResRootPath;
    std::unordered_map<std::string, std::string> m_fullPathCache;
    std::string m_writablePath;

    static FileUtils* s_sharedFileUtils;
};

/// Decodes base64 text (RFC 4648 alphabet; other bytes skipped; the first '=' ends the input) into a buffer
/// allocated with `malloc` and handed over through `out` (the caller frees it). Returns the decoded length;
/// 0 with *out null on error (a lone trailing character before '=') or allocation failure.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

/// Encodes bytes as base64 text with '=' padding and no line breaks.
std::string base64Encode(const unsigned char* in, size_t length);

} // namespace engine
