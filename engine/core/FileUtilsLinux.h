#pragma once

#include "engine/core/FileUtils.h"

namespace engine
{

/// The Linux back-end of FileUtils.
///
/// - Bundle: the game's resource folder. Relative search paths (and the empty root entry) are resolved inside
///   it. Defaults to the folder "resources" next to the executable (or the executable's folder when there is
///   none); the application shell may set another one from its command line.
/// - Writable (documents) folder: $ENGINE_WRITABLE_DIR when set, else $XDG_DATA_HOME/<bundle identifier>/
///   (default ~/.local/share/<bundle identifier>/). The home folder is $HOME, else the user's entry in the
///   password database; with neither both folders are empty (never a shared temporary folder).
/// - Caches folder: $ENGINE_CACHES_DIR when set, else $XDG_CACHE_HOME/<bundle identifier>/ (default
///   ~/.cache/<bundle identifier>/).
///   Both folders are created on first use; tests and scripted runs point the two variables at temporary
///   folders.
/// - Only regular files count as found resources.
/// - Property lists: XML and binary read, XML written, through engine::PropertyList.
class FileUtilsLinux : public FileUtils
{
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    /// Sets the resource folder (an absolute path; a trailing '/' is added). Empties the full-path cache.
    void setBundlePath(const std::string& path);
    const std::string& getBundlePath() const { return m_bundlePath; }

    /// Empty when there is no home folder to put it in (see above).
    std::string getWritablePath() const override;
    std::string getCachesPath() const override;
    /// Where the two folders are, from the environment, without making them.
    static std::string defaultWritablePath();
    static std::string defaultCachesPath();
    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) override;
    bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

protected:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;

private:
    std::string m_bundlePath;
};

} // namespace engine
