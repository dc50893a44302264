/*
 * Checks the lab's growth countdown helpers. They turn remaining seconds into the card's text and
 * colours, and fillMirror copies each aquarium's saved creatures into a mirror map while adding
 * the time away. advance ages the mirror and returns the soonest remaining time; the tests also
 * cover death times, final stages and a decimal-comma locale. Each fixture test saves creatures
 * through GameSettings with save, builds the mirror at the fixed kNow, and reads disp_time back
 * with shown.
 */
#include "game/screens/lab/LabCountdown.h"

#include "engine/core/StringUtils.h"

#include "game/data/GameSettings.h"

#include "support/DecimalCommaLocale.h"
#include "tests/game/data/DataFixture.h"

#include <gtest/gtest.h>

namespace
{

using engine::Value;
using engine::ValueMap;

// 2040-01-01: past the 32-bit end of time.
constexpr int64_t kNow = 2208988800;

// Writes disp_time and houchi_time as strings; %f gives six decimals, which the locale test's
// expected text relies on.
ValueMap creature(double shown, int64_t savedAt)
{
    return ValueMap{{"disp_time", Value(engine::StringUtils::format("%f", shown))},
                    {"houchi_time", Value(engine::StringUtils::format("%lld", static_cast<long long>(savedAt)))},
                    {"name", Value("fish")}};
}

class LabCountdownTest : public test::DataTest
{
protected:
    static GameSettings* settings() { return GameSettings::getInstance(); }

    static void save(int aquarium, const std::vector<ValueMap>& creatures)
    {
        // The count is stored apart from the maps, so a test can later raise it past the maps
        // actually saved.
        settings()->setTrevanidCnt(aquarium, static_cast<int>(creatures.size()));
        for (size_t i = 0; i < creatures.size(); ++i)
            settings()->setTrevanidMapInfo(aquarium, static_cast<int>(i), creatures[i]);
    }

    static double shown(const ValueMap& mirror, int aquarium, int index)
    {
        // at throws if the creature was left out of the mirror, so absent entries are checked with
        // count instead.
        return mirror.at(LabCountdown::mirrorKey(aquarium, index)).asValueMap().at("disp_time").asDouble();
    }
};

struct Remaining
{
    double left;
    const char* text;
    bool ready;
};

} // namespace

TEST(LabCountdownDisplay, RemainingTimesReadAsTheCardShowsThem)
{
    const Remaining table[] = {
        {99.5, "距成长剩余??秒", false}, {99.0, "距成长剩余99秒", false}, {0.4, "距成长剩余0秒", false},
        {0.0, "可以成长哦！", true},     {30.0, "距成长剩余30秒", false}, {1234.0, "距成长剩余??秒", false},
    };
    for (const Remaining& row : table)
    {
        const LabCountdown::Display display = LabCountdown::remainingDisplay(row.left);
        EXPECT_EQ(display.text, row.text) << row.left;
        EXPECT_EQ(display.ready, row.ready) << row.left;
    }
    const LabCountdown::Display ready = LabCountdown::remainingDisplay(0.0);
    // Ready and counting differ in fill and outline; counting has a fully transparent outline.
    EXPECT_EQ(ready.colour, engine::Color4B(255, 243, 46, 255));
    EXPECT_EQ(ready.outline, engine::Color4B(0, 131, 221, 255));
    const LabCountdown::Display counting = LabCountdown::remainingDisplay(5.0);
    EXPECT_EQ(counting.colour, engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(counting.outline, engine::Color4B(0, 0, 0, 0));
    const LabCountdown::Display sow = LabCountdown::sowDisplay();
    EXPECT_EQ(sow.text, "播撒粉末吧！");
    EXPECT_EQ(sow.colour, engine::Color4B(253, 78, 144, 255));
    EXPECT_EQ(sow.outline, engine::Color4B(255, 255, 255, 255));
    EXPECT_FALSE(sow.ready);
}

TEST_F(LabCountdownTest, MirrorCatchesUpTheTimeAwayAndLeavesFinalStagesOut)
{
    // Saved 500 s ago at 100 s on display; a final stage; an empty slot; a count past the maps.
    ValueMap last = creature(10.0, kNow - 500);
    // A last key marks a final stage, which the mirror leaves out.
    last["last"] = Value(1);
    save(0, {creature(100.0, kNow - 500), last, ValueMap(), creature(7.0, kNow)});
    // Raises the count to 5 though only four maps were saved; the mirror keeps 5 but has no entry
    // at index 4.
    settings()->setTrevanidCnt(0, 5);
    save(2, {creature(3.0, kNow + 100)}); // a clock set back adds nothing

    const ValueMap mirror = LabCountdown::fillMirror(*settings(), kNow);
    EXPECT_EQ(LabCountdown::count(mirror, 0), 5);
    EXPECT_EQ(LabCountdown::count(mirror, 1), 0);
    EXPECT_EQ(LabCountdown::count(mirror, 2), 1);
    // 100 shown plus the 500 s away gives 600, and the stamp moves up to kNow.
    EXPECT_DOUBLE_EQ(shown(mirror, 0, 0), 600.0);
    EXPECT_EQ(mirror.at(LabCountdown::mirrorKey(0, 0)).asValueMap().at("houchi_time").asString(), "2208988800");
    EXPECT_EQ(mirror.count(LabCountdown::mirrorKey(0, 1)), 0u);
    EXPECT_EQ(mirror.count(LabCountdown::mirrorKey(0, 2)), 0u);
    EXPECT_DOUBLE_EQ(shown(mirror, 0, 3), 7.0);
    EXPECT_EQ(mirror.count(LabCountdown::mirrorKey(0, 4)), 0u);
    // Saved 100 s in the future, nothing is added: 3 stays 3 and the later stamp is kept.
    EXPECT_DOUBLE_EQ(shown(mirror, 2, 0), 3.0);
    EXPECT_EQ(mirror.at(LabCountdown::mirrorKey(2, 0)).asValueMap().at("houchi_time").asString(), "2208988900")
        << "a stamp never moves backwards";
}

TEST_F(LabCountdownTest, SoonestCreatureGivesTheCountdownAndAgesEveryFrame)
{
    // Growth time 100: creatures needing 30 s and 80 s.
    save(1, {creature(20.0, kNow), creature(70.0, kNow)});
    ValueMap mirror = LabCountdown::fillMirror(*settings(), kNow);
    // With a frame time of 0 the result is the smallest need: min(100 - 20, 100 - 70) = 30 s.
    EXPECT_DOUBLE_EQ(LabCountdown::advance(mirror, 1, 100.0, 0.0, false, kNow), 30.0);
    double left = 30.0;
    // 1800 frames of 1/60 s cover the 30 s; the loop stops as soon as advance returns 0.
    for (int frame = 0; frame < 60 * 30 && left > 0.0; ++frame)
        left = LabCountdown::advance(mirror, 1, 100.0, 1.0 / 60.0, false, kNow);
    // Exactly 0 after float steps that may overshoot: the returned time does not go below zero.
    EXPECT_EQ(left, 0.0);
    EXPECT_NEAR(shown(mirror, 1, 1), 100.0, 0.01);
}

TEST_F(LabCountdownTest, OnlyFinalStagesMeanReadyAtOnce)
{
    ValueMap last = creature(0.0, kNow);
    last["last"] = Value(1);
    save(3, {last});
    ValueMap mirror = LabCountdown::fillMirror(*settings(), kNow);
    EXPECT_EQ(LabCountdown::count(mirror, 3), 1);
    // Only final stages are saved, so nothing is mirrored to count down; advance returns 0 at once
    // while count still reports the saved 1.
    EXPECT_EQ(LabCountdown::advance(mirror, 3, 100.0, 0.016, false, kNow), 0.0);
}

TEST_F(LabCountdownTest, CreaturesPastTheirDeathTimeNeitherCountDownNorLive)
{
    struct Case
    {
        double shown;
        int death; // 0: the default death time
        bool dead;
    };
    // The default limit is 720 shown seconds (719 lives, 720 dies); a death_time of 50 moves it to
    // 50, and -1 never dies, even at 86400.
    const Case table[] = {{719.0, 0, false}, {720.0, 0, true}, {86400.0, 0, true},
                          {49.0, 50, false}, {50.0, 50, true}, {86400.0, -1, false}};
    for (const Case& row : table)
    {
        ValueMap state = creature(row.shown, kNow);
        if (row.death != 0)
            state["death_time"] = Value(row.death);
        EXPECT_EQ(LabCountdown::isDead(state), row.dead) << row.shown << " " << row.death;
    }
    // Aquarium 0: one dead, one living with 30 s to grow; aquarium 1: only a dead one.
    save(0, {creature(5000.0, kNow), creature(70.0, kNow)});
    // Saved a day ago, the time away pushes its display past the death time, so after advance the
    // tank has no living creature.
    save(1, {creature(10.0, kNow - 86400)});
    ValueMap mirror = LabCountdown::fillMirror(*settings(), kNow);
    // The dead creature at 5000 is ignored, so the living one's 100 - 70 = 30 s gives the
    // countdown.
    EXPECT_DOUBLE_EQ(LabCountdown::advance(mirror, 0, 100.0, 0.0, false, kNow), 30.0);
    EXPECT_EQ(LabCountdown::living(mirror, 0), 1);
    LabCountdown::advance(mirror, 1, 100.0, 0.0, false, kNow);
    EXPECT_EQ(LabCountdown::living(mirror, 1), 0);
    // A final stage (not mirrored) keeps a tank alive.
    ValueMap last = creature(0.0, kNow);
    last["last"] = Value(1);
    save(2, {creature(10.0, kNow - 86400), last});
    mirror = LabCountdown::fillMirror(*settings(), kNow);
    // living also counts the unmirrored final stage, so this tank holds one though its other
    // creature is dead.
    EXPECT_EQ(LabCountdown::living(mirror, 2), 1);
}

TEST_F(LabCountdownTest, TimeAwayIsAddedOnlyWhenBackFromTheBackground)
{
    save(0, {creature(10.0, kNow)});
    ValueMap mirror = LabCountdown::fillMirror(*settings(), kNow);
    // Still on screen 300 s later: only the frame time counts.
    EXPECT_DOUBLE_EQ(LabCountdown::advance(mirror, 0, 1000.0, 0.5, false, kNow + 300), 1000.0 - 10.5);
    // Back from the background: the 300 s away are added once.
    EXPECT_DOUBLE_EQ(LabCountdown::advance(mirror, 0, 1000.0, 0.5, true, kNow + 300), 1000.0 - 311.0);
}

TEST_F(LabCountdownTest, DecimalCommaLocaleStillWritesAndReadsADecimalPoint)
{
    // Switches the locale to one with a decimal comma for this test's scope.
    test::DecimalCommaLocale locale;
    if (!locale.isActive())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    save(0, {creature(100.5, kNow - 500)});
    ValueMap mirror = LabCountdown::fillMirror(*settings(), kNow);
    EXPECT_DOUBLE_EQ(shown(mirror, 0, 0), 600.5);
    // 600.5 plus 0.25 is 600.75; growth time 700 leaves 99.25, and the stored text below still
    // uses a point.
    EXPECT_DOUBLE_EQ(LabCountdown::advance(mirror, 0, 700.0, 0.25, false, kNow), 99.25);
    const std::string text = mirror.at(LabCountdown::mirrorKey(0, 0)).asValueMap().at("disp_time").asString();
    EXPECT_EQ(text, "600.750000");
}
