/*
 * Drives the voice event scene frame by frame through a fixture that records played sounds,
 * checking how a line types, how a tap completes typing or advances, and how a new voice is
 * announced with a sound, a fading caption and a hearts particle system. A recording platform is
 * installed as GSUtilIOS's platform, so each share's text and screenshot path can be inspected.
 * Each test pushes the scene, waits on the layer's flags with runUntil, and taps. A test that
 * closes the event expects the layer's instance to be cleared and the fixture's scene to run
 * again.
 */
#include "game/screens/heroine/VoiceEventLayer.h"

#include "engine/renderer/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/data/GSUtilIOS.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LabelRPGFont.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/Serifu.h"

#include "GiftFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

/// Shares and the share suffix, recorded.
class VoiceSharePlatform : public GSUtilPlatform
{
public:
    // Records the text and image path of each share and reports success inside the same call, so
    // the layer's completion path runs before tweet returns.
    void tweet(const std::string& text, const std::string& imagePath, const std::function<void(bool)>& done) override
    {
        texts.push_back(text);
        images.push_back(imagePath);
        if (done)
            done(true);
    }
    void sendScreenName(const std::string&) override {}
    void sendEvent(const std::string&, const std::string&, const std::string&) override {}
    bool canShowVideoAd() override { return false; }
    void showVideoAd(const std::string&, const std::string&) override {}
    void showInterstitial(bool) override {}
    void setFooterAdVisible(bool) override {}
    void showReviewDialog() override {}
    void openRecommendApps() override {}
    void openMakerHomepage() override {}
    void cancelLocalNotifications() override {}
    void scheduleLocalNotification(const std::string&, const std::string&, int, int, bool) override {}
    std::string localizedString(const std::string&) override { return ""; }
    // Only the key shareSuffix yields text; the share tests expect exactly this suffix after the
    // quoted line.
    std::string serviceAddress(const std::string& key) override
    {
        return key == "shareSuffix" ? std::string("【iPhone版 https://example.test/a】 #CV #Orvantis #Dravik")
                                    : std::string();
    }

    std::vector<std::string> texts;
    std::vector<std::string> images;
};

class VoiceEventLayerTest : public test::GiftTest
{
protected:
    void SetUp() override
    {
        GiftTest::SetUp();
        if (HasFatalFailure())
            return;
        // Installed after the base setup so layers created in a test share through this recorder;
        // TearDown clears it before the base teardown and before the member platform is destroyed.
        GSUtilIOS::setPlatform(&platform);
    }
    void TearDown() override
    {
        GSUtilIOS::setPlatform(nullptr);
        GiftTest::TearDown();
    }

    /// Frames until `done` holds, at most `limit`.
    template <typename Done> bool runUntil(Done done, int limit = 600)
    {
        // Checks before each frame, so a condition already true costs no frame; the final check
        // after the loop lets a limit of 600 cover 600 frames.
        for (int i = 0; i < limit; ++i)
        {
            if (done())
                return true;
            frame();
        }
        return done();
    }

    bool heard(const std::string& sound) const
    {
        for (const std::string& entry : sounds)
        {
            // rfind from position 0 is a prefix test, so "Sound_VoiceGet" matches an entry
            // recorded with its volume, such as "Sound_VoiceGet 0.4".
            if (entry.rfind(sound, 0) == 0)
                return true;
        }
        return false;
    }

    /// The hearts particle systems on the event.
    static int hearts(const VoiceEventLayer* event)
    {
        int count = 0;
        // Counts only direct children that are particle systems; deeper descendants are not seen.
        for (const engine::Node* child : event->getChildren())
            count += dynamic_cast<const engine::ParticleSystem*>(child) ? 1 : 0;
        return count;
    }

    VoiceSharePlatform platform;
};

TEST_F(VoiceEventLayerTest, ShareTextTakesTheLineLiterallyAndTheSuffixOfTheSettings)
{
    // The line goes in unformatted: %s, %d and the 100% stay as written, so the line is never used
    // as a printf format.
    EXPECT_EQ(VoiceEventLayer::shareText("满足100%s了%d"),
              "她说：「满足100%s了%d」【iPhone版 https://example.test/a】 #CV #Orvantis #Dravik");
}

TEST_F(VoiceEventLayerTest, NewVoiceIsSaidAfterATapAnnouncedSharedAndClosed)
{
    GSUtilSound* sound = GSUtilSound::getInstance();
    // BGM starts at 0.3 so the test can see the event lower it to about 0.1 while open and bring
    // back 0.3 after closing.
    sound->playBGM("BGMGirl01", true, 0.3f);
    // With 0 as the second argument this event shows a new voice, while 1 in the next test gives
    // an old one; the last argument is read back as getCompVal.
    director->pushScene(VoiceEventLayer::createScene(3, 0, "海星", 40));
    frame();
    VoiceEventLayer* event = VoiceEventLayer::getInstance();
    ASSERT_NE(event, nullptr);
    EXPECT_NEAR(sound->getBGMVolume(), 0.1f, 0.01f);
    EXPECT_EQ(event->getCompVal(), 40);

    // The menu stays hidden until the tap reveals the voice.
    ASSERT_TRUE(runUntil([&] { return event->getWaitTapFlg(); })) << "the first line was never typed";
    EXPECT_FALSE(event->getMenu()->isVisible());
    tap(160.0f, 300.0f);
    ASSERT_TRUE(runUntil([&] { return event->getClosableFlg(); }));
    // The tap reveals voice 0, whose stored word becomes the settings' serifu word; its sounds are
    // recorded with their volumes, 0.4 and 0.2.
    EXPECT_EQ(event->getShownVoiceId(), 0);
    EXPECT_EQ(GameSettings::getInstance()->getSerifuWord(), "谢谢%s");
    EXPECT_TRUE(heard("Sound_VoiceGet 0.4"));
    EXPECT_TRUE(heard("Sound_Love 0.2"));
    ASSERT_NE(event->getVoiceGetText(), nullptr);
    EXPECT_LT(event->getVoiceGetText()->getOpacity(), 255) << "the caption fades in";
    EXPECT_EQ(hearts(event), 1);
    EXPECT_TRUE(event->getMenu()->isVisible());
    EXPECT_FALSE(event->getCloseItem()->isVisible()) << "the close button comes with the first share";

    // While the screenshot is taken, the share and close items and the caption are hidden; all
    // three return once the platform has reported the share.
    tapOn(event->getShareItem());
    EXPECT_FALSE(event->getShareItem()->isVisible());
    EXPECT_FALSE(event->getCloseItem()->isVisible());
    EXPECT_FALSE(event->getVoiceGetText()->isVisible());
    ASSERT_TRUE(runUntil([&] { return !platform.texts.empty(); })) << "the screenshot never came";
    EXPECT_EQ(platform.texts[0], "她说：「谢谢%s」【iPhone版 https://example.test/a】 #CV #Orvantis #Dravik");
    engine::Image shot;
    // The recorded path must name an image file the engine can load.
    EXPECT_TRUE(shot.initWithImageFile(platform.images[0])) << platform.images[0];
    EXPECT_TRUE(event->getShareItem()->isVisible());
    EXPECT_TRUE(event->getCloseItem()->isVisible());
    EXPECT_TRUE(event->getVoiceGetText()->isVisible());

    // The closable flag still holds after a share, so a plain tap closes; two frames let the pop
    // finish, and the BGM returns to its volume from before the event.
    tap(160.0f, 300.0f);
    frames(2);
    EXPECT_EQ(VoiceEventLayer::getInstance(), nullptr);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_NEAR(sound->getBGMVolume(), 0.3f, 0.01f);
}

TEST_F(VoiceEventLayerTest, AnOldVoiceIsNotAnnounced)
{
    director->pushScene(VoiceEventLayer::createScene(3, 1, "海星"));
    frame();
    VoiceEventLayer* event = VoiceEventLayer::getInstance();
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->getNewVoiceFlg());
    ASSERT_TRUE(runUntil([&] { return event->getWaitTapFlg(); }));
    tap(160.0f, 300.0f);
    ASSERT_TRUE(runUntil([&] { return event->getClosableFlg(); }));
    frames(30);
    // Thirty extra frames give any late announcement time to appear; none does, so there is no
    // caption, no VoiceGet sound and no hearts.
    EXPECT_EQ(event->getVoiceGetText(), nullptr);
    EXPECT_FALSE(heard("Sound_VoiceGet"));
    EXPECT_EQ(hearts(event), 0);
}

// The creature's name is amber in the reaction line and plain in the unlocked one. A tap while a line
// types only completes it; the tap that closes comes after the menu.
TEST_F(VoiceEventLayerTest, TapsCompleteTypingFirstAndTheNameIsAmberOnlyInTheReaction)
{
    director->pushScene(VoiceEventLayer::createScene(3, 0, "海星", 40));
    frame();
    VoiceEventLayer* event = VoiceEventLayer::getInstance();
    ASSERT_NE(event, nullptr);
    LabelRPGFont* label = event->getSerifu()->getLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(runUntil([&] { return label->getStringLength() > 0; }));
    ASSERT_FALSE(event->getSerifu()->isSerifuFinished());
    // The colour map is keyed by character position: 1 and 2 are the two characters of the name in
    // "是海星呀".
    const engine::Color3B amber(252, 177, 25);
    EXPECT_EQ(label->getKeywordColours(), (std::map<long, engine::Color3B>{{1, amber}, {2, amber}}));
    tap(160.0f, 300.0f);
    EXPECT_TRUE(event->getSerifu()->isSerifuFinished());
    EXPECT_EQ(label->getString(), "是海星呀");
    EXPECT_FALSE(event->getWaitTapFlg());
    // -1 means no voice has been shown yet.
    EXPECT_EQ(event->getShownVoiceId(), -1) << "the tap only completed the line";

    ASSERT_TRUE(runUntil([&] { return event->getWaitTapFlg(); }));
    tap(160.0f, 300.0f);
    // The advancing tap sets the shown voice at once, before its line starts typing.
    EXPECT_EQ(event->getShownVoiceId(), 0);
    ASSERT_TRUE(runUntil([&] { return label->getStringLength() > 0; }));
    ASSERT_FALSE(event->getSerifu()->isSerifuFinished());
    tap(160.0f, 300.0f);
    EXPECT_TRUE(event->getSerifu()->isSerifuFinished());
    EXPECT_EQ(label->getString(), "谢谢%s") << "shown as stored";
    EXPECT_TRUE(label->getKeywordColours().empty()) << "the name lost its colour";
    EXPECT_FALSE(event->getMenu()->isVisible());

    // The menu comes with the next poll; a tap then closes nothing yet.
    ASSERT_TRUE(runUntil([&] { return event->getMenu()->isVisible(); }));
    // A visible menu does not yet mean closable; a frame after this tap the instance is still the
    // same object.
    EXPECT_FALSE(event->getClosableFlg());
    tap(160.0f, 300.0f);
    frame();
    EXPECT_EQ(VoiceEventLayer::getInstance(), event);
    ASSERT_TRUE(runUntil([&] { return event->getClosableFlg(); }));
    tap(160.0f, 300.0f);
    frames(2);
    EXPECT_EQ(VoiceEventLayer::getInstance(), nullptr);
    EXPECT_EQ(director->getRunningScene(), scene);
}

// A share earns its bonus message only once the first tutorial is over; while the message is open the event
// does not close.
TEST_F(VoiceEventLayerTest, AShareBonusIsAwaitedOnlyAfterTheTutorialAndItsMessageHoldsTheClose)
{
    GameSettings* settings = GameSettings::getInstance();
    // Runs the same flow twice, unfinished tutorial first, resetting the bonus item to 101 and
    // clearing recorded shares each pass.
    for (bool tutorialDone : {false, true})
    {
        SCOPED_TRACE(tutorialDone ? "tutorial done" : "in the first tutorial");
        settings->setTutorialFlg(tutorialDone);
        settings->setTweetBonusItemID(101);
        platform.texts.clear();
        director->pushScene(VoiceEventLayer::createScene(3, 1, "海星"));
        frame();
        VoiceEventLayer* event = VoiceEventLayer::getInstance();
        ASSERT_NE(event, nullptr);
        ASSERT_TRUE(runUntil([&] { return event->getWaitTapFlg(); }));
        tap(160.0f, 300.0f);
        ASSERT_TRUE(runUntil([&] { return event->getClosableFlg(); }));
        tapOn(event->getShareItem());
        ASSERT_TRUE(runUntil([&] { return !platform.texts.empty(); })) << "the screenshot never came";
        // Thirty frames after the share give any bonus message time to open.
        frames(30);
        if (!tutorialDone)
        {
            EXPECT_EQ(MessageLayer::getInstance(), nullptr);
            EXPECT_FALSE(event->getDimLayer()->isVisible());
            EXPECT_EQ(settings->getTweetBonusItemID(), 101) << "nobody took the bonus";
            tap(160.0f, 300.0f);
            frames(2);
            ASSERT_EQ(VoiceEventLayer::getInstance(), nullptr);
            // The first pass ends with the layer closed, so the second pass pushes a fresh one.
            continue;
        }
        ASSERT_NE(MessageLayer::getInstance(), nullptr);
        // Type 2101 is the message this test expects for the bonus; the bonus item id is reset to
        // -1 and the bonus flag left false.
        EXPECT_EQ(MessageLayer::getInstance()->getMsgType(), 2101);
        EXPECT_TRUE(event->getDimLayer()->isVisible());
        EXPECT_FALSE(event->getMenu()->isEnabled());
        EXPECT_EQ(settings->getTweetBonusItemID(), -1);
        EXPECT_FALSE(settings->getTweetBonusFlg());

        // Neither the close button nor a tap closes under the message.
        event->closeTapped(event->getCloseItem());
        tap(160.0f, 300.0f);
        frames(2);
        EXPECT_EQ(VoiceEventLayer::getInstance(), event);

        // Calling popupClosed directly closes the message, hides the dim layer and re-enables the
        // menu, so the next tap closes the event.
        event->popupClosed();
        frame();
        EXPECT_EQ(MessageLayer::getInstance(), nullptr);
        EXPECT_FALSE(event->getDimLayer()->isVisible());
        EXPECT_TRUE(event->getMenu()->isEnabled());
        tap(160.0f, 300.0f);
        frames(2);
        EXPECT_EQ(VoiceEventLayer::getInstance(), nullptr);
    }
}

} // namespace
