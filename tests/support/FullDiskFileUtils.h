#pragma once

#include "engine/core/FileUtilsLinux.h"

#include <set>
#include <string>

namespace test
{

/// The platform file layer on a disk that is full for chosen files: a write whose target ends with one of the
/// given names fails the way the atomic write does when its rename meets ENOSPC (the old file stays, a warning
/// is logged, false is returned). Every other call is the real one. `install` makes it the shared instance;
/// `engine::FileUtils::destroyInstance` (every data test's tear-down) removes it.
class FullDiskFileUtils : public engine::FileUtilsLinux
{
public:
    static FullDiskFileUtils* install();

    /// Writes to a path ending with `suffix` fail from now on.
    void fail(const std::string& suffix) { m_failing.insert(suffix); }
    /// Every write succeeds again: room was made on the disk.
    void makeRoom() { m_failing.clear(); }
    /// Writes refused so far.
    int refused() const { return m_refused; }

    bool writeToFile(const engine::ValueMap& dict, const std::string& fullPath) override;
    bool writeValueMapToFile(const engine::ValueMap& dict, const std::string& fullPath) override;
    bool writeValueVectorToFile(const engine::ValueVector& vecData, const std::string& fullPath) override;
    bool writeDataToFile(const engine::Data& data, const std::string& fullPath) override;

private:
    /// True (logged as the real layer logs it) when the write to `fullPath` must fail.
    bool isFull(const std::string& fullPath);

    std::set<std::string> m_failing;
    int m_refused = 0;
};

} // namespace test
