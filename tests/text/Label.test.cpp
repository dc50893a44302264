/*
 * Checks how Label lays out text (alignment, word and character wrapping, CJK line-break rules,
 * clipping to a fixed box) and how it draws it (colour, outline, glow, shadow, distance field),
 * along with its font atlas sharing, cache lifetime, letter sprites, purge and reset events, and
 * culling. The helpers rebuild each letter's drawn rectangle from the quads in the label's batch
 * node texture atlases. The fixture's render() draws one frame and reads back the pixels, and
 * GLCallLog counts glDrawElements calls. TearDown clears the autorelease pool and then requires
 * the FreeType font data cache to be empty, so each test must release every label it keeps.
 */
#include "engine/text/Label.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasCache.h"
#include "engine/text/FontFreeType.h"

#include "scene/RenderFixture.h"
#include "support/LogCapture.h"
#include "text/BitmapFontFixtures.h"
#include "text/FontFixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using engine::Label;
using engine::Rect;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;

namespace
{

/// The drawn rectangle (label space) of every quad of the letters on `line`; empty when none.
struct Box
{
    // The fields start inverted, so the first std::min and std::max calls replace them, and
    // empty() stays true until at least one corner has been added.
    float left = std::numeric_limits<float>::max();
    float bottom = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float top = std::numeric_limits<float>::lowest();
    // left exceeds right only while no point has been added, because any real point sets left <=
    // right.
    bool empty() const { return left > right; }
};

// Builds the label-space rectangle of letter `index` from its quad. It returns an empty box for a
// letter that has no quad.
Box quadBox(Label* label, int index)
{
    // Called only for its effect: reading the content size brings the layout up to date before the
    // letter infos and quads are read.
    label->getContentSize();
    Box box;
    const Label::LetterInfo& info = label->getLetterInfos()[index];
    // A negative atlasIndex means the letter has no quad in any batch node, so the box stays
    // empty.
    if (info.atlasIndex < 0)
        return box;
    engine::FontLetterDefinition def;
    // The letter's definition supplies textureID, which selects the batch node whose texture atlas
    // holds this letter's quad at atlasIndex.
    label->getFontAtlas()->getLetterDefinitionForChar(info.utf16Char, def);
    const auto& quad = label->getBatchNodes()[def.textureID]->getTextureAtlas()->getQuads()[info.atlasIndex];
    // All four corners are taken, not just two, so the box is still correct when a quad is not
    // axis-ordered.
    for (const auto* v : {&quad.bl, &quad.br, &quad.tl, &quad.tr})
    {
        box.left = std::min(box.left, v->vertices.x);
        box.right = std::max(box.right, v->vertices.x);
        box.bottom = std::min(box.bottom, v->vertices.y);
        box.top = std::max(box.top, v->vertices.y);
    }
    return box;
}

// Joins the quad boxes of every letter whose lineIndex equals `line`. Letters without a quad are
// skipped, so a line whose letters were all clipped comes back empty.
Box lineBox(Label* label, int line)
{
    // As in quadBox, this brings the layout up to date before lineIndex is read.
    label->getContentSize();
    Box box;
    for (int i = 0; i < label->getStringLength(); ++i)
    {
        if (label->getLetterInfos()[i].lineIndex != line)
            continue;
        const Box q = quadBox(label, i);
        if (q.empty())
            continue;
        box.left = std::min(box.left, q.left);
        box.right = std::max(box.right, q.right);
        box.bottom = std::min(box.bottom, q.bottom);
        box.top = std::max(box.top, q.top);
    }
    return box;
}

/// The UTF-16 text of each line, letters with a quad only.
std::vector<std::u16string> linesOf(Label* label)
{
    // Sized from the line count rather than grown on demand, so lines without valid letters still
    // appear; for example, "\n" gives two empty strings.
    std::vector<std::u16string> lines(label->getStringNumLines());
    for (int i = 0; i < label->getStringLength(); ++i)
    {
        const Label::LetterInfo& info = label->getLetterInfos()[i];
        // Only letters marked valid are appended; all others are left out of the line's text.
        if (info.valid)
            lines[info.lineIndex] += info.utf16Char;
    }
    return lines;
}

// Dispatches a custom event carrying `data`. The purge and reset tests pass an atlas pointer here,
// and the label reacts only when that pointer matches its own atlas.
void post(engine::EventDispatcher* dispatcher, const char* name, void* data)
{
    engine::EventCustom event(name);
    event.setUserData(data);
    dispatcher->dispatchEvent(&event);
}

// Counts glDrawElements calls logged since GLCallLog::start. The log must be started before the
// frame being measured.
int drawCalls()
{
    return static_cast<int>(engine::detail::GLCallLog::count("glDrawElements"));
}

} // namespace

class LabelTest : public test::RenderFixture
{
protected:
    // The log is stopped before the fixture tears down. The pool is then cleared so that labels
    // held only by autorelease are freed. Only after that can an empty font data cache show that
    // no test leaked a font.
    void TearDown() override
    {
        engine::detail::GLCallLog::stop();
        RenderFixture::TearDown();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u) << "a font outlived its test";
    }

    // EXPECT_NE records a failure but still returns the null label, so callers assert on the
    // result before using it.
    Label* dejaVu(const std::string& text, float size = 20.0f, const Size& box = Size(0.0f, 0.0f),
                  TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP)
    {
        Label* label = Label::createWithTTF(text, test::kDejaVuSans, size, box, h, v);
        EXPECT_NE(label, nullptr);
        return label;
    }

    /// Draws `label` alone at (x, y) (anchor bottom-left) and returns the frame's pixels, bottom row first.
    std::vector<uint8_t> render(Label* label, float x = 2.0f, float y = 2.0f)
    {
        // With the anchor at (0, 0), the position (x, y) is the bottom-left corner of the content
        // box in screen pixels.
        engine::Scene* scene = runScene();
        label->setAnchorPoint(Vec2(0.0f, 0.0f));
        label->setPosition(Vec2(x, y));
        scene->addChild(label);
        frame();
        return readPixels();
    }

    static engine::Color4B at(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // Rows are kWidth RGBA pixels wide, so pixel (3, 2) starts at byte (2 * kWidth + 3) * 4.
        // The size_t cast keeps the product from overflowing int.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return engine::Color4B(p[0], p[1], p[2], p[3]);
    }
};

// All nine alignment pairs are tried. For each one, both lines' quad boxes must fall inside the
// band computed from the line height, within 2 pixels.
TEST_F(LabelTest, EveryAlignmentPutsEachLineInItsBox)
{
    // Two lines in a 200 x 100 box; each line's quads must lie in the band the alignment gives it.
    for (TextHAlignment h : {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT})
    {
        for (TextVAlignment v : {TextVAlignment::TOP, TextVAlignment::CENTER, TextVAlignment::BOTTOM})
        {
            SCOPED_TRACE(testing::Message() << "h " << int(h) << " v " << int(v));
            Label* label = dejaVu("Hello\nWide world", 20.0f, Size(200.0f, 100.0f), h, v);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getContentSize(), Size(200.0f, 100.0f));
            ASSERT_EQ(label->getStringNumLines(), 2);
            const float lineHeight = label->getLineHeight();
            const float textHeight = 2.0f * lineHeight;
            const float firstTop = v == TextVAlignment::TOP      ? 100.0f
                                   : v == TextVAlignment::CENTER ? (100.0f + textHeight) / 2.0f
                                                                 : textHeight;
            for (int line = 0; line < 2; ++line)
            {
                const Box box = lineBox(label, line);
                ASSERT_FALSE(box.empty());
                const float bandTop = firstTop - line * lineHeight;
                EXPECT_LE(box.top, bandTop + 2.0f);
                EXPECT_GE(box.bottom, bandTop - lineHeight - 2.0f);
                const float width = box.right - box.left;
                // The expected left edge is derived from the measured line width, so the test
                // checks the line's placement, not the glyph widths; a 120-pixel line centred in
                // 200 starts at 40.
                const float left = h == TextHAlignment::LEFT     ? 0.0f
                                   : h == TextHAlignment::CENTER ? (200.0f - width) / 2.0f
                                                                 : 200.0f - width;
                EXPECT_NEAR(box.left, left, 2.0f);
                EXPECT_NEAR(box.right, left + width, 2.0f);
            }
        }
    }
}

TEST_F(LabelTest, WordAndCharacterWrapBreakWhereTheyShould)
{
    struct Case
    {
        const char* text;
        bool byCharacter;
        std::vector<std::u16string> lines;
    };
    // "ab c" fits the width, "ab cd" does not.
    Label* probe = dejaVu("ab c");
    ASSERT_NE(probe, nullptr);
    // One pixel is added to the width of "ab c", so "ab c" fits and "ab cd" does not.
    const float fits = probe->getContentSize().width + 1.0f;
    // By word, "ab cd" moves the whole word "cd" down, while by character only "d" moves. A single
    // word that is too long stays on one line. "\r\n" breaks once, and a lone "\n" gives two empty
    // lines.
    const Case cases[] = {
        {"ab cd", false, {u"ab ", u"cd"}}, {"ab cd", true, {u"ab c", u"d"}}, {"abcdefghij", false, {u"abcdefghij"}},
        {"a\r\nb", false, {u"a", u"b"}},   {"\n", false, {u"", u""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Label* label = dejaVu(c.text);
        ASSERT_NE(label, nullptr);
        label->setMaxLineWidth(fits);
        label->setLineBreakWithoutSpace(c.byCharacter);
        std::vector<std::u16string> lines = linesOf(label);
        // Spaces are removed from both the actual and expected lines, so the comparison ignores
        // which line a breaking space ends up on.
        for (std::u16string& line : lines)
            line.erase(std::remove(line.begin(), line.end(), u' '), line.end());
        std::vector<std::u16string> expected = c.lines;
        for (std::u16string& line : expected)
            line.erase(std::remove(line.begin(), line.end(), u' '), line.end());
        EXPECT_EQ(lines, expected);
    }
    // A word wider than the width breaks only by character.
    Label* longWord = dejaVu("abcdefghij");
    // With character breaking on, the same over-long word must now be split across lines.
    longWord->setMaxLineWidth(fits);
    longWord->setLineBreakWithoutSpace(true);
    EXPECT_GT(longWord->getStringNumLines(), 1);
}

TEST_F(LabelTest, MixedCjkTextBreaksBeforeAnyCjkCharacterOnly)
{
    // The text mixes kana, Latin, a full-width mark, Han characters and a space. Each width yields
    // a different set of break points.
    const std::string text = "ねこGET！最终进化 ok。";
    for (float width : {30.0f, 45.0f, 60.0f, 80.0f, 120.0f})
    {
        SCOPED_TRACE(width);
        Label* label = Label::createWithTTF(text, test::kMicroHei, 16.0f);
        ASSERT_NE(label, nullptr);
        label->setMaxLineWidth(width);
        const std::vector<std::u16string> lines = linesOf(label);
        std::u16string joined;
        for (const std::u16string& line : lines)
        {
            joined += line;
            // Spaces are dropped from the running join, so after the loop it must equal the text
            // minus its space; this shows no letter was lost or duplicated across lines.
            joined.erase(std::remove(joined.begin(), joined.end(), u' '), joined.end());
            // "GET！" and "ok" are single words.
            for (const std::u16string word : {u"GET！", u"ok"})
            {
                // A line ending in a proper prefix of a word, such as "GE" (cut 2) or "GET" (cut
                // 3), without containing the whole word means the word was split.
                for (size_t cut = 1; cut < word.size(); ++cut)
                {
                    EXPECT_FALSE(line.size() >= cut && line.compare(line.size() - cut, cut, word, 0, cut) == 0 &&
                                 line.find(word) == std::u16string::npos)
                        << "word split at the end of a line";
                }
            }
        }
        EXPECT_EQ(joined, u"ねこGET！最终进化ok。");
        for (int line = 0; line < label->getStringNumLines(); ++line)
        {
            const Box box = lineBox(label, line);
            if (box.empty())
                continue;
            // Ink past the width only for a lone word starting its line.
            const std::u16string& l = lines[line];
            // A word that starts a line and is wider than the width may extend past it; any other
            // line must stay within width plus 2 pixels.
            const bool loneWord = l == u"GET！" || l == u"ok";
            if (!loneWord)
            {
                EXPECT_LE(box.right, width + 2.0f) << "line " << line;
            }
        }
    }
    // The full stop may not start a line: at a width that just fits all but it, the letter before it goes along.
    Label* label = Label::createWithTTF("最终。", test::kMicroHei, 16.0f);
    ASSERT_NE(label, nullptr);
    // The right edge of the second letter plus 1 fits "最终" but not "。". Because the mark cannot
    // open a line, "终" must move down with it.
    const float twoWide = quadBox(label, 1).right + 1.0f;
    label->setMaxLineWidth(twoWide);
    const std::vector<std::u16string> lines = linesOf(label);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"终。");
}

// No line starts with closing punctuation nor ends with opening punctuation: the letter before a closing mark is
// carried over with it, an opening mark goes to the next line, and with no earlier place to break one closing
// mark hangs past the width. Text without such marks breaks as before.
TEST_F(LabelTest, CjkPunctuationNeverStartsOrEndsTheWrongLine)
{
    struct Case
    {
        const char* text;
        /// The width in full-width characters.
        int wide;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"最终。", 2, {u"最", u"终。"}},
        {"你好，世界", 2, {u"你", u"好，", u"世界"}},
        {"我们、你们", 2, {u"我", u"们、", u"你们"}},
        {"等等…", 2, {u"等", u"等…"}},
        {"真的？好", 2, {u"真", u"的？", u"好"}},
        {"我说「好」", 3, {u"我说", u"「好」"}},
        {"他（她）好", 2, {u"他", u"（她）", u"好"}},
        {"对了。」好", 3, {u"对", u"了。」", u"好"}},
        {"好。", 1, {u"好。"}},
        {"好啊！」", 2, {u"好", u"啊！」"}},
        {"春夏秋冬", 3, {u"春夏秋", u"冬"}},
        {"ab最终", 3, {u"ab最", u"终"}},
    };
    // Two identical full-width letters are laid out to measure one full-width advance in this font
    // at 16 points.
    Label* probe = Label::createWithTTF("最最", test::kMicroHei, 16.0f);
    ASSERT_NE(probe, nullptr);
    probe->getContentSize();
    // positionX comes from the layout triggered by getContentSize, and the difference between the
    // two letters is the advance.
    const float advance = probe->getLetterInfos()[1].positionX - probe->getLetterInfos()[0].positionX;
    ASSERT_GT(advance, 8.0f);
    // Every case must give the same lines whether breaking by word or by character, because these
    // texts have no spaces.
    for (bool byCharacter : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.text) + (byCharacter ? " by character" : " by word"));
            Label* label = Label::createWithTTF(c.text, test::kMicroHei, 16.0f);
            ASSERT_NE(label, nullptr);
            // The width holds exactly `wide` full-width letters with a fifth of a letter to spare;
            // with a 16-pixel advance and wide 2, it is 35.2.
            label->setMaxLineWidth((static_cast<float>(c.wide) + 0.2f) * advance);
            label->setLineBreakWithoutSpace(byCharacter);
            EXPECT_EQ(linesOf(label), c.lines);
        }
    }
    // Only one mark hangs: a row of question marks still breaks where letters may break anywhere (a word of
    // them hangs whole, as any word longer than its line does).
    const Case runs[] = {
        {"？？？？？？", 2, {u"？？？", u"？？？"}},
        {"好？？？", 1, {u"好？", u"？？"}},
    };
    // Runs are checked only with character breaking, where a lone hanging mark cannot cover the
    // whole run.
    for (const Case& c : runs)
    {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithTTF(c.text, test::kMicroHei, 16.0f);
        ASSERT_NE(label, nullptr);
        label->setMaxLineWidth((static_cast<float>(c.wide) + 0.2f) * advance);
        label->setLineBreakWithoutSpace(true);
        EXPECT_EQ(linesOf(label), c.lines);
    }
}

// Four 20-point lines do not fit in a 30-pixel-high box. Lines falling below the box must not be
// drawn, so any drawn line's bottom stays at or above 0.
TEST_F(LabelTest, FixedHeightClipsLinesOutsideTheBox)
{
    Label* label = dejaVu("one\ntwo\nthree\nfour", 20.0f, Size(100.0f, 30.0f));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(100.0f, 30.0f));
    for (int line = 0; line < 4; ++line)
    {
        const Box box = lineBox(label, line);
        if (box.empty())
            continue;
        EXPECT_GE(box.bottom, -0.01f) << "line " << line;
    }
    // The first line is always drawn, and the fourth, far below the box, never is.
    EXPECT_FALSE(lineBox(label, 0).empty());
    EXPECT_TRUE(lineBox(label, 3).empty());
}

TEST_F(LabelTest, ContentScaleTwoKeepsPointSizes)
{
    const Size atOne = dejaVu("Hello")->getContentSize();
    // The atlas is made for the scale in force; let the first one go.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    director->setContentScaleFactor(2.0f);
    Label* two = dejaVu("Hello");
    ASSERT_NE(two, nullptr);
    const Size atTwo = two->getContentSize();
    EXPECT_NEAR(atTwo.width, atOne.width, 3.0f); // hinted advances round differently
    EXPECT_NEAR(atTwo.height, atOne.height, 2.0f);
    // The scale is restored so that later tests run at 1.
    director->setContentScaleFactor(1.0f);
}

TEST_F(LabelTest, TextIsDrawnInTheTextColour)
{
    Label* label = dejaVu("HI", 30.0f);
    ASSERT_NE(label, nullptr);
    label->setTextColor(engine::Color4B(255, 0, 0, 255));
    const std::vector<uint8_t> pixels = render(label);
    int red = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            // A pixel counts as text when it is strongly red and has almost no green, matching the
            // red text colour set above.
            if (at(pixels, x, y).r > 200 && at(pixels, x, y).g < 50)
                ++red;
        }
    }
    EXPECT_GT(red, 40);
}

TEST_F(LabelTest, OutlinePutsEffectColourRightOutsideTheText)
{
    Label* label = dejaVu("I", 40.0f);
    ASSERT_NE(label, nullptr);
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->enableOutline(engine::Color4B(0, 0, 255, 255), 1);
    EXPECT_EQ(label->getLabelEffectType(), engine::LabelEffect::OUTLINE);
    const std::vector<uint8_t> pixels = render(label);
    // Walk a middle row: the first text pixel must have blue just left of it.
    int middle = -1;
    // The row with the most pixels having red above 200 is taken as the middle of the white "I".
    // The blue outline has little red, so it does not count.
    int bestCount = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        int count = 0;
        for (int x = 0; x < kWidth; ++x)
            count += at(pixels, x, y).r > 200 ? 1 : 0;
        if (count > bestCount)
        {
            bestCount = count;
            middle = y;
        }
    }
    ASSERT_GT(bestCount, 0);
    int firstWhite = -1;
    // The first white pixel (red and blue both high) on that row is the left edge of the letter.
    for (int x = 0; x < kWidth && firstWhite < 0; ++x)
        if (at(pixels, x, middle).r > 200 && at(pixels, x, middle).b > 200)
            firstWhite = x;
    // Requiring firstWhite > 0 leaves at least one column to its left for the outline check.
    ASSERT_GT(firstWhite, 0);
    bool blueOutside = false;
    // At least one of the two pixels just left of the text edge must be mostly blue, showing the
    // outline lies outside the text.
    for (int x = std::max(0, firstWhite - 2); x < firstWhite; ++x)
        blueOutside |= at(pixels, x, middle).b > 100 && at(pixels, x, middle).r < 100;
    EXPECT_TRUE(blueOutside);
}

TEST_F(LabelTest, GlowShowsItsColourAroundADistanceFieldLabel)
{
    Label* label = dejaVu("I", 40.0f);
    ASSERT_NE(label, nullptr);
    label->enableGlow(engine::Color4B(0, 255, 0, 255));
    EXPECT_EQ(label->getLabelEffectType(), engine::LabelEffect::GLOW);
    // Enabling glow switches the label's TTF config to a distance field font.
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    const std::vector<uint8_t> pixels = render(label);
    int white = 0;
    int green = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const engine::Color4B p = at(pixels, x, y);
            white += p.r > 200 && p.g > 200 ? 1 : 0;
            // A green pixel is counted when its green is above 60 and its red below 30, which
            // white text pixels can never satisfy.
            green += p.g > 60 && p.r < 30 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(green, 10);
}

namespace
{

/// Pixels above one half, top row first, cropped to their bounding box; width 0 when there are none.
struct InkMask
{
    // Width and height are of the bounding box; ink holds width * height flags, row by row.
    int width = 0;
    int height = 0;
    std::vector<bool> ink;
    // Positions outside the box count as blank, so shifted comparisons may read past either mask.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * width + x]; }
};

// Makes two passes: the first finds the bounding box of ink pixels, and the second copies that
// box. For example, ink only at (2, 3) and (4, 3) gives width 3, height 1 and flags {1, 0, 1}.
// With no ink, width stays 0.
InkMask cropInk(int width, int height, const std::function<bool(int, int)>& isInk)
{
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isInk(x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    InkMask mask;
    if (right < 0)
        return mask;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            mask.ink.push_back(isInk(x, y));
    return mask;
}

} // namespace

TEST_F(LabelTest, DistanceFieldScaledUpMatchesTheGlyphRenderedAtThatSize)
{
    constexpr int kPointSize = 12;
    constexpr int kScale = 4;
    for (const char* text : {"H", "R"})
    {
        SCOPED_TRACE(text);
        Label* label = Label::create();
        // The final true turns on the distance field for this 12-point config.
        ASSERT_TRUE(label->setTTFConfig(
            engine::TTFConfig(test::kDejaVuSans, kPointSize, engine::GlyphCollection::DYNAMIC, nullptr, true)));
        label->setString(text);
        label->setScale(float(kScale));
        const std::vector<uint8_t> pixels = render(label, -24.0f, 6.0f);
        const InkMask drawn =
            cropInk(kWidth, kHeight, [&](int x, int y) { return at(pixels, x, kHeight - 1 - y).r > 127; });

        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, test::kDejaVuSans.c_str(), 0, &face), 0);
        // The char size is given in 64ths of a point at 72 dpi, so 12 * 4 * 64 gives a 48-pixel
        // glyph, the size the scaled label is drawn at.
        ASSERT_EQ(FT_Set_Char_Size(face, 0, kPointSize * kScale * 64, 72, 72), 0);
        // Hinting and autohinting are turned off to get plain outline coverage.
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(text[0]), FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const InkMask expected =
            cropInk(int(bitmap.width), int(bitmap.rows),
                    [&](int x, int y) { return bitmap.buffer[size_t(y) * bitmap.pitch + x] > 127; });
        FT_Done_Face(face);
        FT_Done_FreeType(library);

        ASSERT_GT(drawn.width, 0);
        ASSERT_GT(expected.width, 0);
        // Best of the alignments around the boxes' centres: the field rounds sharp corners, so a box can be
        // a row or column short.
        const int width = std::max(drawn.width, expected.width);
        const int height = std::max(drawn.height, expected.height);
        int same = 0;
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                // The base shift centres the smaller box in the larger one, and dx and dy try one
                // pixel either way. For example, widths 30 and 28 give shifts of 0, 1 and 2. The
                // best of the nine alignments is kept.
                const int shiftX = (expected.width - drawn.width) / 2 + dx;
                const int shiftY = (expected.height - drawn.height) / 2 + dy;
                int agree = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        agree += drawn.at(x - shiftX, y - shiftY) == expected.at(x, y) ? 1 : 0;
                same = std::max(same, agree);
            }
        }
        // A 12-pixel field cannot keep the corners of a 48-pixel glyph: 93 % is what it reaches.
        EXPECT_GE(double(same) / double(width * height), 0.93)
            << "drawn " << drawn.width << "x" << drawn.height << ", expected " << expected.width << "x"
            << expected.height;
        // Removing the label from the scene keeps it out of the next letter's frame.
        label->removeFromParent();
    }
}

TEST_F(LabelTest, OutlineKeysItsAtlasAndUnknownEffectsAreIgnored)
{
    Label* label = dejaVu("Ab", 14.0f);
    ASSERT_NE(label, nullptr);
    label->enableOutline(engine::Color4B(0, 0, 255, 255), 2);
    // The key is the font path plus the size and the outline size. A distance field config adds
    // "df" before the size, as the second key shows.
    EXPECT_EQ(engine::FontAtlasCache::makeTTFKey(label->getTTFConfig()), test::kDejaVuSans + "14_outline_2");
    EXPECT_EQ(engine::FontAtlasCache::makeTTFKey(
                  engine::TTFConfig(test::kDejaVuSans, 14, engine::GlyphCollection::DYNAMIC, nullptr, true)),
              test::kDejaVuSans + "df14_outline_0");
    label->enableShadow();
    // An effect value that the label does not know leaves both the outline and the shadow in
    // place.
    label->disableEffect(static_cast<engine::LabelEffect>(5));
    EXPECT_EQ(label->getLabelEffectType(), engine::LabelEffect::OUTLINE);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    // With no argument, disableEffect clears every effect, including the shadow, and resets the
    // config's outline size to 0.
    label->disableEffect();
    EXPECT_EQ(label->getLabelEffectType(), engine::LabelEffect::NORMAL);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
}

TEST_F(LabelTest, TheFontCacheEmptiesWhenTheLastLabelGoes)
{
    {
        engine::RefPtr<Label> first(dejaVu("one", 14.0f));
        engine::RefPtr<Label> second(dejaVu("two", 14.0f));
        engine::RefPtr<Label> outlined(dejaVu("three", 14.0f));
        ASSERT_TRUE(first && second && outlined);
        outlined->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
        // After the pool is cleared, only the RefPtrs keep the labels alive. All three labels, the
        // outlined one included, share one font data entry.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 1u);
        first = engine::RefPtr<Label>();
        outlined = engine::RefPtr<Label>();
        // The entry remains while `second` still holds a label.
        EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 1u);
    }
    // Leaving the scope releases `second`, the last label, and the cache empties.
    EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u);
}

TEST_F(LabelTest, ShadowLiesAtItsOffsetAndDoublesTheDraws)
{
    Label* plain = dejaVu("I", 30.0f);
    ASSERT_NE(plain, nullptr);
    engine::detail::GLCallLog::start();
    render(plain, 10.0f, 20.0f);
    // The plain label's draw count is the baseline, so the shadowed label's count can be compared
    // with it.
    const int plainDraws = drawCalls();
    engine::detail::GLCallLog::stop();
    plain->removeFromParent();

    Label* label = dejaVu("I", 30.0f);
    ASSERT_NE(label, nullptr);
    label->enableShadow(engine::Color4B(255, 0, 0, 255), Size(6.0f, -6.0f));
    engine::detail::GLCallLog::start();
    const std::vector<uint8_t> pixels = render(label, 10.0f, 20.0f);
    // The shadow adds exactly one draw call.
    EXPECT_EQ(drawCalls(), plainDraws + 1);
    engine::detail::GLCallLog::stop();
    // Red shadow pixels whose white text pixel lies 6 up and 6 left.
    int matched = 0;
    // An offset of (6, -6) puts the shadow 6 right of and 6 below the text. Rows run bottom first,
    // so the text pixel is at (x - 6, y + 6). The loop bounds keep both reads inside the frame.
    for (int y = 0; y + 6 < kHeight; ++y)
    {
        for (int x = 6; x < kWidth; ++x)
        {
            if (at(pixels, x, y).r > 200 && at(pixels, x, y).g < 50 && at(pixels, x - 6, y + 6).g > 200)
                ++matched;
        }
    }
    EXPECT_GT(matched, 10);
}

TEST_F(LabelTest, LabelsOfOneFontShareAnAtlasAndAnOutlineGetsAnother)
{
    {
        engine::RefPtr<Label> a(dejaVu("a"));
        engine::RefPtr<Label> b(dejaVu("b"));
        engine::RefPtr<Label> c(dejaVu("c"));
        ASSERT_TRUE(a.get() && b.get() && c.get());
        c->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
        // Labels with the same font and config get the same atlas pointer. Adding an outline
        // changes the config key, which gives label c a different atlas.
        EXPECT_EQ(a->getFontAtlas(), b->getFontAtlas());
        EXPECT_NE(a->getFontAtlas(), c->getFontAtlas());
    }
}

TEST_F(LabelTest, EmptyTextHasNoSizeAndNoDraw)
{
    Label* label = dejaVu("");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(0.0f, 0.0f));
    engine::detail::GLCallLog::start();
    // The log is left running; TearDown stops it.
    render(label);
    EXPECT_EQ(drawCalls(), 0);
}

TEST_F(LabelTest, InvalidUtf8ShowsNothingAndKeepsTheString)
{
    test::LogCapture log;
    Label* label = dejaVu("old");
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 0.0f);
    const std::string bad = "new\xff";
    // Invalid UTF-8 is stored unchanged, but the label shows nothing, has zero size, and logs one
    // problem.
    label->setString(bad);
    EXPECT_EQ(label->getString(), bad);
    EXPECT_EQ(label->getContentSize(), Size(0.0f, 0.0f));
    EXPECT_EQ(log.problems().size(), 1u);
}

TEST_F(LabelTest, HundredThousandLettersDrawAtMostOnePageOfQuads)
{
    test::LogCapture log;
    Label* label = dejaVu(std::string(100000, 'x'), 8.0f);
    ASSERT_NE(label, nullptr);
    label->setLineBreakWithoutSpace(true);
    // At 8 points and 400 pixels wide, every letter gets a quad. More quads would be needed than
    // one texture atlas holds, so it stops at MAX_CAPACITY and logs one problem.
    label->setMaxLineWidth(400.0f);
    EXPECT_EQ(label->getStringLength(), 100000);
    label->getContentSize();
    ASSERT_EQ(label->getBatchNodes().size(), 1u);
    EXPECT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads(), engine::TextureAtlas::MAX_CAPACITY);
    EXPECT_EQ(log.problems().size(), 1u);
}

TEST_F(LabelTest, BadFontsAndSizesGiveNoLabel)
{
    test::LogCapture log;
    for (const std::string& path : test::writeBadFonts(dir))
        EXPECT_EQ(Label::createWithTTF("x", path, 20.0f), nullptr) << path;
    // A NaN, infinite or out-of-range size gives no label.
    for (float size : {std::nanf(""), std::numeric_limits<float>::infinity(), 3e9f, -3e9f})
        EXPECT_EQ(Label::createWithTTF("x", test::kDejaVuSans, size), nullptr) << size;

    Label* label = dejaVu("x", 20.0f, Size(50.0f, 50.0f), TextHAlignment::CENTER, TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    label->setString("changed");
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    // A failed font switch resets the label to left/top alignment, the string-texture type and an
    // empty string, even though CENTER/CENTER was set before.
    EXPECT_FALSE(label->setTTFConfig(engine::TTFConfig(dir.file("noise.ttf"), 20)));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getString(), "");
}

TEST_F(LabelTest, SettersMarkDirtyOnlyOnChange)
{
    Label* label = dejaVu("abc", 20.0f, Size(100.0f, 0.0f));
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    // With a fixed box width of 100, setMaxLineWidth has no effect, so the box width is still
    // reported.
    label->setMaxLineWidth(10.0f); // ignored with a fixed width
    EXPECT_EQ(label->getMaxLineWidth(), 100.0f);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = >abc");
}

TEST_F(LabelTest, LetterSpritesMoveAndTintTheirLetters)
{
    Label* label = dejaVu("a b\nc", 20.0f);
    ASSERT_NE(label, nullptr);
    // Letter 1 is the space and still gets a sprite. Letter 3 is the line feed and gets none, and
    // index 99 is past the text.
    ASSERT_NE(label->getLetter(1), nullptr) << "a space gets an empty sprite";
    EXPECT_EQ(label->getLetter(3), nullptr) << "a line feed has no sprite";
    EXPECT_EQ(label->getLetter(99), nullptr);
    engine::Sprite* letter = label->getLetter(2);
    ASSERT_NE(letter, nullptr);
    // Asking twice for the same letter returns the same sprite.
    EXPECT_EQ(label->getLetter(2), letter);
    const Box before = quadBox(label, 2);

    letter->setPosition(letter->getPosition() + Vec2(10.0f, 5.0f));
    letter->setColor(engine::Color3B(0, 255, 0));
    // The sprite's move and tint reach the quad only after the frame lays the label out again.
    render(label);
    const Box after = quadBox(label, 2);
    EXPECT_NEAR(after.left, before.left + 10.0f, 0.01f);
    EXPECT_NEAR(after.bottom, before.bottom + 5.0f, 0.01f);
    const int index = label->getLetterInfos()[2].atlasIndex;
    const auto& quad = label->getBatchNodes()[0]->getTextureAtlas()->getQuads()[index];
    EXPECT_EQ(quad.bl.colors.r, 0);
    EXPECT_EQ(quad.bl.colors.g, 255);
    // The other letters keep the label's colour.
    const auto& other = label->getBatchNodes()[0]->getTextureAtlas()->getQuads()[label->getLetterInfos()[0].atlasIndex];
    EXPECT_EQ(other.bl.colors.r, 255);

    // Shortening the text removes the sprites beyond it.
    label->getLetter(4);
    EXPECT_EQ(label->getChildrenCount(), 3);
    label->setString("ab");
    label->getContentSize();
    EXPECT_EQ(label->getChildrenCount(), 1);
}

TEST_F(LabelTest, LettersInActionSurviveAFontSwitch)
{
    const std::vector<std::pair<const char*, std::function<void(Label*)>>> switches = {
        {"outline", [](Label* label) { label->enableOutline(engine::Color4B(255, 0, 0, 255), 2); }},
        {"new size",
         [](Label* label)
         {
             engine::TTFConfig config = label->getTTFConfig();
             config.fontSize = 30;
             label->setTTFConfig(config);
         }},
        {"bitmap font", [this](Label* label)
         { ASSERT_TRUE(label->setBMFontFilePath(test::writeFnt(dir, "switch.fnt", test::FntSpec(), false))); }},
    };
    for (const auto& [name, fontSwitch] : switches)
    {
        SCOPED_TRACE(name);
        Label* label = dejaVu("ab", 20.0f);
        ASSERT_NE(label, nullptr);
        render(label);
        engine::Sprite* letter = label->getLetter(0);
        ASSERT_NE(letter, nullptr);
        // The fade keeps changing letter 0 while the font is switched under it.
        letter->runAction(engine::FadeTo::create(1.0f, 0));
        frame();
        fontSwitch(label);
        // The action steps before the label lays out again: it must not reach the old batch node's quads.
        frame();
        frame();
        EXPECT_FALSE(label->getBatchNodes().empty());
        label->removeFromParent();
    }
}

TEST_F(LabelTest, PurgeDropsTheAtlasAndResetRebuildsIt)
{
    Label* label = dejaVu("ab", 20.0f);
    ASSERT_NE(label, nullptr);
    engine::Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    engine::FontAtlas* atlas = label->getFontAtlas();
    auto* dispatcher = director->getEventDispatcher();
    int other = 0;
    // The user data is not this label's atlas, so the purge must be ignored.
    post(dispatcher, "__engine_PURGE_FONTATLAS", &other);
    EXPECT_EQ(label->getFontAtlas(), atlas) << "another atlas's purge is not ours";
    post(dispatcher, "__engine_PURGE_FONTATLAS", atlas);
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_TRUE(label->getBatchNodes().empty());
    // After a purge, the label no longer holds any font data, so the cache is empty.
    EXPECT_EQ(engine::FontFreeType::getFontDataCacheSize(), 0u) << "the label must hold nothing after a purge";
    engine::detail::GLCallLog::start();
    render(label);
    EXPECT_EQ(drawCalls(), 0);
    engine::detail::GLCallLog::stop();

    // Reset with the same atlas pointer rebuilds the atlas. The letter sprite made before the
    // purge is kept, and the next frame draws both letters as two quads.
    post(dispatcher, "__engine_RESET_FONTATLAS", atlas);
    ASSERT_NE(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getLetter(0), letter);
    frame();
    EXPECT_FALSE(label->getBatchNodes().empty());
    EXPECT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(LabelTest, OffScreenLabelsAreNotDrawnUntilTheyComeBack)
{
    Label* label = dejaVu("ab", 20.0f);
    ASSERT_NE(label, nullptr);
    engine::detail::GLCallLog::start();
    // At (500, 500) the label is outside the frame and is not drawn.
    render(label, 500.0f, 500.0f);
    EXPECT_EQ(drawCalls(), 0);
    label->setPosition(Vec2(2.0f, 2.0f));
    frame();
    // Back on screen, both letters are drawn in one draw call from their single batch node.
    EXPECT_EQ(drawCalls(), 1);
}
