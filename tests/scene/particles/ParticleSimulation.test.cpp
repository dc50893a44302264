/*
 * Tests ParticleSystem's simulation through ProbeSystem, which records the positions it writes and
 * counts postStep calls. Systems made by still() are mostly stepped directly with update(dt); the
 * last tests step whole frames through a running scene. Spread values come from std::rand, so
 * spreads() computes the values for a seed and then reseeds, letting a test predict each field of
 * a new particle from its place in the draw order. The tests cover emission timing and pool
 * limits, duration, compacting of dead particles, auto-removal, position types, y flip,
 * accelerations, size clamping and scene-driven stepping.
 */
#include "engine/scene/particles/ParticleSystem.h"

#include "../RenderFixture.h"
#include "ParticleTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using engine::Particle;
using engine::ParticleSystem;
using engine::RefPtr;
using engine::Vec2;
using test::ProbeSystem;

namespace
{

constexpr float kFrame = 1.0f / 60.0f;

/// The next `count` spreads the system will draw after `srand(seed)`.
std::vector<float> spreads(unsigned seed, int count)
{
    // Reseeding at the end means the system's next draws start again from r[0].
    std::srand(seed);
    std::vector<float> r;
    for (int i = 0; i < count; ++i)
        r.push_back(2.0f * (static_cast<float>(std::rand()) * 4.656613e-10f) - 1.0f);
    std::srand(seed);
    return r;
}

class ParticleSimulationTest : public test::RenderFixture
{
protected:
    /// A still emitter: particles live `life` seconds at the origin.
    static RefPtr<ProbeSystem> still(int capacity, float rate, float life = 10.0f)
    {
        // Duration -1 keeps the emitter going with no end, as the 300-frame run shows, and end
        // size -1 takes no end-size draw.
        auto s = ProbeSystem::make(capacity);
        s->setLife(life);
        s->setEmissionRate(rate);
        s->setDuration(-1.0f);
        s->setStartSize(4.0f);
        s->setEndSize(-1.0f);
        return s;
    }
};

TEST_F(ParticleSimulationTest, EmissionNeedsMoreThanOnePeriod)
{
    // Rate 60 with 1/60 s frames puts one emission period in each frame.
    auto s = still(100, 60.0f);
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i)
    {
        s->update(kFrame);
        counts.push_back(s->getParticleCount());
    }
    // The first frame emits nothing; after that there is about one particle per frame, within one
    // either way.
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 1);
    for (size_t i = 2; i < counts.size(); ++i)
        EXPECT_NEAR(counts[i], static_cast<int>(i), 1) << i;

    // A long frame emits many at once, never beyond the pool.
    auto burst = still(5, 60.0f);
    // One second at rate 60 asks for 60 particles, but count and index both stop at the pool's 5.
    burst->update(1.0f);
    EXPECT_EQ(burst->getParticleCount(), 5);
    EXPECT_EQ(burst->getParticleIndex(), 5);
}

TEST_F(ParticleSimulationTest, DurationEndsEmission)
{
    auto forever = still(1000, 10.0f);
    for (int i = 0; i < 300; ++i)
        forever->update(kFrame);
    EXPECT_TRUE(forever->isActive());

    auto once = still(1000, 120.0f);
    once->setDuration(0.0f);
    // An update of 0 time still leaves the system active.
    once->update(0.0f);
    EXPECT_TRUE(once->isActive());
    once->update(0.05f); // emits this frame's particles, then stops
    EXPECT_FALSE(once->isActive());
    const int emitted = once->getParticleCount();
    EXPECT_GT(emitted, 0);
    once->update(0.05f);
    EXPECT_EQ(once->getParticleCount(), emitted);
    // Once emission stops, elapsed reads 0 again.
    EXPECT_FLOAT_EQ(once->getElapsed(), 0.0f);
}

TEST_F(ParticleSimulationTest, RateZeroNeitherEmitsNorStops)
{
    // With rate 0, elapsed never advances, so the 0.1 s duration never runs out and the system
    // stays active.
    auto s = still(10, 0.0f);
    s->setDuration(0.1f);
    for (int i = 0; i < 30; ++i)
        s->update(kFrame);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(s->getElapsed(), 0.0f);
    EXPECT_TRUE(s->isActive());
}

TEST_F(ParticleSimulationTest, DeathsAreFilledFromTheEnd)
{
    auto s = still(4, 0.0f);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(s->addParticle());
    EXPECT_FALSE(s->addParticle());
    // Rotation tags each record with its starting slot, and a zero deltaRotation keeps the tag
    // fixed through the update.
    const float lives[] = {0.5f, 2.0f, 0.5f, 3.0f};
    for (int i = 0; i < 4; ++i)
    {
        s->getParticles()[i].timeToLive = lives[i];
        s->getParticles()[i].rotation = static_cast<float>(i); // marks the record
        s->getParticles()[i].deltaRotation = 0.0f;
    }
    // After 1 s the two particles with 0.5 s lives die, and 2.0 and 3.0 become 1.0 and 2.0.
    s->update(1.0f);
    ASSERT_EQ(s->getParticleCount(), 2);
    EXPECT_EQ(s->getParticleIndex(), 2);
    // Slot 0 took the last record; slot 2's death then left slot 1 in place.
    EXPECT_FLOAT_EQ(s->getParticles()[0].rotation, 3.0f);
    // Slot 0 now holds the record tagged 3, whose life has gone from 3 to 2. Slot 1 keeps its
    // record, tagged 1.
    EXPECT_FLOAT_EQ(s->getParticles()[0].timeToLive, 2.0f);
    EXPECT_FLOAT_EQ(s->getParticles()[1].rotation, 1.0f);
    // Only the two survivors have positions written.
    EXPECT_EQ(s->written.size(), 2u);
}

TEST_F(ParticleSimulationTest, AutoRemoveLeavesTheParentAtTheLastDeath)
{
    engine::Scene* scene = runScene();
    frame();
    // A pool of 3, rate 1000, life 0.1 s and duration 0 gives one burst followed by no more
    // emission.
    auto owned = still(3, 1000.0f, 0.1f);
    owned->setDuration(0.0f);
    owned->setAutoRemoveOnFinish(true);
    const ssize_t before = scene->getChildrenCount(); // the default camera
    scene->addChild(owned.get());
    owned.reset(); // only the scene keeps it now
    bool removed = false;
    for (int i = 0; i < 30 && !removed; ++i)
    {
        frame();
        // The system is gone once the child count falls back to what it was before it was added.
        removed = scene->getChildrenCount() == before;
    }
    EXPECT_TRUE(removed);
}

TEST_F(ParticleSimulationTest, PostStepSkipsTheRemovingUpdate)
{
    RefPtr<engine::Node> parent(engine::Node::create());
    auto s = still(1, 1000.0f, 0.1f);
    s->setAutoRemoveOnFinish(true);
    // Stopped, the system emits nothing, so the one particle added by hand is the whole
    // population.
    s->stopSystem();
    ASSERT_TRUE(s->addParticle());
    parent->addChild(s.get());
    // At 0.05 s the particle is alive and postStep runs once.
    s->update(0.05f);
    EXPECT_EQ(s->postSteps, 1);
    // At 0.15 s the particle dies and the system removes itself from its parent without a second
    // postStep.
    s->update(0.1f);
    EXPECT_EQ(s->postSteps, 1);
    EXPECT_EQ(s->getParent(), nullptr);
}

TEST_F(ParticleSimulationTest, StopLetsParticlesRunOutAndResetKillsThem)
{
    // Life 1 s. At 0.055 s some particles exist; at 0.555 s they are all still alive, and at 1.155
    // s all are dead.
    auto s = still(10, 100.0f, 1.0f);
    s->update(0.055f);
    const int live = s->getParticleCount();
    ASSERT_GT(live, 0);
    s->stopSystem();
    EXPECT_FALSE(s->isActive());
    s->update(0.5f);
    EXPECT_EQ(s->getParticleCount(), live);
    s->update(0.6f);
    EXPECT_EQ(s->getParticleCount(), 0);

    s->resetSystem();
    EXPECT_TRUE(s->isActive());
    s->update(0.055f);
    const int again = s->getParticleCount();
    ASSERT_GT(again, 0);
    // Right after resetSystem the index still counts the old particles; the next update removes
    // them.
    s->resetSystem();
    EXPECT_EQ(s->getParticleIndex(), again);
    s->update(0.0f); // every live particle dies, none is emitted without time
    EXPECT_EQ(s->getParticleCount(), 0);
}

TEST_F(ParticleSimulationTest, PositionTypesDecideWhatCarriesParticles)
{
    struct Case
    {
        ParticleSystem::PositionType type;
        Vec2 emitterMove, parentMove, expected;
    };
    using T = ParticleSystem::PositionType;
    // FREE particles stay where they are in the world, so any move of emitter or parent shows as
    // the opposite offset. RELATIVE particles follow the parent but not the emitter. GROUPED
    // particles follow both, so they always read 0.
    const Case cases[] = {
        {T::FREE, {10, 0}, {0, 0}, {-10, 0}},     {T::FREE, {0, 0}, {0, 5}, {0, -5}},
        {T::RELATIVE, {10, 0}, {0, 0}, {-10, 0}}, {T::RELATIVE, {0, 0}, {0, 5}, {0, 0}},
        {T::GROUPED, {10, 0}, {0, 0}, {0, 0}},    {T::GROUPED, {0, 0}, {0, 5}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        RefPtr<engine::Node> parent(engine::Node::create());
        parent->setPosition(20, 20);
        auto s = still(1, 0.0f);
        s->setPosition(5, 5);
        s->setPositionType(c.type);
        parent->addChild(s.get());
        ASSERT_TRUE(s->addParticle());
        // The moves come after the particle is born, so the update sees them as a change since
        // emission.
        s->setPosition(s->getPosition() + c.emitterMove);
        parent->setPosition(parent->getPosition() + c.parentMove);
        s->update(kFrame);
        ASSERT_EQ(s->written.size(), 1u);
        EXPECT_NEAR(s->written[0].x, c.expected.x, 1e-4) << static_cast<int>(c.type);
        EXPECT_NEAR(s->written[0].y, c.expected.y, 1e-4) << static_cast<int>(c.type);
    }
}

TEST_F(ParticleSimulationTest, YFlipMirrorsTheMotion)
{
    struct Case
    {
        int flip;
        Vec2 gravityStep, radiusStep;
    };
    // Gravity: 45 degrees at speed 10 for one second; radius: angle 90, radius 10.
    const float d = 10.0f * std::cos(45.0f * 0.017453292f);
    // Gravity mode moves d = 10 cos 45 degrees in both x and y in 1 s. Radius mode at angle 90 and
    // radius 10 gives (0, -10) with flip 1. The expected values show -1 negating both components
    // and 0 giving zero.
    const Case cases[] = {{1, {d, d}, {0, -10}}, {-1, {-d, -d}, {0, 10}}, {0, {0, 0}, {0, 0}}};
    for (const Case& c : cases)
    {
        auto g = still(1, 0.0f);
        g->setAngle(45.0f);
        g->setSpeed(10.0f);
        g->setYCoordFlipped(c.flip);
        ASSERT_TRUE(g->addParticle());
        g->update(1.0f);
        EXPECT_NEAR(g->getParticles()[0].pos.x, c.gravityStep.x, 1e-3) << c.flip;
        EXPECT_NEAR(g->getParticles()[0].pos.y, c.gravityStep.y, 1e-3) << c.flip;

        auto r = still(1, 0.0f);
        r->setEmitterMode(ParticleSystem::Mode::RADIUS);
        r->setAngle(90.0f);
        r->setStartRadius(10.0f);
        r->setEndRadius(-1.0f);
        r->setYCoordFlipped(c.flip);
        ASSERT_TRUE(r->addParticle());
        r->update(0.5f);
        EXPECT_NEAR(r->getParticles()[0].pos.x, c.radiusStep.x, 1e-3) << c.flip;
        EXPECT_NEAR(r->getParticles()[0].pos.y, c.radiusStep.y, 1e-3) << c.flip;
    }
}

TEST_F(ParticleSimulationTest, OriginGetsNoRadialOrTangentialPush)
{
    // The particle sits exactly at the origin, where radial and tangential directions give no
    // push, so only gravity acts.
    auto s = still(1, 0.0f);
    s->setRadialAccel(100.0f);
    s->setTangentialAccel(100.0f);
    s->setGravity(Vec2(0, -10));
    ASSERT_TRUE(s->addParticle());
    // One second of gravity (0, -10) leaves dir at (0, -10).
    s->update(1.0f);
    EXPECT_FLOAT_EQ(s->getParticles()[0].dir.x, 0.0f);
    EXPECT_FLOAT_EQ(s->getParticles()[0].dir.y, -10.0f);
}

TEST_F(ParticleSimulationTest, SpreadsDrawInAFixedOrder)
{
    // Gravity: life, x, y, 4 start colours, 4 end colours, start size, end size, spins, angle, speed, radial,
    // tangential.
    auto g = still(1, 0.0f);
    // Each value with a spread of 1 is its base plus one draw. For example life is 2 + r[0], and
    // start size is 10 + r[11] after the eight colour draws r[3] to r[10].
    g->setLife(2.0f);
    g->setLifeVar(1.0f);
    g->setPosVar(Vec2(1.0f, 2.0f));
    g->setStartSize(10.0f);
    g->setStartSizeVar(1.0f);
    g->setEndSize(20.0f);
    g->setEndSizeVar(1.0f);
    g->setStartSpin(30.0f);
    g->setStartSpinVar(1.0f);
    g->setAngleVar(90.0f);
    g->setSpeed(5.0f);
    g->setSpeedVar(1.0f);
    g->setTangentialAccelVar(1.0f);
    std::vector<float> r = spreads(7, 20);
    ASSERT_TRUE(g->addParticle());
    const Particle& p = g->getParticles()[0];
    EXPECT_FLOAT_EQ(p.timeToLive, 2.0f + r[0]);
    EXPECT_FLOAT_EQ(p.pos.x, r[1]);
    EXPECT_FLOAT_EQ(p.pos.y, 2.0f * r[2]);
    EXPECT_FLOAT_EQ(p.size, 10.0f + r[11]);
    EXPECT_FLOAT_EQ(p.rotation, 30.0f + r[13]);
    const float a = 90.0f * r[15] * 0.017453292f;
    EXPECT_FLOAT_EQ(p.dir.x, std::cos(a) * (5.0f + r[16]));
    EXPECT_FLOAT_EQ(p.tangentialAccel, r[18]);

    // Radius: no end-size draw when it is -1, an end-radius draw always.
    auto rad = still(1, 0.0f);
    // In radius mode an end size of -1 skips its draw, which shifts every later index down by one
    // from gravity mode: spin moves to r[12] and start radius to r[15].
    rad->setEmitterMode(ParticleSystem::Mode::RADIUS);
    rad->setStartSpinVar(1.0f);
    rad->setEndRadius(-1.0f);
    rad->setStartRadiusVar(1.0f);
    rad->setRotatePerSecondVar(1.0f);
    r = spreads(11, 20);
    ASSERT_TRUE(rad->addParticle());
    const Particle& q = rad->getParticles()[0];
    EXPECT_FLOAT_EQ(q.rotation, r[12]);
    EXPECT_FLOAT_EQ(q.radius, r[15]);
    // An end radius of -1 leaves deltaRadius at 0 even though its draw still takes place.
    EXPECT_FLOAT_EQ(q.deltaRadius, 0.0f);
    EXPECT_FLOAT_EQ(q.angularSpeed, r[17] * 0.017453292f);

    // The same seed gives the same particle.
    r = spreads(7, 1);
    auto again = still(1, 0.0f);
    again->setLifeVar(1.0f);
    again->setPosVar(Vec2(1.0f, 2.0f));
    ASSERT_TRUE(again->addParticle());
    // Reseeding with 7 makes initParticle repeat the draws of the particle just added, so both y
    // positions match.
    std::srand(7);
    Particle copy;
    again->initParticle(&copy);
    EXPECT_FLOAT_EQ(copy.pos.y, again->getParticles()[0].pos.y);
}

TEST_F(ParticleSimulationTest, ParticlesAdvanceOnlyInARunningScene)
{
    auto s = still(10, 30.0f);
    engine::Scene* scene = runScene();
    frame();
    frame();
    // A system outside a running scene does not advance on frames.
    EXPECT_EQ(s->getParticleCount(), 0);
    scene->addChild(s.get());
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_GT(s->getParticleCount(), 0);
    // Once it is taken out of the scene, further frames leave its particle count unchanged.
    scene->removeChild(s.get());
    const int count = s->getParticleCount();
    frame();
    EXPECT_EQ(s->getParticleCount(), count);
}

TEST_F(ParticleSimulationTest, RaisingTheTotalAboveThePoolNeverOverruns)
{
    auto s = still(4, 1000.0f);
    // The call is qualified to the ParticleSystem version. Even with the total raised to 100, the
    // pool of 4 caps the count.
    s->ParticleSystem::setTotalParticles(100);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 4);
}

TEST_F(ParticleSimulationTest, SizeNeverGoesNegative)
{
    auto s = still(1, 0.0f, 1.0f);
    s->setEndSize(0.0f);
    ASSERT_TRUE(s->addParticle());
    // deltaSize -100 over 0.5 s would give 4 - 50, below 0, so the size is clamped to 0.
    s->getParticles()[0].deltaSize = -100.0f;
    s->update(0.5f);
    EXPECT_FLOAT_EQ(s->getParticles()[0].size, 0.0f);
}

} // namespace
