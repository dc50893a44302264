/*
 * Feeds hand-built sheets to FrameNames::problems and checks that a clash-free set gives no
 * problem, that each kind of clash (a frame repeated in one sheet or across sheets, an alias that
 * reuses a frame name, an alias defined twice, an alias of a missing frame) gives exactly one, and
 * how the cross-sheet message reads.
 */
#include "game/content/FrameNames.h"

#include <gtest/gtest.h>

using content::Sheet;

namespace
{

// Builds a Sheet whose frames carry only a name; each alias pair is the alias first and the frame
// it stands for second.
Sheet sheet(const std::string& plist, std::vector<std::string> frames,
            std::vector<std::pair<std::string, std::string>> aliases = {})
{
    Sheet s;
    s.plist = plist;
    for (const std::string& name : frames)
    {
        content::Picture p;
        p.name = name;
        s.frames.push_back(p);
    }
    s.aliases = std::move(aliases);
    return s;
}

} // namespace

TEST(FrameNamesTest, RefusesEveryClash)
{
    const struct
    {
        const char* what;
        std::vector<Sheet> sheets;
        size_t problems;
    } cases[] = {
        {"sound", {sheet("A.plist", {"a.png", "b"}, {{"a", "a.png"}}), sheet("B.plist", {"c"})}, 0},
        {"twice in one sheet", {sheet("A.plist", {"a.png", "a.png"})}, 1},
        {"in two sheets", {sheet("A.plist", {"a.png"}), sheet("B.plist", {"a.png"})}, 1},
        {"alias is a frame", {sheet("A.plist", {"a.png"}), sheet("B.plist", {"b"}, {{"a.png", "b"}})}, 1},
        {"alias twice", {sheet("A.plist", {"a.png", "b"}, {{"x", "a.png"}, {"x", "b"}})}, 1},
        {"alias of nothing", {sheet("A.plist", {"a.png"}, {{"x", "missing"}})}, 1},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> found = content::FrameNames::problems(c.sheets);
        EXPECT_EQ(found.size(), c.problems) << c.what;
    }
    // For this input the message names A.plist before B.plist, the order the sheets were given.
    const auto twice = content::FrameNames::problems({sheet("A.plist", {"a.png"}), sheet("B.plist", {"a.png"})});
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0], "frame name \"a.png\" is defined twice: A.plist and B.plist");
}
