/*
 * Tests the creature popup, built on AquariumFixture. SetUp adds two creature rows to the
 * "TrevanidLastInfo" table: id 5 with rareLv 4 and its own 80 x 90 image, and id 6 with rarity 9.
 * It also writes the two 320 x 430 panels and installs RareSharePlatform, so shares are recorded,
 * not sent. The tests check the panel's image, captions, lights and layout, and let the cries run
 * to check their count, text, placement and randomness. Others follow the share flow: the
 * tutorial-gated notice, the screenshot written on a worker, the bonus message, and a capture
 * outliving its layer. The platform must be set before show() and cleared in TearDown.
 */
#include "game/screens/aquarium/RareEffectLayer.h"

#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/screens/AquariumFixture.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/PopupHolder.h"

#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using engine::Value;
using engine::ValueMap;

namespace
{

/// Records shares and answers them as sent.
class RareSharePlatform : public GSUtilPlatform
{
public:
    // Records the text and image path, then answers success at once, so the layer's completion
    // runs inside this call.
    void tweet(const std::string& text, const std::string& imagePath, const std::function<void(bool)>& done) override
    {
        shares.push_back({text, imagePath});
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
    // Every other platform hook does nothing; localized strings are empty for every key.
    std::string localizedString(const std::string&) override { return ""; }

    std::vector<std::pair<std::string, std::string>> shares;
};

class RareEffectLayerTest : public test::AquariumFixture
{
protected:
    void SetUp() override
    {
        AquariumFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Set before any layer is shown, so every share in these tests goes to the recorder.
        GSUtilIOS::setPlatform(&platform);
        // Creature 5 is an SSR with its own image size; creature 6 has a rarity the game does not know.
        engine::ValueVector rows = catchableRows();
        rows.push_back(Value(ValueMap{{"id", Value(5)}, {"type", Value(2)}, {"rareLv", Value(4)}}));
        rows.push_back(Value(ValueMap{{"id", Value(6)}, {"type", Value(1)}, {"rareLv", Value(9)}}));
        writeTable("TrevanidLastInfo", {{"status", Value(rows)}});
        // The 80 x 90 size differs from the panels, so the SSR test can tell this file was the one
        // loaded.
        test::writeRgbaPng(dir.file("big/cb_105.png"), 80, 90,
                           [](int, int) { return engine::Color4B(255, 0, 0, 255); });
        // The game's panel size: the cries drift over it.
        for (const char* panel : {"bg_newcam_100.png", "bg_newcam_101.png"})
            test::writeRgbaPng(dir.file(panel), 320, 430, [](int, int) { return engine::Color4B(255, 255, 255, 255); });
    }
    void TearDown() override
    {
        // Cleared before the base fixture tears down the scene.
        GSUtilIOS::setPlatform(nullptr);
        AquariumFixture::TearDown();
    }

    RareEffectLayer* show(int id)
    {
        // The layer is only added here; callers run frames themselves.
        RareEffectLayer* layer = RareEffectLayer::create(&id);
        EXPECT_NE(layer, nullptr);
        scene->addChild(layer);
        return layer;
    }

    /// Runs frames until `done` holds or the generous bound passes (the screenshot is written on a worker).
    template <typename Condition> bool frameUntil(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + test::kGenerousWait;
        // Each pass runs a frame and yields so the worker writing the screenshot gets time; the
        // deadline is test::kGenerousWait.
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            frame();
            std::this_thread::yield();
        }
        // The condition is checked once more, so a success at the deadline still counts.
        return done();
    }

    static MessageLayer* messageOf(engine::Node* layer)
    {
        // Notices live under the child tagged PopupHolder::kTag; with no holder there is no
        // notice.
        engine::Node* holder = layer->getChildByTag(PopupHolder::kTag);
        if (!holder)
            return nullptr;
        for (engine::Node* child : holder->getChildren())
        {
            if (auto* message = dynamic_cast<MessageLayer*>(child))
                return message;
        }
        return nullptr;
    }

    RareSharePlatform platform;
};

} // namespace

TEST_F(RareEffectLayerTest, SsrCreatureShowsItsImageAndTheLights)
{
    RareEffectLayer* layer = show(5);
    // The layer registers itself as the current instance while shown.
    EXPECT_EQ(RareEffectLayer::getInstance(), layer);
    engine::Sprite* image = layer->getCreatureImage();
    EXPECT_EQ(image->getContentSize(), engine::Size(80, 90));
    EXPECT_EQ(image->getParent(), layer->getPanel());
    bool band = false;
    for (engine::Node* child : layer->getPanel()->getChildren())
        band = band || (child->getAnchorPoint() == engine::Vec2(0, 1) && child->getPositionY() == 430.0f);
    EXPECT_TRUE(band);
    engine::Node* light = nullptr;
    for (engine::Node* child : image->getChildren())
        light = child->getLocalZOrder() == -1 ? child : light;
    ASSERT_NE(light, nullptr);
    runSeconds(1.0f);
    // At one turn per 5 seconds, one second turns 360 / 5 = 72 degrees, give or take 2.
    EXPECT_NEAR(light->getRotation(), 72.0f, 2.0f); // a turn every 5 s
}

TEST_F(RareEffectLayerTest, OnATabletTheImageSitsFiftyPointsHigher)
{
    const float phone = show(2)->getCreatureImage()->getPositionY();
    scene->removeAllChildren();
    // From here on the pad query answers yes, so the second layer is laid out as on a tablet.
    GSUtilIOS::setPadQuery([] { return true; });
    const float tablet = show(2)->getCreatureImage()->getPositionY();
    EXPECT_FLOAT_EQ(tablet - phone, 50.0f);
}

TEST_F(RareEffectLayerTest, UnknownRarityShowsTheFirstPanelWithoutTitleOrSubtitle)
{
    test::LogCapture log;
    RareEffectLayer* layer = show(6);
    // The unknown rarity is logged as a warning and the first panel is used.
    EXPECT_TRUE(log.contains("rarity 9, outside 1-4", engine::LogLevel::Warning));
    for (engine::Node* child : layer->getPanel()->getChildren())
        EXPECT_NE(child->getLocalZOrder(), 100);
    for (engine::Node* child : layer->getCreatureImage()->getChildren())
        EXPECT_NE(dynamic_cast<engine::Sprite*>(child), child); // only the name line
    runSeconds(1.2f);
    for (engine::Node* label : layer->getEffectLayer()->getChildren())
        EXPECT_EQ(static_cast<engine::Label*>(label)->getString(), "");
}

TEST_F(RareEffectLayerTest, FiveCryLabelsKeepCycling)
{
    RareEffectLayer* layer = show(3);
    // Five cries take turns; one finding no room waits a moment, so fewer may be up at a time, never more.
    size_t most = 0;
    // Sixty one-second steps: the count never exceeds five, and at some point at least three are
    // up.
    for (int second = 0; second < 60; ++second)
    {
        runSeconds(1.0f);
        most = std::max(most, static_cast<size_t>(layer->getEffectLayer()->getChildren().size()));
        ASSERT_LE(layer->getEffectLayer()->getChildrenCount(), 5u);
    }
    EXPECT_GE(most, 3u);
    const auto& labels = layer->getEffectLayer()->getChildren();
    EXPECT_FALSE(labels.empty());
    for (engine::Node* label : labels)
        EXPECT_EQ(static_cast<engine::Label*>(label)->getString(), "呶啦…");
}

// Maps a node's content corners to world space and takes the minimum and absolute spans. A flipped
// or negatively scaled node thus still yields a box of positive size, e.g. corners (50, 80) and
// (10, 20) give (10, 20, 40, 60).
engine::Rect worldBox(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

TEST_F(RareEffectLayerTest, CriesKeepOffTheCreatureItsCaptionsAndTheButtons)
{
    RareEffectLayer* layer = show(3);
    // The OK and share buttons, the image, and below, the image's two children: five boxes no cry
    // may touch.
    std::vector<const engine::Node*> kept = {layer->getOkButton(), layer->getShareButton(), layer->getCreatureImage()};
    for (engine::Node* child : layer->getCreatureImage()->getChildren())
        kept.push_back(child); // the subtitle and the name line
    ASSERT_EQ(kept.size(), 5u);
    // Every cry of some forty generations, each checked where it was placed.
    for (int second = 0; second < 60; ++second)
    {
        runSeconds(1.0f);
        for (const engine::Node* cry : layer->getEffectLayer()->getChildren())
        {
            for (const engine::Node* node : kept)
                EXPECT_FALSE(worldBox(cry).intersectsRect(worldBox(node)))
                    << static_cast<const engine::Label*>(cry)->getString() << " at " << cry->getPositionX() << ", "
                    << cry->getPositionY();
        }
    }
}

TEST_F(RareEffectLayerTest, CriesStayOverThePanelOnTheScreenAndApart)
{
    const engine::Rect screen(engine::Vec2::ZERO, engine::Director::getInstance()->getWinSize());
    // Each seed gets a fresh layer, 12 seconds of checks, and is removed before the next, so
    // placements differ run to run.
    for (uint32_t seed : {1u, 44u, 2024u})
    {
        SCOPED_TRACE(seed);
        GSUtil::getInstance()->seedRandom(seed);
        RareEffectLayer* layer = show(1);
        for (int second = 0; second < 12; ++second)
        {
            runSeconds(1.0f);
            const auto& cries = layer->getEffectLayer()->getChildren();
            for (ssize_t i = 0; i < cries.size(); ++i)
            {
                const engine::Rect box = worldBox(cries.at(i));
                const engine::Rect panel = worldBox(layer->getPanel());
                // With axis-aligned boxes, having both corners inside the screen and the panel
                // means the whole cry is inside both.
                EXPECT_TRUE(screen.containsPoint(box.origin) &&
                            screen.containsPoint(engine::Vec2(box.getMaxX(), box.getMaxY())) &&
                            panel.containsPoint(box.origin) &&
                            panel.containsPoint(engine::Vec2(box.getMaxX(), box.getMaxY())))
                    << "cry at " << cries.at(i)->getPositionX() << ", " << cries.at(i)->getPositionY();
                // Each pair is compared once, so no two cries overlap.
                for (ssize_t j = i + 1; j < cries.size(); ++j)
                    EXPECT_FALSE(box.intersectsRect(worldBox(cries.at(j)))) << "cries " << i << " and " << j;
            }
        }
        scene->removeAllChildren();
    }
}

TEST_F(RareEffectLayerTest, CriesLeaveTheSharedDrawsAlone)
{
    GSUtil* util = GSUtil::getInstance();
    util->seedRandom(44);
    const std::function<uint32_t()> seeded = util->getRandomSource();
    int draws = 0;
    // Wraps the shared random source to count its draws while passing the seeded values through
    // unchanged.
    util->setRandomSource(
        [&draws, seeded]
        {
            ++draws;
            return seeded();
        });
    RareEffectLayer* layer = show(2);
    runSeconds(6.0f);
    EXPECT_FALSE(layer->getEffectLayer()->getChildren().empty());
    // Cries appear over six seconds without a single draw from the shared source.
    EXPECT_EQ(draws, 0);
}

TEST_F(RareEffectLayerTest, ShareBonusNoticeOnlyOnceAfterTheTutorial)
{
    GameSettings* settings = GameSettings::getInstance();
    RareEffectLayer* before = show(1);
    // With the tutorial not finished there is no notice, and the bonus flag stays unset.
    EXPECT_EQ(messageOf(before), nullptr); // tutorial not finished
    EXPECT_FALSE(settings->getTweetBonusFlg());
    scene->removeAllChildren();

    settings->setTutorialFlg(true);
    RareEffectLayer* first = show(1);
    ASSERT_NE(messageOf(first), nullptr);
    // After the tutorial the first layer shows a type 2 notice, with its menu disabled and the dim
    // layer shown.
    EXPECT_EQ(messageOf(first)->getMsgType(), 2);
    EXPECT_FALSE(first->getMenu()->isEnabled());
    EXPECT_TRUE(first->getDimLayer()->isVisible()); // the popup under the notice is dimmed
    // Closing the notice hides the dim and arms the share bonus; later layers show no notice.
    first->popupClosed();
    EXPECT_FALSE(first->getDimLayer()->isVisible());
    EXPECT_TRUE(settings->getTweetBonusFlg());
    scene->removeAllChildren();

    RareEffectLayer* second = show(1);
    EXPECT_EQ(messageOf(second), nullptr);
    EXPECT_TRUE(second->getMenu()->isEnabled());
}

TEST_F(RareEffectLayerTest, ShareSendsTheScreenshotAndShowsOneBonus)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setTutorialFlg(true);
    settings->setBonusInfoFlg(1, true);
    RareEffectLayer* layer = show(1);
    layer->tweetTapped();
    // While a share is under way the OK button is hidden; it returns once the recorded share
    // answers.
    EXPECT_FALSE(layer->getOkButton()->isVisible());
    ASSERT_TRUE(frameUntil([this] { return !platform.shares.empty(); }));
    // The shared text comes from shareText for creature 1's kind, and the image path names the
    // screenshot file.
    EXPECT_EQ(platform.shares[0].first, RareEffectLayer::shareText("Kind2"));
    EXPECT_NE(platform.shares[0].second.find("screenshot.jpg"), std::string::npos);
    EXPECT_TRUE(layer->getOkButton()->isVisible());

    // The share sheet granted an item: the next poll shows it once and disarms the bonus.
    settings->setTweetBonusItemID(201);
    runSeconds(0.2f);
    ASSERT_NE(messageOf(layer), nullptr);
    EXPECT_EQ(messageOf(layer)->getMsgType(), 2201);
    EXPECT_TRUE(layer->getDimLayer()->isVisible());
    // Once shown, the item id resets to -1 and the flag clears, so the bonus shows only once.
    EXPECT_EQ(settings->getTweetBonusItemID(), -1);
    EXPECT_FALSE(settings->getTweetBonusFlg());
    layer->popupClosed();

    // A second share earns nothing.
    layer->tweetTapped();
    // The second share still goes out, but with the flag cleared no message follows.
    ASSERT_TRUE(frameUntil([this] { return platform.shares.size() == 2; }));
    runSeconds(0.3f);
    EXPECT_EQ(messageOf(layer), nullptr);
    EXPECT_EQ(settings->getTweetBonusItemID(), -1);
}

TEST_F(RareEffectLayerTest, FailedScreenshotSharesWithoutImage)
{
    test::LogCapture log;
    GameSettings::getInstance()->setTutorialFlg(true);
    GameSettings::getInstance()->setBonusInfoFlg(1, true);
    // A folder where the file should go: the write fails.
    files()->createDirectory(files()->getWritablePath() + "screenshot.jpg");
    RareEffectLayer* layer = show(1);
    layer->tweetTapped();
    ASSERT_TRUE(frameUntil([this] { return !platform.shares.empty(); }));
    // The share still goes out, with an empty image path; the button stays usable and a problem is
    // logged.
    EXPECT_EQ(platform.shares[0].second, "");
    EXPECT_TRUE(layer->getShareButton()->isVisible());
    EXPECT_FALSE(log.problems().empty());
}

TEST_F(RareEffectLayerTest, CaptureAfterTheLayerClosedDoesNothing)
{
    RareEffectLayer* layer = show(1);
    layer->tweetTapped();
    // The layer is removed while the capture is pending; the instance clears after a frame.
    scene->removeAllChildren();
    frame();
    EXPECT_EQ(RareEffectLayer::getInstance(), nullptr);
    for (int i = 0; i < 30; ++i)
        frame();
    // Thirty more frames pass and the late capture sends nothing.
    EXPECT_TRUE(platform.shares.empty());
}

// The panel is see-through at 180 with nothing opaque under it; under either notice the popup's buttons stay in
// sight, dimmed and disabled, and come back to life when it closes.
TEST_F(RareEffectLayerTest, SeeThroughPanelAndTheMenuDisabledNotHiddenUnderTheNotices)
{
    GameSettings* settings = GameSettings::getInstance();
    settings->setTutorialFlg(true);
    RareEffectLayer* layer = show(1);
    // Opacity 180 on the panel; the loop below checks no other sprite of the panel's size sits
    // behind it.
    EXPECT_EQ(layer->getPanel()->getOpacity(), 180);
    for (engine::Node* child : layer->getChildren())
    {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        EXPECT_FALSE(sprite && sprite != layer->getPanel() &&
                     sprite->getContentSize() == layer->getPanel()->getContentSize())
            << "a second panel under the see-through one";
    }

    struct Notice
    {
        const char* name;
        std::function<void()> open;
        int type;
    };
    // The first notice needs no action, since showing the layer after the tutorial raises it. The
    // second is raised by a granted bonus item.
    const Notice notices[] = {
        {"share-bonus notice", [] {}, 2},
        {"share bonus", [&] { settings->setTweetBonusItemID(201); }, 2201},
    };
    for (const Notice& notice : notices)
    {
        SCOPED_TRACE(notice.name);
        notice.open();
        runSeconds(0.2f);
        ASSERT_NE(messageOf(layer), nullptr);
        EXPECT_EQ(messageOf(layer)->getMsgType(), notice.type);
        EXPECT_TRUE(layer->getDimLayer()->isVisible());
        EXPECT_FALSE(layer->getMenu()->isEnabled());
        EXPECT_TRUE(layer->getMenu()->isVisible());
        EXPECT_TRUE(layer->getOkButton()->isVisible());
        EXPECT_TRUE(layer->getShareButton()->isVisible());
        // The menu stays below the dim, so it shows through dimmed rather than hidden.
        EXPECT_LT(layer->getMenu()->getLocalZOrder(), layer->getDimLayer()->getLocalZOrder()) << "under the dim";
        layer->popupClosed();
        EXPECT_FALSE(layer->getDimLayer()->isVisible());
        EXPECT_TRUE(layer->getMenu()->isEnabled());
        EXPECT_TRUE(layer->getMenu()->isVisible());
        if (notice.type == 2)
        {
            // The bonus poll runs after a share.
            layer->tweetTapped();
            ASSERT_TRUE(frameUntil([this] { return !platform.shares.empty(); }));
        }
    }

    // On the phone the panel (430 high) ends above the footer: the OK stands inside it, off the footer's tabs.
    const float panelBottom = kH - layer->getPanel()->getContentSize().height;
    engine::Node* ok = layer->getOkButton();
    EXPECT_GE(ok->getPositionY() - 0.5f * ok->getContentSize().height, panelBottom);
}
