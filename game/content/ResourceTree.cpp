/*
 * Turns paths relative to one root folder into full paths and writes files there. Every write
 * first creates the parent folders through makeParent. Bytes then go to an atomic file write, and
 * images go to the raster's own PNG saver. writeText and writePlist both end in writeBytes, so
 * they share the folder creation and error reporting. Each failure goes through fail, which logs
 * it and bumps the atomic counter that getFailures reads.
 */
#include "game/content/ResourceTree.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace content
{

ResourceTree::ResourceTree(std::string root) : m_root(std::move(root))
{
    // The trailing slash lets path() join by plain concatenation: root "out" and "UI.png" give
    // "out/UI.png". An empty root stays empty, so the paths stay relative to the working folder.
    if (!m_root.empty() && m_root.back() != '/')
        m_root += '/';
}

std::string ResourceTree::path(const std::string& relative) const
{
    return m_root + relative;
}

bool ResourceTree::makeParent(const std::string& relative)
{
    std::error_code error;
    fs::create_directories(fs::path(path(relative)).parent_path(), error);
    if (error)
    {
        fail("cannot make the folder of " + relative + ": " + error.message());
        return false;
    }
    return true;
}

bool ResourceTree::writeBytes(const std::string& relative, const void* bytes, size_t size)
{
    if (!makeParent(relative))
        return false;
    int error = 0;
    if (!engine::writeFileAtomically(path(relative), bytes, size, &error))
    {
        fail("cannot write " + relative + ": " + std::strerror(error));
        return false;
    }
    return true;
}

bool ResourceTree::writeText(const std::string& relative, const std::string& text)
{
    return writeBytes(relative, text.data(), text.size());
}

bool ResourceTree::writePlist(const std::string& relative, const engine::ValueMap& root)
{
    std::string xml;
    if (!engine::PropertyList::toXml(engine::Value(root), xml))
    {
        fail("cannot encode " + relative + " as a property list");
        return false;
    }
    return writeText(relative, xml);
}

bool ResourceTree::writePng(const std::string& relative, const Raster& raster)
{
    if (!makeParent(relative))
        return false;
    if (!raster.savePng(path(relative)))
    {
        fail("cannot write the image " + relative);
        return false;
    }
    return true;
}

void ResourceTree::remove(const std::string& relative)
{
    std::error_code error;
    // Errors are ignored here, so removing a path that does not exist is not counted as a failure.
    fs::remove_all(path(relative), error);
}

std::vector<std::string> ResourceTree::listFiles(const std::string& relative) const
{
    std::vector<std::string> files;
    std::error_code error;
    const fs::path base(m_root);
    const fs::path start(path(relative));
    if (!fs::is_directory(start, error))
        return files;
    // The walk stops at the first error instead of failing, so an unreadable folder gives a
    // partial list. Sorting afterwards makes the order independent of the file system.
    for (fs::recursive_directory_iterator it(start, error), end; !error && it != end; it.increment(error))
    {
        if (it->is_regular_file(error))
            files.push_back(fs::relative(it->path(), base, error).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void ResourceTree::fail(const std::string& message)
{
    ++m_failures;
    engine::logError("resgen: %s", message.c_str());
}

} // namespace content
