/*
 * Tests Trevanid creatures built on a transparent layer over the aquarium fixture. It checks how
 * each init path fills the info and carried maps from the growth table or from saved data, where a
 * creature places itself, how it looks for a free spot after jumping in, and which children its
 * sprite gains. grow and jumpIn hold each new creature in a RefPtr only while init runs;
 * afterwards the creature lives on the reference init leaves. script queues the random draws a
 * creature will make, so positions can be worked out exactly, and pendingDraws shows how many a
 * call left unused.
 */
#include "game/screens/aquarium/Trevanid.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include "game/screens/AquariumFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace
{

class TrevanidTest : public test::AquariumFixture
{
protected:
    void SetUp() override
    {
        AquariumFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A fully transparent layer gives the creatures a parent on the scene without drawing
        // anything of its own.
        layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
        scene->addChild(layer);
    }

    /// A growing creature on `layer`, its creator's reference handed over.
    Trevanid* grow(int id, int kona = 1, const ValueMap& carried = {}, const ValueMap& info = {},
                   Vec2 position = Vec2::ZERO)
    {
        // adopt takes over the reference new gave. Once creature goes out of scope, only the
        // reference init took remains, and the first test checks that count is exactly 1.
        const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
        creature->initTrevanid(layer, id, kona, carried, info, position);
        return creature.get();
    }
    Trevanid* jumpIn(int id, Vec2 start)
    {
        // Starts the creature from start through the jump-in init, whose landing spot
        // FreeSpotSearch checks.
        const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
        creature->initTrevanidLast(layer, id, start);
        return creature.get();
    }

    engine::LayerColor* layer = nullptr;
};

} // namespace

TEST_F(TrevanidTest, LivesExactlyAsLongAsItsSprite)
{
    Trevanid* creature = grow(101);
    EXPECT_EQ(creature->getReferenceCount(), 1u);
    // fromNode leads from the sprite back to its creature, and the sprite hangs on the layer
    // passed to init.
    EXPECT_EQ(Trevanid::fromNode(creature->getSprite()), creature);
    EXPECT_EQ(creature->getSprite()->getParent(), layer);
}

TEST_F(TrevanidTest, RowKeysAndDefaults)
{
    struct Case
    {
        int id;
        int nextId;
        bool pulses;
        bool finalLabel;
        bool intNextIdWritten;
    };
    // Every row gets the same string times and the kona argument as a string. Here pulses means
    // one Sprite child and finalLabel means the red Label.
    const Case cases[] = {
        {101, 102, false, false, false}, // egg: next stage from its row
        {104, -1, true, false, true},    // final without next id: int -1 written, pulses
        {106, 104, true, false, false},  // final with a next stage keeps it and still pulses
        {105, -1, false, true, false},   // end of a line without "last": the red label
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Trevanid* creature = grow(c.id, 7);
        const ValueMap info = creature->getMapInfo();
        EXPECT_EQ(creature->getNextID(), c.nextId);
        EXPECT_EQ(info.at("growth_time").getType(), Value::Type::STRING);
        EXPECT_EQ(info.at("growth_time").asString(), "-1");
        EXPECT_EQ(info.at("disp_time").asString(), "0");
        EXPECT_EQ(info.at("houchi_time").asString(), "3000000000");
        EXPECT_EQ(info.at("kona").asString(), "7");
        EXPECT_EQ(creature->getKona(), 7);
        // Only row 104 is checked for next_id written as the integer -1.
        if (c.intNextIdWritten)
        {
            EXPECT_EQ(info.at("next_id").getType(), Value::Type::INTEGER);
            EXPECT_EQ(info.at("next_id").asInt(), -1);
        }
        bool label = false;
        int sprites = 0;
        // Children are sorted by type: a Label is the final mark, and any other Sprite is the
        // pulse.
        for (engine::Node* child : creature->getSprite()->getChildren())
        {
            if (auto* text = dynamic_cast<engine::Label*>(child))
            {
                label = true;
                EXPECT_EQ(text->getString(), "最终进化");
                EXPECT_EQ(text->getColor(), engine::Color3B(255, 0, 0));
                // The mark stands at x 24 and 1.1 * 64 = 70.4 points up.
                EXPECT_EQ(text->getPosition(), Vec2(24.0f, 1.1f * 64.0f));
            }
            else if (dynamic_cast<engine::Sprite*>(child))
            {
                ++sprites;
            }
        }
        EXPECT_EQ(label, c.finalLabel);
        EXPECT_EQ(sprites, c.pulses ? 1 : 0);
    }
}

TEST_F(TrevanidTest, RebuiltFromSavedMapsKeepsTheirTimesAndSkipsTheTable)
{
    // No growth table: a rebuild must not read it.
    std::remove(dir.file("TrevanidInfo.plist").c_str());
    // Purging the cache keeps an earlier read of the table from answering, so an empty problem log
    // means the rebuild did without it.
    files()->purgeCachedEntries();
    test::LogCapture log;
    const ValueMap saved{{"id", Value(102)},           {"kona", Value("3")},
                         {"disp_time", Value("12.5")}, {"houchi_time", Value("1999999000")},
                         {"next_id", Value(103)},      {"growth_time", Value("-1")}};
    const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    creature->initFromSaveData(layer, saved, ValueMap{});
    // The saved map comes back unchanged, times included, and kona and next id are read from it:
    // "3" gives 3, and 103 stays 103.
    EXPECT_EQ(creature->getMapInfo(), saved);
    EXPECT_EQ(creature->getKona(), 3);
    EXPECT_EQ(creature->getNextID(), 103);
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(TrevanidTest, GivenKonaWinsOverTheArgument)
{
    // The getter and the map both take "4", so the argument 9 is ignored whenever info carries
    // kona.
    Trevanid* creature = grow(102, 9, {}, ValueMap{{"id", Value(102)}, {"kona", Value("4")}});
    EXPECT_EQ(creature->getKona(), 4);
    EXPECT_EQ(creature->getMapInfo().at("kona").asString(), "4");
}

TEST_F(TrevanidTest, EggRowStampsTheCarriedMapOnEveryBuild)
{
    const ValueMap carried{{"houchi_time", Value("5")}, {"disp_time", Value("99")}, {"other", Value("x")}};
    // The egg row overwrites houchi_time and disp_time in the carried map and keeps every other
    // key, such as other.
    Trevanid* egg = grow(101, 1, carried);
    EXPECT_EQ(egg->getMapKeizokuInfo().at("houchi_time").asString(), "3000000000");
    EXPECT_EQ(egg->getMapKeizokuInfo().at("disp_time").asString(), "0");
    EXPECT_EQ(egg->getMapKeizokuInfo().at("other").asString(), "x");

    // Moving now by 100 moves the stamped houchi_time by the same 100, so the egg stamps against
    // the current time on each rebuild, not only on its first.
    now += 100;
    const auto rebuilt = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    rebuilt->initFromSaveData(layer, egg->getMapInfo(), carried);
    EXPECT_EQ(rebuilt->getMapKeizokuInfo().at("houchi_time").asString(), "3000000100");

    // A later stage carries the map unchanged.
    Trevanid* young = grow(102, 1, carried);
    EXPECT_EQ(young->getMapKeizokuInfo(), carried);
}

TEST_F(TrevanidTest, PositionZeroMeansPlaceYourself)
{
    GameSettings* settings = GameSettings::getInstance();
    struct Case
    {
        Vec2 given;
        int tutorialStep;
        bool random;
        Vec2 expected;
    };
    // Only an exact zero asks for placement: y 0.001 or x 100 are kept as given. Tutorial step 1
    // centres the creature instead, while steps -1 and 0 place it at random.
    const Case cases[] = {
        {Vec2::ZERO, -1, true, Vec2::ZERO},
        {Vec2(0.0f, 0.001f), -1, false, Vec2(0.0f, 0.001f)},
        {Vec2(100.0f, 0.0f), -1, false, Vec2(100.0f, 0.0f)},
        {Vec2::ZERO, 1, false, Vec2(kW / 2, kH / 2)},
        {Vec2::ZERO, 0, true, Vec2::ZERO},
    };
    for (const Case& c : cases)
    {
        settings->setTutorialStep(c.tutorialStep);
        // The first two draws place the creature (when random), the third is the bobbing delay.
        script({fraction(0.5), fraction(0.5), 0});
        Trevanid* creature = grow(101, 1, {}, {}, c.given);
        const Vec2 at = creature->getSprite()->getPosition();
        const Vec2 expected =
            c.random ? Vec2(48.0f + 0.5f * (0.8f * kW - 48.0f), 264.0f + 0.5f * (kH - 164.0f - 264.0f)) : c.expected;
        EXPECT_NEAR(at.x, expected.x, 0.01f);
        EXPECT_NEAR(at.y, expected.y, 0.01f);
        // Cases that do not place at random leave draws queued; drawing them off here lets the
        // next case start with an empty queue.
        while (pendingDraws() > 0)
            GSUtil::getInstance()->randomInt(0, 1);
    }
}

TEST_F(TrevanidTest, PlacementsStayInsideTheirBoxesOverTenThousandDraws)
{
    for (bool pad : {false, true})
    {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        // The pad answer picks the bottom margin m: 150 on a tablet, 200 on a phone.
        GSUtilIOS::setPadQuery([pad] { return pad; });
        const float m = pad ? 150.0f : 200.0f;
        // A fixed seed makes the ten thousand draws the same on every run.
        GSUtil::getInstance()->seedRandom(7);
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int i = 0; i < 10000; ++i)
        {
            const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
            // A null layer keeps each creature off stage.
            creature->initTrevanid(nullptr, 101, 1, {}, ValueMap{{"id", Value(101)}, {"next_id", Value(102)}},
                                   Vec2::ZERO);
            const Vec2 at = creature->getSprite()->getPosition();
            creature->getSprite()->stopAllActions(); // off stage: the action manager would keep it
            lowX = std::min(lowX, at.x), highX = std::max(highX, at.x);
            lowY = std::min(lowY, at.y), highY = std::max(highY, at.y);
        }
        // The egg's box is x 48 to 0.8 kW and y 64 + m to kH - 164; on a phone y starts at 264,
        // the value the previous test uses.
        EXPECT_GE(lowX, 48.0f);
        EXPECT_LE(highX, 0.8f * kW);
        EXPECT_GE(lowY, 64.0f + m);
        EXPECT_LE(highY, kH - 100.0f - 64.0f);
        // The draws spread over the box.
        EXPECT_LT(lowX, 50.0f);
        EXPECT_GT(highX, 0.8f * kW - 2.0f);
        EXPECT_LT(lowY, 64.0f + m + 2.0f);
        EXPECT_GT(highY, kH - 166.0f);

        // The big creature is 160 points drawn at 0.4, so s = 64. Its box runs x from s / 2 = 32
        // and y from s + m to kH - 50 - s.
        const float s = 0.4f * 160.0f;
        lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int i = 0; i < 10000; ++i)
        {
            const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
            creature->initTrevanidBig(nullptr, 1);
            const Vec2 at = creature->getSprite()->getPosition();
            creature->getSprite()->stopAllActions(); // off stage: the action manager would keep it
            lowX = std::min(lowX, at.x), highX = std::max(highX, at.x);
            lowY = std::min(lowY, at.y), highY = std::max(highY, at.y);
            // Emptying the current autorelease pool on each draw releases whatever that creature
            // left in it before the next one.
            engine::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        EXPECT_GE(lowX, 0.5f * s);
        EXPECT_LE(highX, 0.8f * kW);
        EXPECT_GE(lowY, s + m);
        EXPECT_LE(highY, kH - 50.0f - s);
        EXPECT_LT(lowY, s + m + 2.0f);
        EXPECT_GT(highY, kH - 50.0f - s - 2.0f);
    }
}

TEST_F(TrevanidTest, FreeSpotSearch)
{
    // Catchable candidates: x = 32 + f * (256 - 32), y = 264 + f * (454 - 264).
    const auto spot = [](double f) { return Vec2(32.0f + f * 224.0f, 264.0f + f * 190.0f); };
    // Empty layer: the first candidate.
    script({fraction(0.25), fraction(0.25), drawFor(150, 100, 200)});
    // With f = 0.25 the spot is (32 + 56, 264 + 47.5) = (88, 311.5), and on an empty layer the
    // first candidate is taken.
    Trevanid* first = jumpIn(0, Vec2(10, 10));
    // 0.6 s covers the jump, after which the creature is catchable.
    runSeconds(0.6f);
    EXPECT_TRUE(first->getBigFlg());
    const Vec2 firstSpot = first->getSprite()->getPosition();
    EXPECT_NEAR(firstSpot.y, spot(0.25).y, 6.0f); // bobbing moves it a little

    // A candidate inside the first child's half box is replaced; the next one is outside it.
    first->getSprite()->stopAllActions();
    // Pinning the first creature on its spot gives the second search an exact spot to avoid.
    first->getSprite()->setPosition(spot(0.25));
    script({fraction(0.25), fraction(0.25), fraction(0.75), fraction(0.75), drawFor(150, 100, 200)});
    // The second search draws spot(0.25) again, inside the first creature's half box, so the next
    // pair is used: f = 0.75 at (200, 406.5).
    Trevanid* second = jumpIn(1, Vec2(10, 10));
    EXPECT_FALSE(second->getBigFlg()); // not catchable in the air
    runSeconds(0.51f);
    EXPECT_TRUE(second->getBigFlg());
    EXPECT_NEAR(second->getSprite()->getPosition().x, spot(0.75).x, 1.0f);

    // Every candidate on the same spot: the search still ends.
    second->getSprite()->stopAllActions();
    second->getSprite()->setPosition(spot(0.25));
    for (int i = 0; i < 200; ++i)
        script({fraction(0.25)});
    // All 200 queued draws fall on the occupied spot. The search gives up after kMaxSpotDraws
    // candidates of two draws each and takes one draw more, leaving the rest queued.
    jumpIn(2, Vec2(10, 10));
    EXPECT_EQ(pendingDraws(), 200u - 2u * Trevanid::kMaxSpotDraws - 1u);
}

TEST_F(TrevanidTest, PulseStopsOnceDone)
{
    // Row 104 pulses: after 2 s its sprite still has its one pulse child, and setDoneFlg removes
    // it within a second.
    Trevanid* creature = grow(104);
    runSeconds(2.0f);
    EXPECT_EQ(creature->getSprite()->getChildrenCount(), 1u);
    creature->setDoneFlg(true);
    runSeconds(1.0f);
    EXPECT_EQ(creature->getSprite()->getChildrenCount(), 0u);
}

TEST_F(TrevanidTest, BigCreatureIsCatchableAtOnce)
{
    const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    // The big init uses no row, so its map stays empty and it is catchable without a jump.
    creature->initTrevanidBig(layer, 3);
    EXPECT_TRUE(creature->getBigFlg());
    EXPECT_FLOAT_EQ(creature->getSprite()->getScale(), 0.4f);
    EXPECT_EQ(creature->getSprite()->getContentSize(), engine::Size(160, 160));
    EXPECT_TRUE(creature->getMapInfo().empty());
}

TEST_F(TrevanidTest, MissingImageGivesAnEmptySpriteAndKeepsTheMaps)
{
    test::LogCapture log;
    // No image exists for id 999: a 48 x 48 sprite is made without one, and the saved houchi_time
    // "5" is kept.
    const ValueMap saved{{"id", Value(999)}, {"kona", Value("1")}, {"houchi_time", Value("5")}};
    const auto creature = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    creature->initFromSaveData(layer, saved, {});
    EXPECT_EQ(creature->getSprite()->getContentSize(), engine::Size(48, 48));
    EXPECT_EQ(creature->getMapInfo().at("houchi_time").asString(), "5");
    EXPECT_TRUE(log.contains("c_999.png", engine::LogLevel::Warning));

    const auto big = engine::RefPtr<Trevanid>::adopt(new Trevanid());
    // The big path warns with its own file name, big/cb_177.png for 77.
    big->initTrevanidBig(layer, 77);
    EXPECT_EQ(big->getSprite()->getContentSize(), engine::Size(48, 48));
    EXPECT_TRUE(log.contains("big/cb_177.png", engine::LogLevel::Warning));
    // A short run lets both image-less sprites take part in a few frames.
    runSeconds(0.1f);
}
