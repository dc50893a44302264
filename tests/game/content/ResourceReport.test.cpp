/*
 * Tests ResourceReport against the generated resource tree and against broken copies of it:
 * missing files, a frame defined twice, source literals that name no resource, and characters the
 * fonts lack. Each of these tests builds a ResourceTree over a directory, hands it and a source
 * directory to ResourceReport, calls run and inspects getProblems. The last two tests rerun the
 * generator to check that its output is reproducible byte for byte, and check SourceLiterals::scan
 * directly.
 */
#include "game/content/ResourceReport.h"

#include "engine/core/PropertyList.h"

#include "game/content/ResourceTree.h"
#include "game/content/SourceLiterals.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{

// GAME_RESOURCES_DIR comes from the build and names the generated tree.
const std::string kBuiltTree = GAME_RESOURCES_DIR;

/// A copy of the generated tree made of hard links: quick, and since every write replaces a file instead of
/// changing it, the built tree stays as it is.
class TreeCopy
{
public:
    TreeCopy()
    {
        fs::copy(kBuiltTree, m_dir.file("resources"),
                 fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }
    // The trailing slash lets callers append relative paths directly.
    std::string root() const { return m_dir.file("resources/"); }

private:
    test::TempDir m_dir;
};

bool mentions(const std::vector<std::string>& problems, const std::string& text)
{
    for (const std::string& problem : problems)
    {
        if (problem.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void writeSource(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream flushes and closes at the end of the statement, before the report reads
    // the file.
    std::ofstream(path) << text;
}

std::string reportFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Returns an empty string when the file cannot be opened.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ResourceReportTest, TheBuiltTreeAndTheGameSourcesPass)
{
    content::ResourceTree tree(kBuiltTree);
    content::ResourceReport report(tree, ENGINE_TEST_SOURCE_DIR);
    EXPECT_TRUE(report.run());
    for (const std::string& problem : report.getProblems())
        ADD_FAILURE() << problem;
    const std::string text = report.markdown({{"media", 1.5}});
    EXPECT_NE(text.find("| sounds |"), std::string::npos);
    // The extra figure passed to markdown is printed with two decimals.
    EXPECT_NE(text.find("media 1.50"), std::string::npos);
    EXPECT_NE(text.find("No problems."), std::string::npos);
}

TEST(ResourceReportTest, FailsOnADeletedFile)
{
    TreeCopy copy;
    test::TempDir sources;
    // Deletions add up within one copy, so each report must name the file just removed. The empty
    // source directory keeps literal checks out of it.
    for (const char* deleted : {"Sound_Tap.caf", "hd/particle_star.png", "fonts/GameSans-Medium.ttf"})
    {
        fs::remove(copy.root() + deleted);
        content::ResourceTree tree(copy.root());
        content::ResourceReport report(tree, sources.path());
        EXPECT_FALSE(report.run()) << deleted;
        EXPECT_TRUE(mentions(report.getProblems(), std::string("missing: ") + deleted)) << deleted;
    }
}

TEST(ResourceReportTest, FailsOnAFrameDefinedByTwoSheets)
{
    TreeCopy copy;
    test::TempDir sources;
    content::ResourceTree tree(copy.root());
    for (const char* sheet : {"sd/First.plist", "sd/Second.plist"})
    {
        engine::ValueMap frame{{"textureRect", engine::Value("{{0,0},{4,4}}")}};
        engine::ValueMap frames{{"btn_twice.png", engine::Value(frame)}};
        // Both sheets define the same frame name, and the report must name both files.
        ASSERT_TRUE(tree.writePlist(sheet, {{"frames", engine::Value(frames)}}));
    }
    content::ResourceReport report(tree, sources.path());
    EXPECT_FALSE(report.run());
    EXPECT_TRUE(
        mentions(report.getProblems(), "frame \"btn_twice.png\" is defined by sd/First.plist and sd/Second.plist"));
}

TEST(ResourceReportTest, FailsOnASourceLiteralNamingAnUnknownResource)
{
    test::TempDir sources;
    writeSource(sources.file("game/screens/Probe.cpp"),
                "// \"commented_out.png\" is not code\n"
                "const char* a = \"Sound_Tap.caf\";\n"
                "const char* b = \"Sound_%s.caf\";\n"
                "const char* c = \"%s.plist\";\n"
                "const char* d = \"no_such_button.png\";\n"
                "const char* e = \"Could not open %s.png\"; /* a message, not a name */\n"
                "const char* f = \"FontNum10%d.fnt\";\n"
                "const char* g = \"BGM%s_missing.caf\";\n"
                "const char* h[] = {\"Aquarium10%d\", \"Aquarium10%d.png\", \"cb_1%02d\", \"big/cb_1%02d.png\"};\n"
                "const char* i = \"cb_frame_1%02d\";\n");
    content::ResourceTree tree(kBuiltTree);
    content::ResourceReport report(tree, sources.path());
    EXPECT_FALSE(report.run());
    ASSERT_EQ(report.getProblems().size(), 2u);
    EXPECT_EQ(report.getProblems()[0], "game/screens/Probe.cpp:5: \"no_such_button.png\" names no generated resource");
    EXPECT_EQ(report.getProblems()[1], "game/screens/Probe.cpp:8: \"BGM%s_missing.caf\" names no generated resource");
}

TEST(ResourceReportTest, FailsOnACharacterTheFontsLack)
{
    test::TempDir sources;
    // The escaped bytes form one character the fonts lack, and the report must name it by code
    // point for each font.
    writeSource(sources.file("app/Probe.h"), "inline const char* kText = \"水族馆\\xf0\\x9f\\x90\\x9f\";\n");
    content::ResourceTree tree(kBuiltTree);
    content::ResourceReport report(tree, sources.path());
    EXPECT_FALSE(report.run());
    EXPECT_TRUE(mentions(report.getProblems(), "fonts/GameSans-Heavy.ttf lacks U+1F41F"));
    EXPECT_TRUE(mentions(report.getProblems(), "fonts/GameSans-Medium.ttf lacks U+1F41F"));
}

TEST(ResourceReportTest, RegeneratingGivesTheSameBytes)
{
    test::TempDir out;
    // The generator writes into a temporary tree with its output sent to log.txt, which is printed
    // if it exits with a non-zero status.
    const std::string command = std::string(RESGEN_PATH) + " all " + out.file("resources") + " --sources " +
                                ENGINE_TEST_SOURCE_DIR + " --fixtures " + out.file("fixtures") + " > " +
                                out.file("log.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << reportFileText(out.file("log.txt"));
    const std::string again = reportFileText(out.file("resources/resources.sha256"));
    // Without this check, two missing manifests would compare equal as empty strings.
    EXPECT_FALSE(again.empty());
    EXPECT_EQ(again, reportFileText(kBuiltTree + "/resources.sha256"));
}

TEST(SourceLiteralsTest, FindsStringsOutsideCommentsCharactersAndIncludes)
{
    const std::string source = "#include \"engine/core/Log.h\"\n"
                               "// \"in a comment\"\n"
                               "/* \"in a block\n comment\" */ auto a = \"one\";\n"
                               "char q = '\"'; int n = 1'000; auto b = \"two \\\"quoted\\\"\";\n"
                               "auto c = R\"x(raw \"text\")x\"; auto d = u8\"\xe6\xb0\xb4\";\n";
    const auto literals = content::SourceLiterals::scan(source, "f.cpp");
    // Only four literals remain, because the include path, the comment text, the character '"' and
    // the digit separator in 1'000 start no string.
    ASSERT_EQ(literals.size(), 4u);
    EXPECT_EQ(literals[0].text, "one");
    EXPECT_EQ(literals[0].line, 4);
    EXPECT_EQ(literals[1].text, "two \"quoted\"");
    EXPECT_EQ(literals[1].line, 5);
    // The raw string keeps its inner quotes and drops the x( and )x delimiters.
    EXPECT_EQ(literals[2].text, "raw \"text\"");
    // The bytes of the u8 literal come back unchanged.
    EXPECT_EQ(literals[3].text, "\xe6\xb0\xb4");
    EXPECT_EQ(literals[3].line, 6);
}
