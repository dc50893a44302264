#include "engine/core/KeepAside.h"

#include "engine/core/DamagedFile.h"

#include "support/DamagedFileCase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

engine::KeepAsideWords savedGameWords(const std::string& path)
{
    return {"Saves",
            engine::LogLevel::Warning,
            "Saves: " + path + " is damaged",
            "starting empty",
            "{damage}; kept as {to}{before}; {goingOn}",
            ", the copy kept there before moved to {earlier}"};
}

// A damaged file that could not be moved aside waits; meanwhile anything may come to stand at its kept name. When
// it is kept at last, what stands there moves on to "<kept>.1" as it is: a link is moved, never followed, a folder
// keeps its files, and the damaged bytes are the ones at the kept name.
TEST(KeepAside, AWaitingFileKeptAtLastMovesOnWhatCameToStandAtTheKeptName)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        std::function<void(const std::string& kept, const std::string& victim)> plant;
        std::function<void(const std::string& movedOn, const std::string& victim)> expectIntact;
    };
    const Case cases[] = {
        {"a copy kept earlier", [](const std::string& kept, const std::string&) { std::ofstream(kept) << "earlier"; },
         [](const std::string& movedOn, const std::string&) { EXPECT_EQ(test::damagedFileBytes(movedOn), "earlier"); }},
        {"a link to another file",
         [](const std::string& kept, const std::string& victim) { fs::create_symlink(victim, kept); },
         [](const std::string& movedOn, const std::string& victim)
         {
             EXPECT_TRUE(fs::is_symlink(movedOn));
             EXPECT_EQ(fs::read_symlink(movedOn), victim);
             EXPECT_EQ(test::damagedFileBytes(victim), "not ours");
         }},
        {"a link to nowhere",
         [](const std::string& kept, const std::string& victim) { fs::create_symlink(victim + ".missing", kept); },
         [](const std::string& movedOn, const std::string& victim)
         {
             EXPECT_TRUE(fs::is_symlink(movedOn));
             EXPECT_FALSE(fs::exists(victim + ".missing"));
         }},
        {"a folder",
         [](const std::string& kept, const std::string&)
         {
             fs::create_directory(kept);
             std::ofstream(kept + "/inside") << "inside";
         },
         [](const std::string& movedOn, const std::string&)
         { EXPECT_EQ(test::damagedFileBytes(movedOn + "/inside"), "inside"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // Braces in a path are the path's own, never words of the line.
        const std::string path = dir.file("{to}{damage} save");
        const std::string kept = path + ".corrupt";
        const std::string victim = dir.file("victim");
        std::ofstream(path) << "damaged";
        std::ofstream(victim) << "not ours";
        engine::DamagedFile file(path, savedGameWords(path));
        {
            test::FailingKeepAside failing(path, ENOSPC);
            test::LogCapture log;
            EXPECT_FALSE(file.setAside());
            EXPECT_TRUE(file.isWaiting());
            EXPECT_TRUE(log.contains("Saves: " + path + " is damaged and could not be moved aside (" +
                                         std::strerror(ENOSPC) + "); starting empty",
                                     engine::LogLevel::Warning));
            c.plant(kept, victim);
            EXPECT_FALSE(file.keepBeforeWrite());
            EXPECT_EQ(file.refusal(),
                      std::string("the damaged file there could not be moved aside (") + std::strerror(ENOSPC) + ")");
            EXPECT_EQ(log.problems().size(), 1u);
        }
        EXPECT_EQ(test::damagedFileBytes(path), "damaged");

        test::LogCapture log;
        EXPECT_TRUE(file.keepBeforeWrite());
        EXPECT_FALSE(file.isWaiting());
        EXPECT_TRUE(log.contains("Saves: " + path + ", damaged, is kept as " + kept +
                                 ", the copy kept there before moved to " + kept + ".1, before it is written anew"));
        EXPECT_TRUE(log.problems().empty());
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_FALSE(fs::is_symlink(kept));
        EXPECT_EQ(test::damagedFileBytes(kept), "damaged");
        c.expectIntact(kept + ".1", victim);
        EXPECT_TRUE(file.keepBeforeWrite()) << "kept once, it waits no more";
    }
}

// A waiting damaged file that is gone by the next write leaves nothing to keep: the write goes ahead, and the copy
// kept at the kept name does not move.
TEST(KeepAside, AWaitingFileThatIsGoneLetsTheWriteGoAhead)
{
    test::TempDir dir;
    const std::string path = dir.file("save");
    std::ofstream(path) << "damaged";
    engine::DamagedFile file(path, savedGameWords(path));
    {
        test::FailingKeepAside failing(path, EIO);
        test::LogCapture log;
        EXPECT_FALSE(file.setAside());
    }
    std::filesystem::remove(path);
    std::ofstream(path + ".corrupt") << "kept before";
    test::LogCapture log;
    EXPECT_TRUE(file.keepBeforeWrite());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(test::damagedFileBytes(path + ".corrupt"), "kept before");
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt.1"));
}

} // namespace
