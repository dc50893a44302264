/*
 * Simulates a full disk for chosen files. install replaces the shared file layer with this
 * subclass. Each write override first compares the target path with the registered suffixes, and a
 * match is refused and counted before any real write. Other paths go to the Linux implementation
 * unchanged.
 */
#include "support/FullDiskFileUtils.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace test
{

FullDiskFileUtils* FullDiskFileUtils::install()
{
    // The test's search paths go over to the new instance.
    const std::vector<std::string> searchPaths = engine::FileUtils::getInstance()->getSearchPaths();
    // The old instance dies here, so its search paths were copied out first and are given to the
    // new one.
    engine::FileUtils::destroyInstance();
    auto* files = new FullDiskFileUtils();
    files->init();
    s_sharedFileUtils = files;
    files->setSearchPaths(searchPaths);
    return files;
}

bool FullDiskFileUtils::isFull(const std::string& fullPath)
{
    for (const std::string& suffix : m_failing)
    {
        // Suffix match: "save.plist" matches "/data/save.plist". A path shorter than the suffix
        // never matches, and the size check keeps the compare offset from underflowing.
        if (fullPath.size() >= suffix.size() &&
            fullPath.compare(fullPath.size() - suffix.size(), suffix.size(), suffix) == 0)
        {
            ++m_refused;
            engine::logWarning("FileUtils: failed to write %s: %s", fullPath.c_str(), std::strerror(ENOSPC));
            return true;
        }
    }
    return false;
}

bool FullDiskFileUtils::writeToFile(const engine::ValueMap& dict, const std::string& fullPath)
{
    // Short-circuit: a refused write never reaches the real layer, so the existing file is left as
    // it was.
    return !isFull(fullPath) && FileUtilsLinux::writeToFile(dict, fullPath);
}

bool FullDiskFileUtils::writeValueMapToFile(const engine::ValueMap& dict, const std::string& fullPath)
{
    return !isFull(fullPath) && FileUtilsLinux::writeValueMapToFile(dict, fullPath);
}

bool FullDiskFileUtils::writeValueVectorToFile(const engine::ValueVector& vecData, const std::string& fullPath)
{
    return !isFull(fullPath) && FileUtilsLinux::writeValueVectorToFile(vecData, fullPath);
}

bool FullDiskFileUtils::writeDataToFile(const engine::Data& data, const std::string& fullPath)
{
    return !isFull(fullPath) && FileUtilsLinux::writeDataToFile(data, fullPath);
}

} // namespace test
