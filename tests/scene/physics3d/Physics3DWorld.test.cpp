/*
 * Drives a Physics3DWorld through the render fixture's frames and checks what a running scene
 * sees. The tests cover how far a falling sphere drops per fixed step, whether contacts reach a
 * collision callback, and whether debug drawing adds one drawn batch and needs a camera. They also
 * check that a rigid body's world transform round-trips, that a trigger collider lets a body pass
 * and reports once per frame while they overlap, and that colliders reject sizes that are not
 * positive. dropSphere builds the shared setup, and time advances only through frame.
 */
#include "engine/scene/physics3d/Physics3DWorld.h"

#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/physics3d/Physics3DCollider.h"
#include "engine/scene/physics3d/Physics3DComponent.h"
#include "engine/scene/physics3d/Physics3DObject.h"

#include "../RenderFixture.h"

#include <vector>

using engine::Physics3DCollider;
using engine::Physics3DComponent;
using engine::Physics3DRigidBody;
using engine::Physics3DWorld;
using engine::Vec3;

namespace
{

using Physics3DWorldTest = test::RenderFixture;

constexpr float kGravity = -10.0f;

/// A scene with a world and a falling sphere on a node at height 100.
engine::Node* dropSphere(engine::Scene* scene, Physics3DWorld** worldOut)
{
    // Gravity acts along y only, so the sphere keeps its x of 10, which the first test checks
    // after falling.
    Physics3DWorld* world = Physics3DWorld::create(Vec3(0.0f, kGravity, 0.0f));
    scene->setPhysics3DWorld(world);
    Physics3DRigidBody* body = Physics3DRigidBody::createSphere(1.0f, 1.0f);
    engine::Node* node = engine::Node::create();
    node->setPosition3D(Vec3(10.0f, 100.0f, 0.0f));
    scene->addChild(node);
    // The component ties the body to the node, so later frames move the node as the body falls;
    // the tests read positions from the node. The body is registered with the world separately on
    // the next line.
    node->addComponent(Physics3DComponent::create(body));
    world->addPhysics3DObject(body);
    *worldOut = world;
    return node;
}

TEST_F(Physics3DWorldTest, BodyFallsByTheIntegratorsAmountPerStep)
{
    engine::Scene* scene = runScene();
    Physics3DWorld* world = nullptr;
    engine::Node* node = dropSphere(scene, &world);

    // Semi-implicit Euler with fixed 1/60 s steps: the k-th step drops the body by k x g x dt^2.
    const float dt = Physics3DWorld::kFixedTimeStep;
    // A frame need not run a physics step, so only heights that changed are kept: the start height
    // plus ten steps makes 11, and 40 frames bound the wait.
    std::vector<float> heights = {node->getPosition3D().y};
    for (int i = 0; i < 40 && heights.size() < 11; ++i)
    {
        frame();
        const float y = node->getPosition3D().y;
        // Exact float comparison is intended: an unchanged height means no step ran in that frame.
        if (y != heights.back())
            heights.push_back(y);
    }
    ASSERT_EQ(heights.size(), 11u);
    for (size_t k = 1; k < heights.size(); ++k)
        EXPECT_NEAR(heights[k - 1] - heights[k], -kGravity * dt * dt * float(k), 1e-3f) << "step " << k;
    EXPECT_FLOAT_EQ(node->getPosition3D().x, 10.0f);
}

TEST_F(Physics3DWorldTest, ContactsReachTheCollisionCallback)
{
    engine::Scene* scene = runScene();
    Physics3DWorld* world = nullptr;
    engine::Node* node = dropSphere(scene, &world);
    // With radius 1 the sphere's bottom starts at 1.5, half a unit above the ground's top at y =
    // 1.
    node->setPosition3D(Vec3(0.0f, 2.5f, 0.0f));
    // Half extents of 1 along y put the box's top at y = 1, matching the expected resting height
    // of 2 below.
    Physics3DRigidBody* ground = Physics3DRigidBody::createBox(0.0f, Vec3(50.0f, 1.0f, 50.0f));
    world->addPhysics3DObject(ground);
    int contacts = 0;
    ground->setCollisionCallback(
        [&](const engine::Physics3DCollisionInfo& info)
        {
            EXPECT_TRUE(info.objA == ground || info.objB == ground);
            EXPECT_FALSE(info.collisionPointList.empty());
            ++contacts;
        });
    // The loop stops at the first frame with a contact, so the height checked next is the height
    // at touching, not after bouncing or settling.
    for (int i = 0; i < 60 && contacts == 0; ++i)
        frame();
    EXPECT_GT(contacts, 0);
    // The ground's top is at y = 1: contact comes when the sphere's centre is about its radius above it.
    EXPECT_NEAR(node->getPosition3D().y, 2.0f, 0.1f);
}

TEST_F(Physics3DWorldTest, DebugDrawSubmitsOnlyWhenEnabled)
{
    engine::Scene* scene = runScene();
    Physics3DWorld* world = nullptr;
    dropSphere(scene, &world);
    frame();
    // Baseline batch count with debug drawing off. The count is per frame, which is why it falls
    // back to this value once drawing is disabled again.
    const int64_t without = director->getRenderer()->getDrawnBatches();
    EXPECT_FALSE(world->isDebugDrawEnabled());

    world->setDebugDrawEnable(true);
    EXPECT_TRUE(world->isDebugDrawEnabled());
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), without + 1);

    world->setDebugDrawEnable(false);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), without);
}

// The debug drawing is rendered after the camera passes, seen by the debug
// camera, or by the default camera when that one rendered.
TEST_F(Physics3DWorldTest, DebugDrawingIsAPassOfItsOwnSeenByTheDebugCamera)
{
    engine::Scene* scene = runScene();
    Physics3DWorld* world = nullptr;
    dropSphere(scene, &world);
    world->setDebugDrawEnable(true);
    frame();
    // Exactly one batch here means the debug pass is the only thing drawn; the sphere's node adds
    // no batch of its own.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);

    // Hiding the default camera leaves no camera that rendered, so the debug pass has nothing to
    // be seen by.
    scene->getDefaultCamera()->setVisible(false);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0); // no camera to see it by

    engine::Camera* debugCamera = engine::Camera::create();
    // Once a debug camera is set on the scene, it sees the pass even though the default camera
    // stays hidden.
    scene->setPhysics3DDebugCamera(debugCamera);
    EXPECT_EQ(scene->getPhysics3DDebugCamera(), debugCamera);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

TEST_F(Physics3DWorldTest, ConversionsKeepTheAffineMap)
{
    engine::Mat4 rotation;
    engine::Mat4::createRotationZ(0.5f, &rotation);
    engine::Mat4 translation;
    engine::Mat4::createTranslation(3.0f, -2.0f, 7.0f, &translation);
    // A rotation of 0.5 rad about z, followed by a translation, so the round trip exercises both
    // the rotation block and the translation column; 1e-5 allows for float conversion.
    const engine::Mat4 m = translation * rotation;
    Physics3DRigidBody* body = Physics3DRigidBody::createBox(1.0f, Vec3(1, 1, 1));
    body->setWorldTransform(m);
    const engine::Mat4 back = body->getWorldTransform();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back.m[i], m.m[i], 1e-5f) << i;
}

TEST_F(Physics3DWorldTest, BodyPassesThroughATriggerReportedOnceInOneUnbrokenRun)
{
    engine::Scene* scene = runScene();
    // Zero gravity, so any change in the body's y or speed could only come from the trigger.
    Physics3DWorld* world = Physics3DWorld::create(Vec3::ZERO);
    scene->setPhysics3DWorld(world);
    // A 2 x 2 x 2 trigger around (3, 0, 0), posed by its node.
    Physics3DCollider* trigger = Physics3DCollider::createBox(Vec3(1.0f, 1.0f, 1.0f));
    ASSERT_NE(trigger, nullptr);
    engine::Node* triggerNode = engine::Node::create();
    triggerNode->setPosition3D(Vec3(3.0f, 0.0f, 0.0f));
    scene->addChild(triggerNode);
    triggerNode->addComponent(Physics3DComponent::create(trigger));
    ASSERT_TRUE(world->addPhysics3DObject(trigger));

    constexpr float kRadius = 0.5f;
    constexpr float kSpeed = 6.0f;
    Physics3DRigidBody* body = Physics3DRigidBody::createSphere(1.0f, kRadius);
    engine::Node* bodyNode = engine::Node::create();
    bodyNode->setPosition3D(Vec3(-2.0f, 0.0f, 0.0f));
    scene->addChild(bodyNode);
    bodyNode->addComponent(Physics3DComponent::create(body));
    ASSERT_TRUE(world->addPhysics3DObject(body));
    // The velocity is set after the body joins the world and is the only thing that moves it.
    body->setLinearVelocity(Vec3(kSpeed, 0.0f, 0.0f));

    std::vector<int> reportFrames;
    std::vector<float> reportX;
    int frameIndex = 0;
    trigger->setCollisionCallback(
        [&](const engine::Physics3DCollisionInfo& info)
        {
            EXPECT_TRUE((info.objA == trigger && info.objB == body) || (info.objA == body && info.objB == trigger));
            EXPECT_FALSE(info.collisionPointList.empty());
            reportFrames.push_back(frameIndex);
            reportX.push_back(bodyNode->getPosition3D().x);
        });
    // Starting at x = -2 and moving 0.1 per frame, the body needs about 100 frames to reach 8,
    // well past the trigger's far edge. The 240-frame bound only stops a stuck run.
    for (; frameIndex < 240 && bodyNode->getPosition3D().x < 8.0f; ++frameIndex)
        frame();
    // The world installs a ghost pair callback while it holds a collider; the end of the test
    // checks that it goes away.
    EXPECT_TRUE(world->hasGhostPairCallback());

    // Through, not deflected: the trigger never pushes back.
    EXPECT_GE(bodyNode->getPosition3D().x, 8.0f);
    // An unchanged x velocity and a y still at 0 show the trigger exerted no push.
    EXPECT_NEAR(body->getLinearVelocity().x, kSpeed, 1e-3f);
    EXPECT_FLOAT_EQ(bodyNode->getPosition3D().y, 0.0f);
    // One report a frame from entering to leaving, none before or after: entered once, left once.
    ASSERT_GT(reportFrames.size(), 10u);
    // Reports on consecutive frames show a single overlap: a gap would mean the body left and
    // re-entered, or a report was lost.
    for (size_t i = 1; i < reportFrames.size(); ++i)
        ASSERT_EQ(reportFrames[i], reportFrames[i - 1] + 1) << "the reports broke off at frame " << reportFrames[i];
    // Worked numbers: entry at 3 - 1 - 0.5 = 1.5 and exit at 3 + 1 + 0.5 = 4.5. At 0.1 per frame,
    // a tolerance of 0.15 lets the first and last reports fall within a frame of those crossings.
    const float enterAt = 3.0f - 1.0f - kRadius;
    const float leaveAt = 3.0f + 1.0f + kRadius;
    const float perFrame = kSpeed / 60.0f;
    EXPECT_NEAR(reportX.front(), enterAt, perFrame + 0.05f);
    EXPECT_NEAR(reportX.back(), leaveAt, perFrame + 0.05f);

    // The pair cache feeds ghosts only while the world holds a collider.
    world->removePhysics3DObject(trigger);
    // A frame must pass after the removal before the callback is checked as gone.
    frame();
    EXPECT_FALSE(world->hasGhostPairCallback());
}

TEST_F(Physics3DWorldTest, CollidersNeedAPositiveSize)
{
    // A zero extent on any axis is rejected, as is the negative radius below, while a positive
    // radius yields a collider.
    EXPECT_EQ(Physics3DCollider::createBox(Vec3(1.0f, 0.0f, 1.0f)), nullptr);
    EXPECT_EQ(Physics3DCollider::createSphere(-1.0f), nullptr);
    EXPECT_NE(Physics3DCollider::createSphere(1.0f), nullptr);
}

} // namespace
