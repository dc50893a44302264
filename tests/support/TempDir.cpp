#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace test
{

namespace
{

/// ENGINE_TEST_KEEP_DIR names a folder under which every temporary folder is made, named after the test that
/// made it, and kept: two builds' plays can then be compared file by file.
const char* keptUnder()
{
    const char* keep = std::getenv("ENGINE_TEST_KEEP_DIR");
    return keep && *keep ? keep : nullptr;
}

std::string keptName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
    {
        if (c == '/')
            c = '_';
    }
    return name;
}

} // namespace

TempDir::TempDir()
{
    const std::filesystem::path under =
        keptUnder() ? std::filesystem::path(keptUnder()) : std::filesystem::temp_directory_path();
    std::string pattern = (under / ((keptUnder() ? keptName() : std::string("engine-test")) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("TempDir: mkdtemp failed");
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    if (keptUnder())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace test
