#include "engine/scene/physics/PhysicsBody.h"

#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/physics/PhysicsWorld.h"

#include "../RenderFixture.h"
#include "support/SheetFixtures.h"

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

using engine::Mat4;
using engine::Node;
using engine::PhysicsBody;
using engine::PhysicsWorld;
using engine::RefPtr;
using engine::Vec2;

namespace
{

constexpr double kPhysicsPi = 3.14159265358979323846;

/// A world that counts its steps; the simulation itself is the test's.
class CountingWorld : public PhysicsWorld
{
public:
    static CountingWorld* create()
    {
        auto* world = new (std::nothrow) CountingWorld();
        world->autorelease();
        return world;
    }
    void update(float) override { ++steps; }
    int steps = 0;
};

class PhysicsHooksTest : public test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (HasFatalFailure())
            return;
        scene = runScene();
        world = CountingWorld::create();
        scene->setPhysicsWorld(world);
    }

    static Node* nodeWithBody(PhysicsBody** bodyOut = nullptr)
    {
        Node* node = Node::create();
        PhysicsBody* body = PhysicsBody::create();
        node->setPhysicsBody(body);
        if (bodyOut)
            *bodyOut = body;
        return node;
    }

    /// What the world's step does first: pose every body from its node.
    void poseBodies() { scene->updatePhysicsBodyTransform(scene->getNodeToParentTransform(), 0, 1.0f, 1.0f); }
    /// What the frame's visit does: every node follows its body.
    void visitScene() { scene->visit(director->getRenderer(), scene->getNodeToParentTransform(), 0); }

    engine::Scene* scene = nullptr;
    CountingWorld* world = nullptr;
};

TEST_F(PhysicsHooksTest, BodyCountsAndTheWorldFollowTheTree)
{
    PhysicsBody* bodyA = nullptr;
    PhysicsBody* bodyC = nullptr;
    Node* parent = Node::create();
    Node* a = nodeWithBody(&bodyA);
    Node* b = Node::create();
    Node* c = nodeWithBody(&bodyC);
    parent->addChild(a);
    parent->addChild(b);
    b->addChild(c);
    EXPECT_EQ(parent->getPhysicsBodyCount(), 2);
    EXPECT_EQ(bodyA->getWorld(), nullptr); // no scene with a world above yet

    scene->addChild(parent);
    EXPECT_EQ(scene->getPhysicsBodyCount(), 2);
    EXPECT_EQ(world->getBodies().size(), 2u);
    EXPECT_EQ(bodyA->getWorld(), world);
    EXPECT_EQ(bodyC->getWorld(), world);
    EXPECT_EQ(b->getPhysicsWorld(), world);

    // Removal takes the subtree's bodies out of the world and out of the counts.
    RefPtr<Node> keepA(a);
    parent->removeChild(a);
    EXPECT_EQ(bodyA->getWorld(), nullptr);
    EXPECT_EQ(world->getBodies().size(), 1u);
    EXPECT_EQ(parent->getPhysicsBodyCount(), 1);
    EXPECT_EQ(scene->getPhysicsBodyCount(), 1);

    // A body attached inside the scene joins the world at once; detaching drops it.
    PhysicsBody* bodyB = PhysicsBody::create();
    b->setPhysicsBody(bodyB);
    EXPECT_EQ(bodyB->getWorld(), world);
    EXPECT_EQ(scene->getPhysicsBodyCount(), 2);
    c->setPhysicsBody(nullptr);
    EXPECT_EQ(bodyC->getNode(), nullptr);
    EXPECT_EQ(bodyC->getWorld(), nullptr);
    EXPECT_EQ(b->getPhysicsBodyCount(), 1);
    EXPECT_EQ(scene->getPhysicsBodyCount(), 1);

    // A body taken from another node leaves that node (and its counts).
    b->setPhysicsBody(bodyA);
    EXPECT_EQ(a->getPhysicsBody(), nullptr);
    EXPECT_EQ(a->getPhysicsBodyCount(), 0);
    EXPECT_EQ(bodyA->getNode(), b);
    EXPECT_EQ(bodyA->getWorld(), world);
    EXPECT_EQ(bodyB->getNode(), nullptr);
    EXPECT_EQ(scene->getPhysicsBodyCount(), 1);
}

TEST_F(PhysicsHooksTest, DestroyedNodeTakesItsBodyOutOfTheWorld)
{
    PhysicsBody* body = nullptr;
    Node* node = nodeWithBody(&body);
    RefPtr<PhysicsBody> keep(body);
    scene->addChild(node);
    ASSERT_EQ(world->getBodies().size(), 1u);
    scene->removeChild(node);
    EXPECT_TRUE(world->getBodies().empty());
    EXPECT_EQ(scene->getPhysicsBodyCount(), 0);
    EXPECT_EQ(body->getNode(), node);
    frame(); // the autorelease pool lets the node go
    EXPECT_EQ(body->getNode(), nullptr);
}

TEST_F(PhysicsHooksTest, NodeOutlivingItsSceneKeepsAUsableWorld)
{
    RefPtr<Node> node(nodeWithBody());
    {
        RefPtr<engine::Scene> other(engine::Scene::create());
        other->setPhysicsWorld(PhysicsWorld::create());
        other->addChild(node.get());
        other->removeChild(node.get());
    }
    frame();                 // the other scene and the pool's hold on its world are gone
    node->setPosition(5, 5); // its notice still reaches a live world
    ASSERT_NE(node->getPhysicsWorld(), nullptr);
    EXPECT_TRUE(node->getPhysicsWorld()->isUpdateBodyTransform());
}

TEST_F(PhysicsHooksTest, GeometrySettersAskTheWorldToRereadBodies)
{
    struct Case
    {
        const char* name;
        std::function<void(Node*)> change;
        bool notices;
    };
    const std::vector<Case> cases = {
        {"setPosition", [](Node* n) { n->setPosition(3, 4); }, true},
        {"setPositionX", [](Node* n) { n->setPositionX(7); }, true},
        {"setNormalizedPosition", [](Node* n) { n->setNormalizedPosition(Vec2(0.5f, 0.5f)); }, true},
        {"setScaleX", [](Node* n) { n->setScaleX(2); }, true},
        {"setScaleY", [](Node* n) { n->setScaleY(2); }, true},
        {"setScale", [](Node* n) { n->setScale(3); }, true},
        {"setScale(x, y)", [](Node* n) { n->setScale(4, 5); }, true},
        {"setRotation", [](Node* n) { n->setRotation(30); }, true},
        {"setPositionZ", [](Node* n) { n->setPositionZ(2); }, false},
        {"setScaleZ", [](Node* n) { n->setScaleZ(2); }, false},
        {"setRotationSkewX", [](Node* n) { n->setRotationSkewX(10); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        Node* bare = Node::create();
        parent->addChild(nodeWithBody());
        scene->addChild(parent);
        scene->addChild(bare);

        world->setUpdateBodyTransform(false);
        c.change(bare); // no bodies below it
        EXPECT_FALSE(world->isUpdateBodyTransform());
        c.change(parent); // a body below it
        EXPECT_EQ(world->isUpdateBodyTransform(), c.notices);
        scene->removeChild(parent);
        scene->removeChild(bare);
    }
}

// The world's step poses each body at the centre of its node; the visit
// then moves and turns each node to where the simulation put its body,
// without asking the world to re-read the bodies.
TEST_F(PhysicsHooksTest, BodiesArePosedFromNodesAndNodesFollowBodies)
{
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setRotation(30);
    PhysicsBody* body = nullptr;
    Node* child = nodeWithBody(&body);
    child->setContentSize(engine::Size(20, 10));
    child->setAnchorPoint(Vec2(0, 0));
    parent->addChild(child);
    scene->addChild(parent);

    poseBodies();
    // The content centre (10, 5) through the parent's 30 degrees clockwise turn.
    const double turn = 30 * kPhysicsPi / 180;
    EXPECT_NEAR(body->getSimulatedX(), 100 + 10 * std::cos(turn) + 5 * std::sin(turn), 1e-3);
    EXPECT_NEAR(body->getSimulatedY(), 50 - 10 * std::sin(turn) + 5 * std::cos(turn), 1e-3);
    EXPECT_NEAR(body->getSimulatedAngle(), -turn, 1e-6); // the accumulated world rotation
    EXPECT_FLOAT_EQ(body->getScaleX(), 1.0f);

    // Unmoved bodies leave the nodes where they are.
    world->setUpdateBodyTransform(false);
    visitScene();
    EXPECT_NEAR(child->getPosition().x, 0, 1e-3);
    EXPECT_NEAR(child->getPosition().y, 0, 1e-3);
    EXPECT_NEAR(child->getRotation(), 0, 1e-3);

    // The simulation moves the body 10 points along the parent's x axis and turns it 45 degrees in all.
    body->setSimulatedPosition(body->getSimulatedX() + 10 * std::cos(turn),
                               body->getSimulatedY() - 10 * std::sin(turn));
    body->setSimulatedAngle(-45 * kPhysicsPi / 180);
    visitScene();
    EXPECT_NEAR(child->getPosition().x, 10, 1e-3);
    EXPECT_NEAR(child->getPosition().y, 0, 1e-3);
    EXPECT_NEAR(child->getRotation(), 15, 1e-3); // 45 in the world less the parent's 30
    EXPECT_FALSE(world->isUpdateBodyTransform());

    // Following the body keeps a requested re-read.
    world->setUpdateBodyTransform(true);
    body->setSimulatedAngle(-60 * kPhysicsPi / 180);
    visitScene();
    EXPECT_NEAR(child->getRotation(), 30, 1e-3);
    EXPECT_TRUE(world->isUpdateBodyTransform());
}

// Posing the bodies refreshes the model-view but leaves the dirty flags for
// the frame's visit.
TEST_F(PhysicsHooksTest, PosingBodiesKeepsTheVisitsDirtyFlags)
{
    Node* holder = nodeWithBody();
    Node* plain = Node::create();
    holder->addChild(plain);
    scene->addChild(holder);
    visitScene();
    holder->setScale(2);
    plain->setScale(3);
    poseBodies();
    EXPECT_FLOAT_EQ(holder->getPhysicsBody()->getScaleX(), 2.0f);
    EXPECT_EQ(plain->processParentFlags(Mat4::IDENTITY, 0) & Node::FLAGS_TRANSFORM_DIRTY,
              static_cast<uint32_t>(Node::FLAGS_TRANSFORM_DIRTY));
}

TEST_F(PhysicsHooksTest, BodyPositionAndRotationArithmetic)
{
    PhysicsBody* body = PhysicsBody::create();
    body->setSimulatedPosition(10.5, -4.25);
    body->setPositionOffset(Vec2(0.5f, 0.25f));
    EXPECT_EQ(body->getPosition(), Vec2(10, -4.5f));
    body->setSimulatedAngle(kPhysicsPi / 2);
    body->setRotationOffset(10);
    EXPECT_FLOAT_EQ(body->getRotation(), -100.0f);
    body->setRotationOffset(0); // the cached rotation holds until the angle changes
    EXPECT_FLOAT_EQ(body->getRotation(), -100.0f);

    // With the reset flag the body reports its node's world position.
    Node* parent = Node::create();
    parent->setPosition(20, 30);
    Node* owner = Node::create();
    owner->setPosition(1, 2);
    parent->addChild(owner);
    owner->setPhysicsBody(body);
    body->setPositionReset(true);
    EXPECT_EQ(body->getPosition(), Vec2(21, 32));
    body->removeFromWorld(); // in no world: nothing
    EXPECT_EQ(body->getWorld(), nullptr);
}

TEST_F(PhysicsHooksTest, SceneStepsItsWorldOnlyWhenItStepsItself)
{
    frame();
    EXPECT_EQ(world->steps, 1);
    world->setAutoStep(false);
    frame();
    EXPECT_EQ(world->steps, 1);
}

TEST_F(PhysicsHooksTest, ProtectedChildrenJoinTheWorldAndTheirOwnBodyLeaves)
{
    engine::ProtectedNode* holder = engine::ProtectedNode::create();
    scene->addChild(holder);
    PhysicsBody* own = nullptr;
    PhysicsBody* below = nullptr;
    Node* child = nodeWithBody(&own);
    child->addChild(nodeWithBody(&below));
    RefPtr<Node> keep(child);

    holder->addProtectedChild(child);
    EXPECT_EQ(own->getWorld(), world);
    EXPECT_EQ(below->getWorld(), world);
    EXPECT_EQ(holder->getPhysicsBodyCount(), 0); // protected children are not counted

    holder->removeProtectedChild(child);
    EXPECT_EQ(own->getWorld(), nullptr);
    EXPECT_EQ(below->getWorld(), world); // only the child's own body leaves
}

TEST_F(PhysicsHooksTest, BatchedSpriteFollowsItsBody)
{
    const std::string file =
        test::writeRgbaPng(dir.file("body.png"), 4, 4, [](int, int) { return engine::Color4B(255, 255, 255, 255); });
    engine::Texture2D* texture = director->getTextureCache()->addImage(file);
    ASSERT_NE(texture, nullptr);
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::createWithTexture(texture);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    PhysicsBody* body = PhysicsBody::create();
    sprite->setPhysicsBody(body);
    batch->addChild(sprite);
    scene->addChild(batch);

    body->setSimulatedPosition(12, 7);
    body->setSimulatedAngle(-kPhysicsPi);
    visitScene();
    EXPECT_NEAR(sprite->getPosition().x, 12, 1e-3);
    EXPECT_NEAR(sprite->getPosition().y, 7, 1e-3);
    EXPECT_NEAR(sprite->getRotation(), 180, 1e-3);
}

} // namespace
