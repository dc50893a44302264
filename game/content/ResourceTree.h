#pragma once

#include "engine/core/Value.h"

#include "game/content/Raster.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace content
{

/// The generated folder: writes files under its root by relative path, making folders as needed. Every write
/// is logged as an error when it fails and counted, so the generator can end with a failure. Several threads
/// may write different files at once.
class ResourceTree
{
public:
    explicit ResourceTree(std::string root);

    const std::string& getRoot() const { return m_root; }
    /// The full path of `relative`.
    std::string path(const std::string& relative) const;

    bool writeBytes(const std::string& relative, const void* bytes, size_t size);
    bool writeText(const std::string& relative, const std::string& text);
    bool writePlist(const std::string& relative, const engine::ValueMap& root);
    bool writePng(const std::string& relative, const Raster& raster);

    /// Removes `relative` (a file or a folder and everything in it) when it exists.
    void remove(const std::string& relative);
    /// Every regular file below the root (or below `relative`), as sorted relative paths.
    std::vector<std::string> listFiles(const std::string& relative = "") const;

    /// Number of failed writes so far.
    int getFailures() const { return m_failures; }
    /// Records a failure found outside the tree (a picture that cannot be drawn).
    void fail(const std::string& message);

private:
    bool makeParent(const std::string& relative);

    std::string m_root;
    std::atomic<int> m_failures{0};
};

} // namespace content
