#include "engine/core/KeepAside.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Where no numbered name can be made (a name at the file system's limit), the copy kept before stays where it
// is and the damaged file stays in place: nothing is replaced, and both errors are reported.
TEST(KeepAside, ACopyThatCannotMakeRoomIsNeitherReplacedNorRemoved)
{
    auto keptBytes = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    test::TempDir dir;
    // "<name>.corrupt" is 255 bytes, the longest name; "<name>.corrupt.1" is too long.
    const std::string path = dir.file(std::string(255 - 8, 'r'));
    const std::string kept = path + ".corrupt";
    std::ofstream(kept) << "kept before";
    std::ofstream(path) << "damaged now";

    const engine::KeptAside moved = engine::keepAside(path);
    EXPECT_TRUE(moved.to.empty());
    EXPECT_EQ(moved.error, ENAMETOOLONG);
    EXPECT_TRUE(moved.earlier.empty());
    EXPECT_EQ(moved.earlierError, ENAMETOOLONG);
    EXPECT_EQ(keptBytes(kept), "kept before");
    EXPECT_EQ(keptBytes(path), "damaged now");

    // Once room is made by hand the next damage moves aside as usual.
    std::filesystem::remove(kept);
    const engine::KeptAside later = engine::keepAside(path);
    EXPECT_EQ(later.to, kept);
    EXPECT_EQ(later.error, 0);
    EXPECT_EQ(keptBytes(kept), "damaged now");
}

} // namespace
