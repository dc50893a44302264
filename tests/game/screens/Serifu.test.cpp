/*
 * Tests the line display. Heroine lines play their voice and report its end to the live stage. The
 * keyword filler replaces a placeholder in a line. Story lines type into their bubble over time.
 * Drawn tutorial and story bubbles are compared pixel by pixel with their source images, and the
 * portrait's and heroine's actions are timed frame by frame. FakeStage registers itself as the
 * live stage for as long as it exists. heroineLines builds a line table in memory.
 * SerifuScreenTest loads the UI sprite sheet, turns effects off and fixes the random seed so every
 * run draws the same frames.
 */
#include "game/screens/Serifu.h"

#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/UserDefault.h"
#include "engine/core/__Array.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/SerifuDM.h"
#include "game/data/TutorialDM.h"
#include "game/screens/GeneratedArtFixture.h"
#include "game/screens/Girl.h"
#include "game/screens/HeroineStage.h"
#include "game/screens/LabelRPGFont.h"

#include "SoundFixture.h"
#include "support/LogCapture.h"
#include "text/FontFixtures.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The constructor makes this object the live stage and the destructor unregisters it, so it must
// outlive every Serifu that reports to it. done counts voice-end calls, and getGirl returns
// whatever girl the test assigned.
class FakeStage : public HeroineStage
{
public:
    FakeStage() { HeroineStage::setLive(this); }
    ~FakeStage() override { HeroineStage::setLive(nullptr); }
    void voiceFinishDone() override { ++done; }
    Girl* getGirl() override { return girl; }
    int done = 0;
    Girl* girl = nullptr;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

/// A heroine line table of ordinary lines of tier 0, each voiced by "NAME", each with `extra` fields.
engine::RefPtr<SerifuDM> heroineLines(const std::vector<std::string>& voices, const Fields& extra = {})
{
    auto* rows = engine::__Array::create();
    for (size_t i = 0; i < voices.size(); ++i)
    {
        auto* row = engine::__Dictionary::create();
        // Row ids count up from 900, so the first row is 900, which
        // FirstTutorialHearsTheVoiceEndOnce reads back through getSerifuID.
        row->setObject(engine::__String::create(std::to_string(900 + i)), "id");
        row->setObject(engine::__String::create("0"), "love");
        row->setObject(engine::__String::create(voices[i]), "typeno");
        row->setObject(engine::__String::create("hello"), "word");
        // Extra fields are written after the defaults, so an extra field with a default's name
        // replaces that default.
        for (const auto& field : extra)
            row->setObject(engine::__String::create(field.second), field.first);
        rows->addObject(row);
    }
    auto* table = engine::__Dictionary::create();
    table->setObject(rows, "serifu");
    // adopt takes over the reference that new created, so the table is freed with the last RefPtr.
    auto dm = engine::RefPtr<SerifuDM>::adopt(new SerifuDM());
    dm->setData(table);
    return dm;
}

} // namespace

using SerifuTest = test::SoundTest;

TEST_F(SerifuTest, FirstTutorialHearsTheVoiceEndOnce)
{
    writeTone("910.caf", 440.0, 0.2);
    FakeStage stage;
    engine::RefPtr<SerifuDM> dm = heroineLines({"910"});
    engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    // With second argument 2 and the tutorial flag still unset, the stage waits for this voice's
    // end, as the counts below show.
    serifu->dispGirlSerifu(dm.get(), 2);
    EXPECT_NE(serifu->getVoiceAudioID(), -1);
    EXPECT_EQ(serifu->getSerifuID(), 900);
    EXPECT_EQ(stage.done, 0);
    // Up to 40 steps of 0.05 s, two seconds in all, which is far longer than the 0.2 s tone. The
    // loop stops on the first report.
    for (int i = 0; i < 40 && stage.done == 0; ++i)
    {
        render(0.05);
        step();
    }
    EXPECT_EQ(stage.done, 1);
    // Ten more steps with no second report show that the end is reported once.
    for (int i = 0; i < 10; ++i)
    {
        render(0.05);
        step();
    }
    EXPECT_EQ(stage.done, 1);
}

TEST_F(SerifuTest, NoVoiceEndIsAwaitedWhenNoVoicePlays)
{
    writeTone("910.caf", 440.0, 0.2);
    // With effects off the voice never starts (ID -1), so the stage is told at once instead of
    // waiting for an end that would never come.
    settings()->setSESound(false);
    FakeStage stage;
    engine::RefPtr<SerifuDM> dm = heroineLines({"910"});
    engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    serifu->dispGirlSerifu(dm.get(), 2);
    EXPECT_EQ(serifu->getVoiceAudioID(), -1);
    EXPECT_EQ(stage.done, 1) << "told at once";
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(stage.done, 1);

    // Greetings, and lines after the first tutorial, are awaited by nobody.
    serifu->dispGirlSerifu(dm.get(), 1);
    settings()->setTutorialFlg(true);
    serifu->dispGirlSerifu(dm.get(), 2);
    EXPECT_EQ(stage.done, 1);
}

TEST_F(SerifuTest, ANewLineCutsTheVoiceShortAndReleasesTheWait)
{
    // The 5 s tone is still playing when the next line arrives.
    writeTone("910.caf", 440.0, 5.0);
    FakeStage stage;
    engine::RefPtr<SerifuDM> dm = heroineLines({"910"});
    engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    serifu->dispGirlSerifu(dm.get(), 2);
    const int first = serifu->getVoiceAudioID();
    ASSERT_NE(first, -1);
    step();
    serifu->dispGirlSerifu(dm.get(), 0);
    // getState reads ERROR for an ID that no longer plays, which shows that the new line stopped
    // the first voice.
    EXPECT_EQ(AudioEngine::getState(first), AudioEngine::AudioState::ERROR) << "the first voice stopped";
    EXPECT_NE(serifu->getVoiceAudioID(), first);
    // Cutting the voice short still releases the waiting stage once, through the new line;
    // stopping fires no end callback of its own.
    EXPECT_EQ(stage.done, 1);
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(stage.done, 1) << "stopping ran no end callback";

    // The owner going away silences the heroine and runs no end callback either.
    serifu->dispGirlSerifu(dm.get(), 2);
    const int last = serifu->getVoiceAudioID();
    // Dropping the last reference destroys the Serifu, which stops its voice without reporting an
    // end.
    serifu = nullptr;
    EXPECT_EQ(AudioEngine::getState(last), AudioEngine::AudioState::ERROR);
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(stage.done, 1);
}

TEST_F(SerifuTest, AMissingRowShowsAndPlaysNothing)
{
    FakeStage stage;
    engine::RefPtr<SerifuDM> dm = heroineLines({});
    engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    // Counts already playing audio first, so only sounds this call starts would change the number.
    const size_t live = AudioEngine::getPlayingAudioCount();
    test::LogCapture log;
    serifu->dispGirlSerifu(dm.get(), 2);
    EXPECT_TRUE(log.contains("Serifu: no heroine line", engine::LogLevel::Warning));
    EXPECT_EQ(serifu->getVoiceAudioID(), -1);
    EXPECT_EQ(serifu->getSerifuID(), -1);
    // Neither the voice ID, the line ID nor the playing count moves, and the stage is not told,
    // when the table has no row.
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), live);
    EXPECT_EQ(stage.done, 0);
    // Null tables and rows are accepted by every display call, and none of them marks the display
    // finished.
    serifu->dispVoiceWord(nullptr, 3, "K");
    serifu->dispVoiceSerifu(nullptr, 3, "K");
    serifu->dispTutorialSerifu(nullptr, 3, 0);
    serifu->dispStorySerifu(nullptr);
    EXPECT_FALSE(serifu->isSerifuFinished());
}

TEST(SerifuFormat, TheKeywordFillsOnlyTheFirstPlaceholder)
{
    struct Case
    {
        const char* word;
        const char* expected;
    };
    // Only the first %s is replaced. %d, %%, %n, a second %s and a trailing lone % are all copied
    // unchanged.
    for (const Case& c : {Case{"a%sb", "aKb"}, Case{"%d%s%%", "%dK%%"}, Case{"%s%s", "K%s"}, Case{"none", "none"},
                          Case{"100%", "100%"}, Case{"%n%s", "%nK"}})
        EXPECT_EQ(Serifu::fillKeyword(c.word, "K"), c.expected) << c.word;
    // The keyword's own % sequences are inserted literally and never expanded again: "a%sb" with
    // "%s%d" gives "a%s%db".
    EXPECT_EQ(Serifu::fillKeyword("a%sb", "%s%d"), "a%s%db");
}

class SerifuBubbleTest : public test::UiFixture
{
};

TEST_F(SerifuBubbleTest, StoryLineTypesIntoTheBubbleAtFourFramesACharacter)
{
    // A real font is copied to fonts/GameSans-Medium.ttf in the test folder so the label has
    // glyphs to lay out.
    std::filesystem::create_directories(dir.file("fonts"));
    std::filesystem::copy_file(test::kDejaVuSans, dir.file("fonts/GameSans-Medium.ttf"));
    auto* bubble = engine::Sprite::create();
    bubble->setTextureRect(engine::Rect(0.0f, 0.0f, 60.0f, 40.0f));
    scene->addChild(bubble);
    engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    test::LogCapture log;
    serifu->initSerifu(bubble);
    // No sprite sheet is loaded here, so the next-mark frame is missing; that is logged as a
    // warning and setup goes on.
    EXPECT_TRUE(log.contains("Serifu: no sprite frame \"nextmark100.png\"", engine::LogLevel::Warning));
    LabelRPGFont* label = serifu->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), bubble);
    // The label is placed 15 points in from the left and at 78% of the 40-point height (31.2),
    // anchored at its top left.
    EXPECT_EQ(label->getPosition(), engine::Vec2(15.0f, 0.78f * 40.0f));
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.0f, 1.0f));

    auto* row = engine::__Dictionary::create();
    row->setObject(engine::__String::create("abc"), "word");
    row->setObject(engine::__String::create("0"), "user");
    serifu->dispStorySerifu(row);
    // Choosing the bubble's variant for the speaker changes its image but keeps the 60 x 40 size.
    EXPECT_EQ(bubble->getContentSize(), engine::Size(60.0f, 40.0f)) << "the variant swap keeps the size";
    std::vector<uint32_t> grew;
    int shown = 0;
    // Each time the shown length grows, the current frame number is recorded; three characters
    // give three entries.
    for (int i = 0; i < 40 && !serifu->isSerifuFinished(); ++i)
    {
        frame();
        if (label->getStringLength() != shown)
        {
            shown = label->getStringLength();
            grew.push_back(director->getTotalFrames());
        }
    }
    ASSERT_EQ(grew.size(), 3u);
    // Characters appear four frames apart.
    EXPECT_EQ(grew[1] - grew[0], 4u);
    EXPECT_EQ(grew[2] - grew[1], 4u);
    serifu->finishSerifu();
    EXPECT_TRUE(serifu->isSerifuFinished());
    // finishSerifu leaves the display finished with the whole line shown.
    EXPECT_EQ(label->getString(), "abc");
}

namespace
{

/// The generated game resources; the 64 x 64 surface shows the bottom left of the view.
class SerifuScreenTest : public test::GeneratedArtFixture
{
protected:
    void SetUp() override
    {
        GeneratedArtFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The UI sheet supplies the next-mark and bubble frames. Sound is off so no voice plays.
        // Seed 11 makes the random choices repeat from run to run.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("UI.plist");
        GameSettings::getInstance()->setSESound(false);
        GSUtil::getInstance()->seedRandom(11);
    }

    /// A bubble of image `file` whose top left corner is `kLeft` points left of the surface's top left corner,
    /// so both the coloured tab and the start of the text show.
    /// A line display set up for the tutorial on `bubble`.
    static engine::RefPtr<Serifu> tutorialSerifu(engine::Sprite* bubble)
    {
        engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
        serifu->initTutorial(bubble);
        return serifu;
    }

    engine::Sprite* addBubble(const std::string& file)
    {
        // Returns null when the image cannot be loaded, so the callers' ASSERT_NE stops the test.
        engine::Sprite* bubble = engine::Sprite::create(file);
        if (!bubble)
            return nullptr;
        bubble->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        // Anchored at its top left and placed kLeft points left of the surface's left edge, at its
        // top, so the view shows the bubble's left part.
        bubble->setPosition(engine::Vec2(-kLeft, static_cast<float>(kHeight)));
        scene->addChild(bubble);
        return bubble;
    }

    /// How many pixels of the tab strip (image rows 3-9 from the top, columns 45-75) match `file`'s own.
    int tabPixelsLike(const std::string& file) const
    {
        engine::RefPtr<engine::Image> image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
        if (!image->initWithImageFile(engine::FileUtils::getInstance()->fullPathForFilename(file)))
            return -1;
        const unsigned char* data = image->getData();
        int alike = 0;
        for (int y = 3; y < 10; ++y)
        {
            for (int x = 45; x < 75; ++x)
            {
                // Four bytes per pixel, rows from the top: this is the source pixel at (x, y).
                const unsigned char* own = data + 4 * (y * image->getWidth() + x);
                // The bubble starts kLeft points left of the surface, so image column x shows at x
                // - kLeft. readPixel counts rows from the bottom, hence kHeight - 1 - y.
                const engine::Color4B drawn = readPixel(x - static_cast<int>(kLeft), kHeight - 1 - y);
                // A match needs every colour channel within 11 counts of the source; alpha is not
                // compared.
                if (std::abs(drawn.r - own[0]) < 12 && std::abs(drawn.g - own[1]) < 12 &&
                    std::abs(drawn.b - own[2]) < 12)
                    ++alike;
            }
        }
        return alike;
    }

    /// Dark (text) pixels where the first line of the bubble's text shows.
    int textPixels() const
    {
        int dark = 0;
        for (int y = 0; y < 40; ++y)
        {
            // Columns from 44 onward leave out the bubble's left part, so this looks only where
            // the text shows.
            for (int x = 44; x < kWidth; ++x)
            {
                const engine::Color4B pixel = readPixel(x, y);
                // An RGB sum under 200 counts as a dark, text-coloured pixel.
                if (pixel.r + pixel.g + pixel.b < 200)
                    ++dark;
            }
        }
        return dark;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    // kTab is 30 columns times 7 rows, 210 pixels: tabPixelsLike returns kTab only when the whole
    // strip matches.
    static constexpr float kLeft = 40.0f;
    static constexpr int kTab = 30 * 7;
};

engine::__Dictionary* storyRow(const std::string& user, const std::string& word)
{
    auto* row = engine::__Dictionary::create();
    row->setObject(engine::__String::create(word), "word");
    row->setObject(engine::__String::create(user), "user");
    return row;
}

} // namespace

TEST_F(SerifuScreenTest, TutorialVariantsAndTheThirdSpeakerDrawTheirOwnBubbles)
{
    engine::Sprite* bubble = addBubble("bg_tutorial_srif_100.png");
    ASSERT_NE(bubble, nullptr);
    const engine::Size size = bubble->getContentSize();
    engine::RefPtr<Serifu> serifu = tutorialSerifu(bubble);
    engine::RefPtr<TutorialDM> lines = engine::RefPtr<TutorialDM>(TutorialDM::create());
    ASSERT_NE(lines, nullptr);
    frame();
    // Before any line is shown the text area has no dark pixels.
    EXPECT_EQ(textPixels(), 0);

    struct Variant
    {
        int number;
        const char* image;
        const char* other;
    };
    for (const Variant& variant : {Variant{0, "bg_tutorial_srif_100.png", "bg_tutorial_srif_101.png"},
                                   Variant{1, "bg_tutorial_srif_101.png", "bg_tutorial_srif_100.png"}})
    {
        SCOPED_TRACE(variant.number);
        serifu->dispTutorialSerifu(lines.get(), 100 + variant.number, variant.number);
        EXPECT_EQ(bubble->getContentSize(), size);
        serifu->finishSerifu();
        frames(30);
        // The whole strip matches the chosen image and under a quarter matches the other one,
        // which shows that the image really changed.
        EXPECT_EQ(tabPixelsLike(variant.image), kTab);
        EXPECT_LT(tabPixelsLike(variant.other), kTab / 4);
        EXPECT_GT(textPixels(), 15) << "the line shows in the bubble";
    }

    // A story bubble of the third speaker: its own image and arrow.
    bubble->removeFromParent();
    engine::Sprite* story = addBubble("bg_serif_100.png");
    ASSERT_NE(story, nullptr);
    engine::RefPtr<Serifu> teller = engine::RefPtr<Serifu>::adopt(new Serifu());
    teller->initSerifu(story);
    // Speaker "2" selects image bg_serif_102.png and next mark nextmark102.png.
    teller->dispStorySerifu(storyRow("2", "这是只有我们知道的秘密哦。我们约好了。"));
    teller->finishSerifu();
    frame();
    EXPECT_EQ(tabPixelsLike("bg_serif_102.png"), kTab);
    EXPECT_LT(tabPixelsLike("bg_serif_100.png"), kTab / 4);
    EXPECT_GT(textPixels(), 15);
    EXPECT_EQ(teller->getNextMark()->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("nextmark102.png"));
}

// A tutorial line starts 10 points right of the portrait and wraps 15 points short of the bubble's width past
// it; nothing of the bubbles' own drawing runs across that box, and every line fits in two lines.
TEST_F(SerifuScreenTest, TutorialLinesWrapInAClearBoxBesideThePortrait)
{
    for (const char* file : {"bg_tutorial_srif_100.png", "bg_tutorial_srif_101.png"})
    {
        SCOPED_TRACE(file);
        engine::Sprite* bubble = addBubble(file);
        ASSERT_NE(bubble, nullptr);
        const engine::Size size = bubble->getContentSize();
        engine::RefPtr<Serifu> serifu = tutorialSerifu(bubble);
        LabelRPGFont* label = serifu->getLabel();
        ASSERT_NE(label, nullptr);
        // Tag 100 is the portrait child that initTutorial puts on the bubble.
        const engine::Node* portrait = bubble->getChildByTag(100);
        ASSERT_NE(portrait, nullptr);
        const float portraitWidth = portrait->getContentSize().width;
        EXPECT_FLOAT_EQ(label->getPositionX(), portraitWidth + 10.0f);
        EXPECT_FLOAT_EQ(label->getPositionY(), 0.78f * size.height);
        // For a portrait w wide, the label sits at x w + 10 and wraps at size.width - w - 15, so
        // it never runs under the portrait.
        EXPECT_FLOAT_EQ(label->getDimensions().width, size.width - portraitWidth - 15.0f);

        // The picture's rows through the first two lines are one colour across the text's box.
        engine::RefPtr<engine::Image> image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
        ASSERT_TRUE(image->initWithImageFile(engine::FileUtils::getInstance()->fullPathForFilename(file)));
        // One pixel per point lets label coordinates index image pixels directly.
        ASSERT_EQ(image->getWidth(), static_cast<int>(size.width)) << "one pixel a point";
        const unsigned char* data = image->getData();
        const int left = static_cast<int>(label->getPositionX());
        const int right = static_cast<int>(label->getPositionX() + label->getDimensions().width);
        // top is the label's top counted in rows from the image's top.
        const int top = static_cast<int>(size.height - label->getPositionY());
        // Every fifth row across 70 rows below the label's top is sampled over the width of the
        // text box.
        for (int y = top; y < top + 70; y += 5)
        {
            const unsigned char* first = data + 4 * (y * image->getWidth() + left);
            for (int x = left; x < right; ++x)
            {
                const unsigned char* pixel = data + 4 * (y * image->getWidth() + x);
                // The summed channel difference from the box's leftmost pixel in the row must stay
                // under 12, so no drawing of the bubble crosses the text.
                const int change = std::abs(pixel[0] - first[0]) + std::abs(pixel[1] - first[1]) +
                                   std::abs(pixel[2] - first[2]) + std::abs(pixel[3] - first[3]);
                ASSERT_LT(change, 12) << "drawing at (" << x << ", " << y << ")";
            }
        }
        bubble->removeFromParent();
    }

    engine::Sprite* bubble = addBubble("bg_tutorial_srif_100.png");
    ASSERT_NE(bubble, nullptr);
    engine::RefPtr<Serifu> serifu = tutorialSerifu(bubble);
    engine::RefPtr<TutorialDM> lines = engine::RefPtr<TutorialDM>(TutorialDM::create());
    LabelRPGFont* label = serifu->getLabel();
    int shown = 0;
    // Walks every id from 100 to 999 that the tutorial table has, shows each line in full, and
    // requires at most two lines of text; more than 20 lines must be checked.
    for (int id = 100; id < 1000; ++id)
    {
        if (!lines->getSerifuById(id))
            continue;
        SCOPED_TRACE(id);
        serifu->dispTutorialSerifu(lines.get(), id, 0);
        serifu->finishSerifu();
        frame();
        EXPECT_LE(label->getStringNumLines(), 2);
        ++shown;
    }
    EXPECT_GT(shown, 20);
}

TEST_F(SerifuScreenTest, EachTutorialLineHopsOrTurnsThePortraitOnce)
{
    engine::Sprite* bubble = addBubble("bg_tutorial_srif_100.png");
    ASSERT_NE(bubble, nullptr);
    engine::RefPtr<Serifu> serifu = tutorialSerifu(bubble);
    auto* portrait = dynamic_cast<engine::Sprite*>(bubble->getChildByTag(100));
    ASSERT_NE(portrait, nullptr);
    const engine::Vec2 spot = portrait->getPosition();
    engine::RefPtr<TutorialDM> lines = engine::RefPtr<TutorialDM>(TutorialDM::create());
    int hops = 0;
    int turns = 0;
    for (int line = 0; line < 12; ++line)
    {
        SCOPED_TRACE(line);
        const bool flipped = portrait->isFlippedX();
        // Twelve lines, cycling through ids 100 to 102.
        serifu->dispTutorialSerifu(lines.get(), 100 + line % 3, 0);
        // Over 20 frames the test tracks the highest y and the narrowest x scale the portrait
        // reaches.
        float highest = spot.y;
        float narrowest = 1.0f;
        for (int i = 0; i < 20; ++i)
        {
            frame();
            highest = std::max(highest, portrait->getPositionY());
            narrowest = std::min(narrowest, portrait->getScaleX());
        }
        // More than 5 points above its spot counts as a hop.
        const bool hopped = highest > spot.y + 5.0f;
        const bool turned = portrait->isFlippedX() != flipped;
        // Each line does exactly one of the two, a hop or a turn.
        EXPECT_NE(hopped, turned) << "one of the two, once";
        // A turn squeezes the x scale below 0.1 while it flips, and a hop never does.
        EXPECT_EQ(turned, narrowest < 0.1f) << "turning shrinks it to nothing across";
        hops += hopped;
        turns += turned;
        // Back where and as big as it was.
        EXPECT_EQ(portrait->getPosition(), spot);
        EXPECT_FLOAT_EQ(portrait->getScaleX(), 1.0f);
    }
    // With seed 11, both kinds occur across the twelve lines.
    EXPECT_GT(hops, 0);
    EXPECT_GT(turns, 0);

    // A bubble without a portrait: nothing to animate.
    engine::Sprite* plain = addBubble("bg_serif_100.png");
    engine::RefPtr<Serifu> other = engine::RefPtr<Serifu>::adopt(new Serifu());
    other->initSerifu(plain);
    const engine::Vec2 at = plain->getPosition();
    // Without a tag-100 child the bubble itself neither moves, scales nor flips.
    other->annAction();
    frames(20);
    EXPECT_EQ(plain->getPosition(), at);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1.0f);
    EXPECT_FALSE(plain->isFlippedX());
}

TEST_F(SerifuScreenTest, HeroineLineStartsHerActionAfterItsWait)
{
    FakeStage stage;
    engine::RefPtr<Girl> girl = engine::RefPtr<Girl>(Girl::create());
    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setTextureRect(engine::Rect(0.0f, 0.0f, 10.0f, 10.0f));
    scene->addChild(sprite);
    girl->setSprite(sprite);
    stage.girl = girl.get();
    GameSettings::getInstance()->setTutorialFlg(true);

    struct Case
    {
        Fields fields;
        int quietFrames;
        float direction;
    };
    // Each case holds the fields, the frames to wait before motion, and the motion's sign. Action
    // 2 moves up and action 1 moves down. waitTime 0.5 delays 30 frames, so frames here advance
    // 1/60 s. An empty or missing waitTime means no delay. An empty action means no motion, even
    // with a wait.
    const Case cases[] = {
        {{{"charaAction", "2"}, {"waitTime", "0.5"}}, 30, 1.0f},
        {{{"charaAction", "2"}}, 0, 1.0f},
        {{{"charaAction", "1"}, {"waitTime", ""}}, 0, -1.0f},
        {{{"charaAction", ""}, {"waitTime", "0.1"}}, 60, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields.front().second);
        engine::RefPtr<SerifuDM> dm = heroineLines({"910"}, c.fields);
        engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
        // Every case resets the girl, so spot is her home position.
        girl->resetPosition();
        const float spot = sprite->getPositionY();
        serifu->dispGirlSerifu(dm.get(), 0);
        int still = 0;
        // Counts the frames until the sprite leaves its spot, up to 60.
        for (; still < 60 && sprite->getPositionY() == spot; ++still)
            frame();
        if (c.direction == 0.0f)
        {
            EXPECT_EQ(still, 60) << "no action";
            continue;
        }
        EXPECT_GE(still, c.quietFrames);
        // Allows up to two frames of slack after the wait before the first visible step.
        EXPECT_LE(still, c.quietFrames + 2);
        // The first move's sign must match the case's direction.
        EXPECT_GT((sprite->getPositionY() - spot) * c.direction, 0.0f);
        // Forty frames later the action is over and the sprite is back at its spot.
        frames(40);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), spot) << "back at the spot";
    }
}
