/*
 * Checks where a TutorialBubble puts its sprite, and at what scale, when it must clear panels,
 * floors, roofs and targets on the small phone, phone and tablet windows. Each row of kPlacings
 * builds screen bands from its profile's window height, homes a 200 x 100 sprite just under the
 * top row, makes one placing call and compares the sprite's position and scale and the line-place
 * flag. The other tests cover going home, showing and hiding the line bubble, and a bubble with no
 * sprite. The order is always attach, setBands, then setHome, before any placing call.
 */
#include "game/screens/TutorialBubble.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include "game/screens/ProfileWindows.h"

#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

// A 200 x 100 bubble whose home is 20 points lower than hanging under a top row that ends 60 points under the
// window's top.
constexpr float kBubbleWidth = 200.0f;
constexpr float kBubbleHeight = 100.0f;
constexpr float kTopRowDrop = 60.0f;

// Selects the bubble call a case makes; the switch in the test maps each value to the method of
// the same name.
enum class Placing
{
    MakeRoomAbove,
    StandOn,
    HangUnder,
    KeepOff,
    KeepLeftOf,
};

struct PlacingCase
{
    const char* name;
    const char* profile;
    Placing placing;
    /// The floor or roof (`MakeRoomAbove`, `StandOn`, `HangUnder`), or the target's box.
    float edge;
    engine::Rect target;
    /// Where it then stands and at what scale, and whether it took the line bubble's place.
    float x;
    float y;
    float scale;
    bool overLine;
    /// The scale at home before the placing (the aquarium's bubble is homed smaller on short windows).
    float homeScale = 1.0f;
};

// gtest prints a parameter with this in failure messages, so a failing row shows its name rather
// than the struct's raw bytes.
void PrintTo(const PlacingCase& c, std::ostream* out)
{
    *out << c.name;
}

// Finds the profile by a linear search of kProfileWindows; an unknown name records a failure but
// returns 0 so the case still runs, against a zero-height window.
float windowHeight(const char* profile)
{
    for (const test::ProfileWindow& window : test::kProfileWindows)
        if (std::string(window.name) == profile)
            return window.height;
    ADD_FAILURE() << "no profile " << profile;
    return 0.0f;
}

// Homes: y 346 on the small phone, 434 on the phone, 293 on the tablet; x 120 (20..220); scale 1 unless a row
// gives a smaller one.
const PlacingCase kPlacings[] = {
    {"ClearOfAPanelStays", "Phone", Placing::MakeRoomAbove, 320, {}, 120, 434, 1, false},
    {"APanelReachingItLiftsItAndItShrinks", "SmallPhone", Placing::MakeRoomAbove, 320, {}, 120, 370, 0.92f, false},
    {"NeverSmallerThanHalfOverAPanel", "Tablet", Placing::MakeRoomAbove, 320, {}, 120, 349, 0.5f, false},
    {"StandsOnAFloorAtFullSizeWhereThereIsRoom", "SmallPhone", Placing::StandOn, 300, {}, 120, 354, 1, false},
    {"StandsOnAFloorSmallerUnderALowTopRow", "Tablet", Placing::StandOn, 300, {}, 120, 333.5f, 0.59f, false},
    {"HangsUnderWhatReachesIt", "Phone", Placing::HangUnder, 468, {}, 120, 414, 1, false},
    {"StaysUnderWhatDoesNotReachIt", "Tablet", Placing::HangUnder, 427, {}, 120, 293, 1, false},
    {"StaysWhereItClearsTheTarget", "Phone", Placing::KeepOff, 0, {250, 260, 60, 60}, 120, 434, 1, false},
    {"StandsAboveATargetItCovers", "Phone", Placing::KeepOff, 0, {250, 350, 40, 40}, 120, 444, 1, false},
    {"UnderTheTargetWhereAboveReachesTheTopRow",
     "SmallPhone",
     Placing::KeepOff,
     0,
     {250, 260, 60, 60},
     120,
     206,
     1,
     true},
    {"UnderTheTargetOnTheTabletToo", "Tablet", Placing::KeepOff, 0, {250, 260, 60, 60}, 120, 206, 1, true},
    {"LeftOfAPanelItOverlaps", "Tablet", Placing::KeepLeftOf, 0, {180, 100, 140, 200}, 90, 293, 0.86f, false},
    {"BesideAPanelItDoesNotOverlap", "Phone", Placing::KeepLeftOf, 0, {180, 100, 140, 200}, 120, 434, 1, false},
    // Homed at 0.8 (394..474 on the phone): the placings keep that scale, or shrink it only for want of room.
    {"OverAPanelNeverLargerThanAtHome", "Phone", Placing::MakeRoomAbove, 400, {}, 120, 444, 0.8f, false, 0.8f},
    {"OverAPanelSmallerStillWhereTheRoomAsks",
     "SmallPhone",
     Placing::MakeRoomAbove,
     340,
     {},
     120,
     380,
     0.72f,
     false,
     0.8f},
    {"AboveATargetAtItsHomeScale", "Phone", Placing::KeepOff, 0, {250, 380, 40, 40}, 120, 464, 0.8f, false, 0.8f},
    {"UnderATargetAtItsHomeScale", "SmallPhone", Placing::KeepOff, 0, {250, 300, 60, 60}, 120, 256, 0.8f, true, 0.8f},
    {"HangsUnderAtItsHomeScale", "Phone", Placing::HangUnder, 468, {}, 120, 424, 0.8f, false, 0.8f},
};

/// A running scene that holds the bubble, as a screen does.
class BubbleFixture : public test::UiFixture
{
protected:
    // The texture rect gives the sprite its 200 x 100 content size; adding it to the running scene
    // lets it take part as it would on a screen, and the returned RefPtr keeps a reference for the
    // test.
    engine::RefPtr<engine::Sprite> makeBubble()
    {
        engine::RefPtr<engine::Sprite> sprite(engine::Sprite::create());
        sprite->setTextureRect(engine::Rect(0.0f, 0.0f, kBubbleWidth, kBubbleHeight));
        scene->addChild(sprite.get());
        return sprite;
    }
};

class TutorialBubblePlacing : public BubbleFixture, public ::testing::WithParamInterface<PlacingCase>
{
};

TEST_P(TutorialBubblePlacing, KeepsClearOfWhatItMustNotCover)
{
    const PlacingCase& c = GetParam();
    const float height = windowHeight(c.profile);
    ScreenBands bands;
    bands.width = 320.0f;
    bands.height = height;
    // The top row ends 60 points under the window's top, e.g. 568 - 60 = 508 on the phone.
    bands.topRowBottom = height - kTopRowDrop;
    const auto sprite = makeBubble();
    TutorialBubble bubble;
    bubble.attach(sprite.get());
    bubble.setBands(bands);
    // Home centre y is topRowBottom - 24 - 50: on the phone 508 - 74 = 434, on the small phone 420
    // - 74 = 346, on the tablet 367 - 74 = 293, matching the homes listed over kPlacings.
    bubble.setHome(engine::Vec2(120.0f, bands.topRowBottom - 24.0f - 0.5f * kBubbleHeight), c.homeScale);
    // The home y, read before the placing, so a row's expected y can tell whether makeRoomAbove
    // should report a move.
    const float before = sprite->getPositionY();
    switch (c.placing)
    {
    case Placing::MakeRoomAbove:
        // makeRoomAbove returns whether it moved the bubble, so it must be true exactly when the
        // row's y differs from home; "ClearOfAPanelStays" expects 434 on the phone, which is its
        // home, and so false.
        EXPECT_EQ(bubble.makeRoomAbove(c.edge), c.y != before);
        break;
    case Placing::StandOn:
        bubble.standOn(c.edge);
        break;
    case Placing::HangUnder:
        bubble.hangUnder(c.edge);
        break;
    case Placing::KeepOff:
        bubble.keepOff(c.target);
        break;
    case Placing::KeepLeftOf:
        bubble.keepLeftOf(c.target);
        break;
    }
    EXPECT_FLOAT_EQ(sprite->getPositionX(), c.x);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), c.y);
    // The sprite's scale and the bubble's own record of it are both checked, so the two cannot
    // drift apart.
    EXPECT_FLOAT_EQ(sprite->getScale(), c.scale);
    EXPECT_FLOAT_EQ(bubble.getScale(), c.scale);
    EXPECT_EQ(bubble.takesLinePlace(), c.overLine);
}

// gtest appends this to each instance's test name; the row names are plain letters, which gtest
// accepts in a test name.
std::string placingName(const ::testing::TestParamInfo<PlacingCase>& placing)
{
    return placing.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialBubblePlacing, ::testing::ValuesIn(kPlacings), placingName);

using TutorialBubbleTest = BubbleFixture;

// A floor at 320 lies above the bubble's foot at 313 - 50 = 263, so makeRoomAbove must move it;
// the ASSERT stops the test if it did not, since goHome would then prove nothing.
TEST_F(TutorialBubbleTest, GoesBackHomeOnceThePanelUnderItCloses)
{
    ScreenBands bands;
    bands.topRowBottom = 367.0f;
    const auto sprite = makeBubble();
    TutorialBubble bubble;
    bubble.attach(sprite.get());
    bubble.setBands(bands);
    bubble.setHome(engine::Vec2(160.0f, 313.0f));
    ASSERT_TRUE(bubble.makeRoomAbove(320.0f));
    EXPECT_TRUE(bubble.isAway());
    bubble.goHome();
    EXPECT_FALSE(bubble.isAway());
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(160.0f, 313.0f));
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.0f);
}

// A fresh sprite, line node and bubble per pass keep the two cases from sharing visibility state.
TEST_F(TutorialBubbleTest, HidesTheLineBubbleOnlyWhereItTakesItsPlace)
{
    for (const bool overLine : {false, true})
    {
        SCOPED_TRACE(overLine ? "in the line's place" : "clear of the line");
        ScreenBands bands;
        bands.topRowBottom = 420.0f;
        const auto sprite = makeBubble();
        const engine::RefPtr<engine::Node> line(engine::Node::create());
        TutorialBubble bubble;
        bubble.attach(sprite.get());
        bubble.setBands(bands);
        bubble.setLineBubble(line.get());
        bubble.setHome(engine::Vec2(120.0f, 366.0f));
        bubble.keepOff(overLine ? engine::Rect(250, 260, 60, 60) : engine::Rect(250, 100, 60, 60));
        ASSERT_EQ(bubble.takesLinePlace(), overLine);

        bubble.show();
        EXPECT_TRUE(bubble.isVisible());
        EXPECT_EQ(line->isVisible(), !overLine);
        bubble.hide();
        EXPECT_FALSE(bubble.isVisible());
        // hide alone leaves the line as show left it, hidden wherever the bubble takes its place.
        EXPECT_EQ(line->isVisible(), !overLine) << "hidden for a while, the line keeps out of sight";
        bubble.show();
        // finish both hides the bubble and shows the line again, whichever case ran.
        bubble.finish();
        EXPECT_FALSE(bubble.isVisible());
        EXPECT_TRUE(line->isVisible()) << "the tutorial over, the line shows again";
    }
}

TEST_F(TutorialBubbleTest, WithoutASpriteNothingHappens)
{
    TutorialBubble bubble;
    // With nothing attached the bubble converts to false, and every call below has to be a no-op
    // rather than touch a sprite.
    EXPECT_FALSE(bubble);
    EXPECT_FALSE(bubble.makeRoomAbove(100.0f));
    bubble.keepOff(engine::Rect(0, 0, 10, 10));
    bubble.show();
    bubble.finish();
    EXPECT_FALSE(bubble.isVisible());
}

} // namespace
