#include "game/screens/Serifu.h"

#include "engine/core/RefPtr.h"
#include "engine/core/__Array.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/scene/Sprite.h"

#include "game/data/SerifuDM.h"
#include "game/screens/HeroineStage.h"
#include "game/screens/LabelRPGFont.h"

#include "SoundFixture.h"
#include "support/LogCapture.h"
#include "text/FontFixtures.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

class FakeStage : public HeroineStage
{
public:
    FakeStage() { HeroineStage::setLive(this); }
    ~FakeStage() override { HeroineStage::setLive(nullptr); }
    void voiceFinishDone() override { ++done; }
    Girl* getGirl() override { return nullptr; }
    int done = 0;
};

/// A heroine line table of ordinary lines of tier 0, each voiced by "NAME".
engine::RefPtr<SerifuDM> heroineLines(const std::vector<std::string>& voices)
{
    auto* rows = engine::__Array::create();
    for (size_t i = 0; i < voices.size(); ++i)
    {
        auto* row = engine::__Dictionary::create();
        row->setObject(engine::__String::create(std::to_string(900 + i)), "id");
        row->setObject(engine::__String::create("0"), "love");
        row->setObject(engine::__String::create(voices[i]), "typeno");
        row->setObject(engine::__String::create("hello"), "word");
        rows->addObject(row);
    }
    auto* table = engine::__Dictionary::create();
    table->setObject(rows, "serifu");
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
    serifu->dispGirlSerifu(dm.get(), 2);
    EXPECT_NE(serifu->getVoiceAudioID(), -1);
    EXPECT_EQ(serifu->getSerifuID(), 900);
    EXPECT_EQ(stage.done, 0);
    for (int i = 0; i < 40 && stage.done == 0; ++i)
    {
        render(0.05);
        step();
    }
    EXPECT_EQ(stage.done, 1);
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
    writeTone("910.caf", 440.0, 5.0);
    FakeStage stage;
    engine::RefPtr<SerifuDM> dm = heroineLines({"910"});
    engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    serifu->dispGirlSerifu(dm.get(), 2);
    const int first = serifu->getVoiceAudioID();
    ASSERT_NE(first, -1);
    step();
    serifu->dispGirlSerifu(dm.get(), 0);
    EXPECT_EQ(AudioEngine::getState(first), AudioEngine::AudioState::ERROR) << "the first voice stopped";
    EXPECT_NE(serifu->getVoiceAudioID(), first);
    EXPECT_EQ(stage.done, 1);
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(stage.done, 1) << "stopping ran no end callback";

    // The owner going away silences the heroine and runs no end callback either.
    serifu->dispGirlSerifu(dm.get(), 2);
    const int last = serifu->getVoiceAudioID();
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
    const size_t live = AudioEngine::getPlayingAudioCount();
    test::LogCapture log;
    serifu->dispGirlSerifu(dm.get(), 2);
    EXPECT_TRUE(log.contains("Serifu: no heroine line", engine::LogLevel::Warning));
    EXPECT_EQ(serifu->getVoiceAudioID(), -1);
    EXPECT_EQ(serifu->getSerifuID(), -1);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), live);
    EXPECT_EQ(stage.done, 0);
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
    for (const Case& c : {Case{"a%sb", "aKb"}, Case{"%d%s%%", "%dK%%"}, Case{"%s%s", "K%s"}, Case{"none", "none"},
                          Case{"100%", "100%"}, Case{"%n%s", "%nK"}})
        EXPECT_EQ(Serifu::fillKeyword(c.word, "K"), c.expected) << c.word;
    EXPECT_EQ(Serifu::fillKeyword("a%sb", "%s%d"), "a%s%db");
}

class SerifuBubbleTest : public test::UiFixture
{
};

TEST_F(SerifuBubbleTest, StoryLineTypesIntoTheBubbleAtFourFramesACharacter)
{
    std::filesystem::create_directories(dir.file("fonts"));
    std::filesystem::copy_file(test::kDejaVuSans, dir.file("fonts/GameSans-Medium.ttf"));
    auto* bubble = engine::Sprite::create();
    bubble->setTextureRect(engine::Rect(0.0f, 0.0f, 60.0f, 40.0f));
    scene->addChild(bubble);
    engine::RefPtr<Serifu> serifu = engine::RefPtr<Serifu>::adopt(new Serifu());
    test::LogCapture log;
    serifu->initSerifu(bubble);
    EXPECT_TRUE(log.contains("Serifu: no sprite frame \"nextmark100.png\"", engine::LogLevel::Warning));
    LabelRPGFont* label = serifu->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), bubble);
    EXPECT_EQ(label->getPosition(), engine::Vec2(15.0f, 0.78f * 40.0f));
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.0f, 1.0f));

    auto* row = engine::__Dictionary::create();
    row->setObject(engine::__String::create("abc"), "word");
    row->setObject(engine::__String::create("0"), "user");
    serifu->dispStorySerifu(row);
    EXPECT_EQ(bubble->getContentSize(), engine::Size(60.0f, 40.0f)) << "the variant swap keeps the size";
    std::vector<uint32_t> grew;
    int shown = 0;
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
    EXPECT_EQ(grew[1] - grew[0], 4u);
    EXPECT_EQ(grew[2] - grew[1], 4u);
    serifu->finishSerifu();
    EXPECT_TRUE(serifu->isSerifuFinished());
    EXPECT_EQ(label->getString(), "abc");
}
