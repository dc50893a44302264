/*
 * Builds a 64 × 64 stage of sprites named by sprite frames or by an image file, some of them not
 * shown, then checks ShownFrames' search for the nth topmost shown picture by name or wildcard,
 * the touches and frame counts of tap-frame and hold-frame, and the parser's refusal of bad lines.
 * A touch listener on the scene records where each touch began and counts the ends, which is how
 * the tests see where a scripted tap landed.
 */
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "app/ShownFrames.h"

#include "ScriptLineRun.h"
#include "support/ImageFixtures.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// A 64 x 64 stage: two sprites drawn with the frame "btn_ok.png" (the one
/// at 40,40 on top), a frame "icon_3.png", a sprite of the file "pic.png",
/// and three that are not shown: behind a hidden parent, faded out, and off
/// screen.
class FrameScriptCommandsTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A 4 × 4 image, four bytes per pixel, every byte 0xff, written to the fixture's folder
        // before the sprite loads it.
        test::PngSpec png;
        png.width = 4;
        png.height = 4;
        png.rows.assign(4 * 4 * 4, 0xff);
        const test::Bytes bytes = test::makePng(png);
        std::ofstream(dir.file("pic.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        engine::Sprite* file = engine::Sprite::create("pic.png");
        ASSERT_NE(file, nullptr);
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        // All five frame names use the same 4 × 4 region of one texture, so only their names tell
        // the pictures apart.
        for (const char* name : {"btn_ok.png", "icon_3.png", "btn_hidden.png", "btn_faded.png", "btn_off.png"})
            frames->addSpriteFrame(engine::SpriteFrame::createWithTexture(file->getTexture(), engine::Rect(0, 0, 4, 4)),
                                   name);

        // The btn_ok sprite at 40,40 gets z 2, above the one at 10,10 with z 1, so it is first in
        // topmost order.
        place(file, 20, 50, 0);
        place(engine::Sprite::createWithSpriteFrameName("btn_ok.png"), 40, 40, 2);
        place(engine::Sprite::createWithSpriteFrameName("btn_ok.png"), 10, 10, 1);
        place(engine::Sprite::createWithSpriteFrameName("icon_3.png"), 50, 20, 0);
        // This parent is invisible, so its child counts as not shown even though the child itself
        // is visible.
        engine::Node* hidden = engine::Node::create();
        hidden->setVisible(false);
        scene->addChild(hidden);
        engine::Sprite* behind = engine::Sprite::createWithSpriteFrameName("btn_hidden.png");
        behind->setPosition(30, 30);
        hidden->addChild(behind);
        // Fully transparent, so not shown.
        place(engine::Sprite::createWithSpriteFrameName("btn_faded.png"), 30, 30, 0)->setOpacity(0);
        // x 100 lies outside the 64-wide stage.
        place(engine::Sprite::createWithSpriteFrameName("btn_off.png"), 100, 30, 0);

        auto* listener = engine::EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so its end reaches onTouchEnded as well.
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*)
        {
            began.push_back(touch->getLocation());
            return true;
        };
        listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { ++ended; };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        // One frame so the stage is laid out before any lookup.
        frame();
    }

    engine::Sprite* place(engine::Sprite* sprite, float x, float y, int z)
    {
        sprite->setPosition(x, y);
        scene->addChild(sprite, z);
        return sprite;
    }

    /// Runs a script line frame by frame; the failure it recorded (empty when it passed).
    std::string play(const std::string& text, int* frames = nullptr)
    {
        const std::pair<int, std::string> run = test::runScriptLine(text, [this] { frame(); });
        if (frames)
            *frames = run.first;
        return run.second;
    }

    std::vector<engine::Vec2> began;
    int ended = 0;
};

} // namespace

TEST_F(FrameScriptCommandsTest, FindsTheNthTopmostShownPictureByName)
{
    // One snapshot of what is shown, used for every case below.
    const std::vector<ShownFrames::Shown> shown = ShownFrames::collectOnStage();
    const struct
    {
        const char* pattern;
        int nth;
        float x, y; // negative: not found
        const char* got;
    } cases[] = {
        {"btn_ok.png", 1, 40, 40, nullptr},
        {"btn_ok.png", 2, 10, 10, nullptr},
        {"btn_ok.png", 3, -1, -1, "2 match(es) among btn_ok.png, "},
        {"icon_*", 1, 50, 20, nullptr},
        {"btn_*", 1, 40, 40, nullptr},
        {"pic.png", 1, 20, 50, nullptr},
        {"btn_hidden.png", 1, -1, -1, "btn_ok.png, icon_3.png, pic.png"},
        {"btn_faded.png", 1, -1, -1, nullptr},
        {"btn_off.png", 1, -1, -1, nullptr},
        {"btn_ok", 1, -1, -1, nullptr},
    };
    for (const auto& c : cases)
    {
        std::string got;
        const ShownFrames::Shown* found = ShownFrames::find(shown, c.pattern, c.nth, got);
        // A negative x means no match is expected; `got` then lists what is shown and must never
        // name the three unshown sprites.
        if (c.x < 0)
        {
            EXPECT_EQ(found, nullptr) << c.pattern;
            if (c.got)
            {
                EXPECT_NE(got.find(c.got), std::string::npos) << c.pattern << ": " << got;
            }
            EXPECT_EQ(got.find("btn_hidden"), std::string::npos) << got;
            EXPECT_EQ(got.find("btn_faded"), std::string::npos) << got;
            EXPECT_EQ(got.find("btn_off"), std::string::npos) << got;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.pattern << " " << c.nth << ": " << got;
        EXPECT_NEAR(found->center.x, c.x, 0.01f) << c.pattern << " " << c.nth;
        EXPECT_NEAR(found->center.y, c.y, 0.01f) << c.pattern << " " << c.nth;
    }
}

TEST_F(FrameScriptCommandsTest, TapAndHoldLandOnThePictureAndAMissNamesWhatIsShown)
{
    int frames = 0;
    // The second topmost btn_ok is the one at 10,10; a tap takes 2 frames and gives one touch
    // begin and one end.
    EXPECT_EQ(play("tap-frame btn_ok.png 2", &frames), "");
    EXPECT_EQ(frames, 2);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_NEAR(began[0].x, 10.0f, 0.01f);
    EXPECT_NEAR(began[0].y, 10.0f, 0.01f);
    EXPECT_EQ(ended, 1);

    EXPECT_EQ(play("hold-frame icon_* 5", &frames), "");
    // The wildcard matches only icon_3.png at x 50.
    EXPECT_EQ(frames, 7) << "down, five frames held, up, one frame to react";
    ASSERT_EQ(began.size(), 2u);
    EXPECT_NEAR(began[1].x, 50.0f, 0.01f);
    EXPECT_EQ(ended, 2);

    // A miss runs no frame, touches nothing, and reports every shown picture by name.
    EXPECT_EQ(play("tap-frame btn_start.png", &frames),
              "t.play:0: expected picture 'btn_start.png' shown, got btn_ok.png, icon_3.png, pic.png");
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(began.size(), 2u) << "a miss touches nothing";
}

TEST(FrameScriptCommands, BadLinesAreRefused)
{
    ScriptPlayer player;
    std::vector<std::string> errors;
    EXPECT_FALSE(player.loadText("tap-frame\n"
                                 "tap-frame btn.png 0\n"
                                 "tap-frame btn.png two\n"
                                 "hold-frame btn.png\n"
                                 "hold-frame btn.png 3 1 1\n"
                                 "tap-frame btn.png 2\n"
                                 "hold-frame \"btn *\" 30 2\n",
                                 "t.play", errors));
    ASSERT_EQ(errors.size(), 5u);
    // The errors come in line order, each starting with "t.play:" and its line number.
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("t.play:" + std::to_string(i + 1) + ": ", 0), 0u) << errors[i];
    EXPECT_NE(errors[1].find("N counts from 1"), std::string::npos) << errors[1];
}
