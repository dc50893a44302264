/*
 * Checks that the art source named "ArtScreen" hands out sprite frames, images and two-state
 * buttons built from its art. When a name is missing, each call still returns a node, of zero size
 * for frames and images, and the problem is logged only the first time that name is asked for.
 */
#include "game/screens/ScreenArt.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

#include "WidgetFixture.h"
#include "support/LogCapture.h"

namespace
{

using ScreenArtTest = test::WidgetTest;

constexpr ScreenArt kArt("ArtScreen");

TEST_F(ScreenArtTest, FramesImagesAndButtonsComeFromTheArt)
{
    test::LogCapture log;
    EXPECT_GT(kArt.frame("btn_close.png")->getContentSize().width, 0.0f);
    EXPECT_GT(kArt.image("bg_serif_100.png")->getContentSize().width, 0.0f);
    engine::MenuItemSprite* button = kArt.button("btn_close.png", nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalImage()->getColor(), engine::Color3B::WHITE);
    // The pressed image of a button is tinted to 166 in each channel while the normal image stays
    // white, so a press shows darker.
    EXPECT_EQ(button->getSelectedImage()->getColor(), engine::Color3B(166, 166, 166));
    // A fresh capture per test lets this check that lookups of art that does exist log no
    // problems.
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(ScreenArtTest, MissingArtStandsInEmptyAndIsLoggedOncePerName)
{
    test::LogCapture log;
    // Each name is asked for twice so the counts below show the warning is logged once per name
    // rather than once per call.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(kArt.frame("nowhere.png")->getContentSize(), engine::Size::ZERO);
        EXPECT_EQ(kArt.image("nowhere.png")->getContentSize(), engine::Size::ZERO);
        EXPECT_NE(kArt.button("nowhere.png", nullptr), nullptr);
    }
    EXPECT_EQ(log.count("ArtScreen: no frame \"nowhere.png\""), 1u);
    EXPECT_EQ(log.count("ArtScreen: no image \"nowhere.png\""), 1u);
}

} // namespace
