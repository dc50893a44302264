/*
 * Checks a label that types its pages out a few characters at a time, using a fixture that steps
 * frames and reads back the framebuffer. make builds the label from a page list with the square
 * test font, places it at (32, 32) and adds it to the scene. The tests then step frames and check
 * the typed text, the keyword colour map, the page and finish callbacks, or the colours of the
 * drawn pixels. typeOut and the first test time growth by the director's total frame count. Typing
 * only starts after startTyping, so tests that watch the text grow call it first.
 */
#include "game/screens/LabelRPGFont.h"

#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/text/FontAtlas.h"

#include "support/LogCapture.h"
#include "text/FontFixtures.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using engine::Color3B;

namespace
{

// scan counts a pixel as red when r > 200, g < 60 and b < 60, which this colour meets; kBlue
// matches neither scan test and is only compared through the keyword map.
const Color3B kLabelRed(255, 0, 0);
const Color3B kBlue(0, 0, 255);

/// Columns (x) of the drawn pixels, split into white and red ones.
struct Columns
{
    // The bounds start inverted so the first matching pixel sets both ends; with no match they
    // stay inverted, which is why the pixel tests assert a nonzero count before comparing bounds.
    int whiteMin = INT_MAX, whiteMax = INT_MIN, redMin = INT_MAX, redMax = INT_MIN;
    int white = 0, red = 0;
};

// Walks RGBA bytes four at a time and keeps only each pixel's column, so rows are folded together;
// e.g. with width 100, byte offset 808 is pixel 202, column 2. Pixels that are neither near white
// nor near red, such as background and blended edges, are skipped.
Columns scan(const std::vector<uint8_t>& pixels, int width)
{
    Columns c;
    // The i + 3 bound stops before a trailing partial pixel, so no byte past the buffer is read.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        const int x = static_cast<int>((i / 4) % width);
        const uint8_t r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        if (r > 200 && g > 200 && b > 200)
        {
            ++c.white;
            c.whiteMin = std::min(c.whiteMin, x);
            c.whiteMax = std::max(c.whiteMax, x);
        }
        else if (r > 200 && g < 60 && b < 60)
        {
            ++c.red;
            c.redMin = std::min(c.redMin, x);
            c.redMax = std::max(c.redMax, x);
        }
    }
    return c;
}

} // namespace

class LabelRPGFontTest : public test::UiFixture
{
protected:
    // Returns early after a fatal failure in the base setup, so no font is written and the test
    // body is skipped.
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Keeps the path of the written font for make and every label built from it.
        font = test::SquareFont::write(dir);
    }

    LabelRPGFont* make(const std::vector<std::string>& pages)
    {
        LabelRPGFont* label = LabelRPGFont::createWithPages(font, pages, engine::TextHAlignment::LEFT, 0);
        // A null label is passed back untouched so the caller's ASSERT_NE reports it.
        if (label)
        {
            label->setPosition(engine::Vec2(32.0f, 32.0f));
            scene->addChild(label);
        }
        return label;
    }

    /// Frames until the label is finished (bounded); the frame numbers on which its text grew.
    std::vector<uint32_t> typeOut(LabelRPGFont* label, std::vector<int>* lengths = nullptr, int bound = 400)
    {
        // Frame numbers on which the shown length changed, in order.
        std::vector<uint32_t> grew;
        // Growth is measured from the current length, so text already shown before the loop (e.g.
        // a whole page after step 0) is not counted as a step.
        int shown = label->getStringLength();
        // The bound stops the loop even if the label never finishes, so a stalled label fails the
        // caller's checks instead of hanging.
        for (int i = 0; i < bound && !label->isFinished(); ++i)
        {
            frame();
            if (label->getStringLength() != shown)
            {
                shown = label->getStringLength();
                grew.push_back(director->getTotalFrames());
                if (lengths)
                    lengths->push_back(shown);
            }
        }
        return grew;
    }

    std::string font;
};

// With the default interval 5 and step 1, twelve characters should grow one at a time, exactly 5
// frames apart, and isFinished turns true on the frame after the last character.
TEST_F(LabelRPGFontTest, TypesOneStepPerIntervalLockedToTheFrameCounterAndFinishesTheFrameAfter)
{
    LabelRPGFont* label = make({"AAAAAAAAAAAA"});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getTypingInterval(), 5);
    EXPECT_EQ(label->getTypingStep(), 1);
    frame();
    EXPECT_EQ(label->getString(), "") << "typing waits for startTyping";

    // Captured before startTyping so the delay to the first character is measured from the call.
    const uint32_t started = director->getTotalFrames();
    label->startTyping();
    std::vector<uint32_t> grew;
    uint32_t finishedAt = 0;
    int shown = 0;
    for (int i = 0; i < 200 && !label->isFinished(); ++i)
    {
        frame();
        if (label->getStringLength() != shown)
        {
            // Step 1 means each change adds exactly one unit.
            EXPECT_EQ(label->getStringLength(), shown + 1);
            shown = label->getStringLength();
            grew.push_back(director->getTotalFrames());
        }
        if (label->isFinished())
            finishedAt = director->getTotalFrames();
    }
    ASSERT_EQ(grew.size(), 12u);
    // Locked to the frame counter, the first step may come after fewer than 5 frames, but never
    // after more.
    EXPECT_LE(grew.front() - started, 5u) << "the first character within one interval";
    for (size_t i = 1; i < grew.size(); ++i)
        EXPECT_EQ(grew[i] - grew[i - 1], 5u);
    EXPECT_EQ(finishedAt, grew.back() + 1);
    EXPECT_EQ(label->getString(), "AAAAAAAAAAAA");
}

// Traced expectations: "AAAAA" with step 2 grows 2, 4, 5, so the last step is cut at the page end;
// with the character outside the BMP the length jumps from 1 to 3, so its two units appear
// together.
TEST_F(LabelRPGFontTest, StepTable)
{
    // A line feed is a step of its own; a character outside the BMP comes in whole.
    struct Case
    {
        std::string page;
        int interval;
        int step;
        std::vector<int> lengths;
    };
    const std::vector<Case> cases = {
        {"A\nB", 4, 1, {1, 2, 3}},
        {"A\xF0\x9F\x98\x80"
         "B",
         1,
         1,
         {1, 3, 4}},
        {"AAAAA", 1, 2, {2, 4, 5}},
        {"AAA", 0, 1, {1, 2, 3}}, // an interval below 1 counts as 1
        {"AAA", -3, 1, {1, 2, 3}},
        {"AB", 5, 0, {2}}, // step 0 shows the page at once
        {"", 5, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page + " interval " + std::to_string(c.interval) + " step " + std::to_string(c.step));
        LabelRPGFont* label = make({c.page});
        ASSERT_NE(label, nullptr);
        label->setTypingInterval(c.interval);
        label->setTypingStep(c.step);
        label->startTyping();
        std::vector<int> lengths;
        // With step 0 the page is whole as soon as startTyping returns, so typeOut sees no growth;
        // the length is recorded here instead.
        if (c.step == 0)
            lengths.push_back(label->getStringLength());
        typeOut(label, &lengths);
        EXPECT_TRUE(label->isFinished());
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(label->getString(), c.page);
        // Each case's label leaves the scene before the next case builds its own.
        label->removeFromParent();
    }
}

// The map goes from character index to colour. The table shows a line feed takes no index ("cd" in
// "ab\ncd" lands on 2 and 3) while a space does ("b" in "a b" is 2). Matches don't overlap ("aa"
// in "aaa" covers 0 and 1 only) but every match counts ("b xb" gives 0 and 3). A later keyword
// overwrites an earlier one on shared indices, and empty or absent keywords add nothing.
TEST_F(LabelRPGFontTest, KeywordColourTable)
{
    struct Case
    {
        std::string page;
        std::vector<KeywordDataSet> keywords;
        std::map<long, Color3B> colours;
    };
    const std::vector<Case> cases = {
        {"ab\ncd", {{"cd", kLabelRed}}, {{2, kLabelRed}, {3, kLabelRed}}},
        {"aaa", {{"aa", kLabelRed}}, {{0, kLabelRed}, {1, kLabelRed}}},
        {"abc", {{"abc", kLabelRed}, {"bc", kBlue}}, {{0, kLabelRed}, {1, kBlue}, {2, kBlue}}},
        {"a b", {{"b", kLabelRed}}, {{2, kLabelRed}}},
        {"b xb", {{"b", kLabelRed}}, {{0, kLabelRed}, {3, kLabelRed}}},
        // Indices count UTF-16 units: the keyword follows a two-unit character.
        {"\xF0\x9F\x98\x80\xE5\x95\x8A", {{"\xE5\x95\x8A", kLabelRed}}, {{2, kLabelRed}}},
        {"abc", {{"", kLabelRed}, {"x", kLabelRed}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        LabelRPGFont* label = make({c.page});
        ASSERT_NE(label, nullptr);
        for (const KeywordDataSet& k : c.keywords)
            label->addKeyWord(k.keyword, k.color);
        // Only addKeyWord has run, with no startTyping, so adding a keyword already fills the map.
        EXPECT_EQ(label->getKeywordColours(), c.colours);
        label->removeFromParent();
    }
}

// Removing "a" leaves its red entry in the map, and removing an unknown keyword changes nothing.
// After clearKeyWords, adding "a" in blue leaves only {0: blue}, so the map is rebuilt from the
// current list when a keyword is added.
TEST_F(LabelRPGFontTest, KeywordListChangesShowOnlyAtTheNextRebuild)
{
    LabelRPGFont* label = make({"ab", "b"});
    ASSERT_NE(label, nullptr);
    label->addKeyWord("a", kLabelRed);
    label->addKeyWord("b", kBlue);
    label->removeKeyWord("a");
    label->removeKeyWord("missing");
    EXPECT_EQ(label->getKeywordColours(), (std::map<long, Color3B>{{0, kLabelRed}, {1, kBlue}}));
    label->clearKeyWords();
    label->addKeyWord("a", kBlue);
    EXPECT_EQ(label->getKeywordColours(), (std::map<long, Color3B>{{0, kBlue}}));

    test::LogCapture log;
    label->addKeyWord("\n", kLabelRed);
    // A line feed as a keyword is refused with a warning and the map stays as it was.
    EXPECT_TRUE(log.contains("LabelRPGFont addKeyWord() keyword is newline character!!!", engine::LogLevel::Warning));
    EXPECT_EQ(label->getKeywordColours(), (std::map<long, Color3B>{{0, kBlue}}));

    // An empty page keeps the map it had.
    label->setPageList({""});
    EXPECT_EQ(label->getKeywordColours(), (std::map<long, Color3B>{{0, kBlue}}));
}

// The first nextPage only completes the half-typed page; the second moves to page 1, reports it
// through pageCallback, clears the text and types again without another startTyping. The nextPage
// on the last page fires finishCallback once with the label as sender.
TEST_F(LabelRPGFontTest, NextPageCompletesThenAdvancesAndReportsTheEnd)
{
    LabelRPGFont* label = make({"AAAA", "BB"});
    ASSERT_NE(label, nullptr);
    std::vector<int> pages;
    int finishes = 0;
    label->pageCallback = [&pages](int page) { pages.push_back(page); };
    label->finishCallback = [&finishes, label](engine::Ref* sender)
    {
        EXPECT_EQ(sender, label);
        ++finishes;
    };
    label->startTyping();
    // Six frames at interval 5 type at most two of the four characters, so the page is still
    // unfinished.
    for (int i = 0; i < 6; ++i)
        frame();
    ASSERT_FALSE(label->isFinished());
    label->nextPage();
    EXPECT_TRUE(label->isFinished());
    EXPECT_EQ(label->getString(), "AAAA");
    EXPECT_EQ(label->getCurrentPageIndex(), 0u);
    label->showAll(); // already whole: nothing
    EXPECT_EQ(label->getString(), "AAAA");

    label->nextPage();
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_EQ(label->getString(), "");
    EXPECT_FALSE(label->isFinished());
    typeOut(label);
    EXPECT_EQ(label->getString(), "BB");

    label->nextPage();
    EXPECT_EQ(finishes, 1);
    // Past the last page nothing reads a page.
    label->nextPage();
    label->showAll();
    label->addKeyWord("B", kLabelRed);
    label->startTyping();
    frame();
    frame();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(label->getString(), "BB");

    // With no pages at all, startTyping, nextPage and a frame leave the string empty.
    label->setPageList({});
    label->startTyping();
    label->nextPage();
    frame();
    EXPECT_EQ(label->getString(), "");
}

// An unreadable font path makes create return null; the log capture takes whatever the failed load
// writes.
TEST_F(LabelRPGFontTest, BadFontGivesNull)
{
    test::LogCapture log;
    EXPECT_EQ(LabelRPGFont::create(dir.file("missing.ttf"), "A", engine::TextHAlignment::LEFT, 0), nullptr);
}

TEST_F(LabelRPGFontTest, KeywordAfterASpaceIsColouredOnScreen)
{
    // The space has no letter quad; the colour must still land on the keyword.
    LabelRPGFont* label = make({"A B"});
    ASSERT_NE(label, nullptr);
    label->addKeyWord("B", kLabelRed);
    // Step 0 shows the whole page on the first frame, so the pixels can be read after one frame.
    label->setTypingStep(0);
    label->startTyping();
    frame();
    const Columns c = scan(readPixels(), kWidth);
    ASSERT_GT(c.white, 0);
    ASSERT_GT(c.red, 0);
    // Every white column lies left of every red one, so the red lands on B and not on the space
    // before it.
    EXPECT_LT(c.whiteMax, c.redMin);
}

TEST_F(LabelRPGFontTest, KeywordsKeepFullAlphaWhenTheLabelFades)
{
    LabelRPGFont* label = make({"A B"});
    ASSERT_NE(label, nullptr);
    label->addKeyWord("B", kLabelRed);
    label->setTypingStep(0);
    label->startTyping();
    // At opacity 0 the plain letter leaves no white pixels, while the keyword is still drawn red.
    label->setOpacity(0);
    frame();
    const Columns c = scan(readPixels(), kWidth);
    EXPECT_EQ(c.white, 0);
    EXPECT_GT(c.red, 0);
}

TEST_F(LabelRPGFontTest, KeywordOnASecondAtlasPageIsColouredOnScreen)
{
    // Fill the first atlas page through another label of the same font and size.
    const std::string filled = test::SquareFont::write(dir, false, 6000);
    // The base character "A" plus 6000 characters counted up from 0x4E00, which the font written
    // just above is asked to cover.
    std::u16string all = u"A";
    for (int i = 0; i < 6000; ++i)
        all += char16_t(0x4E00 + i);
    std::string allUtf8;
    ASSERT_TRUE(engine::StringUtils::UTF16ToUTF8(all, allUtf8));
    engine::RefPtr<engine::Label> filler(engine::Label::createWithTTF(allUtf8, filled, 14));
    ASSERT_NE(filler.get(), nullptr);
    // Called only for its side effect, before the atlas textures are inspected.
    filler->getContentSize();
    engine::FontAtlas* atlas = filler->getFontAtlas();
    ASSERT_GE(atlas->getTextures().size(), 2u);
    char16_t onSecond = 0;
    for (char16_t ch : all)
    {
        engine::FontLetterDefinition def;
        // Looks for the first character the atlas placed on its second texture (textureID 1); that
        // one becomes the keyword.
        if (atlas->getLetterDefinitionForChar(ch, def) && def.textureID == 1)
        {
            onSecond = ch;
            break;
        }
    }
    ASSERT_NE(onSecond, 0);
    std::string keyword;
    ASSERT_TRUE(engine::StringUtils::UTF16ToUTF8(std::u16string(1, onSecond), keyword));

    LabelRPGFont* label = LabelRPGFont::create(filled, "A" + keyword + "A", engine::TextHAlignment::LEFT, 0);
    ASSERT_NE(label, nullptr);
    label->setPosition(engine::Vec2(32.0f, 32.0f));
    scene->addChild(label);
    // A label of the same font file must share the filler's atlas, or the keyword would not be on
    // a second page.
    ASSERT_EQ(label->getFontAtlas(), atlas);
    label->addKeyWord(keyword, kLabelRed);
    label->setTypingStep(0);
    label->startTyping();
    frame();
    const Columns c = scan(readPixels(), kWidth);
    ASSERT_GT(c.white, 0);
    ASSERT_GT(c.red, 0);
    // Red lies strictly between the white columns of the two A's.
    EXPECT_LT(c.whiteMin, c.redMin);
    EXPECT_LT(c.redMax, c.whiteMax);
    // Nothing between the two white letters is white: the middle one is wholly red.
    EXPECT_GT(c.red, 20);
}
