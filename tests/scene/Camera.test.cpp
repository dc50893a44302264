/*
 * Checks the camera a scene creates and uses by default: it follows the Director's projection, and
 * it projects and unprojects points in both projections. The tests also cover screen-point hit
 * tests against a rotated node's rectangle, how camera flags and masks pick which cameras draw a
 * node, and how render order sorts framebuffer cameras ahead of depth-ordered ones. A node draw
 * that removes a camera later in the frame stops that camera from drawing, and removeAllChildren
 * leaves the default camera behind.
 */
#include "engine/scene/Camera.h"

#include "engine/core/PoolManager.h"
#include "engine/core/Vec4.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/scene/LayerColor.h"

#include "RenderFixture.h"
#include "support/MathPrinters.h"

using engine::Camera;
using engine::Color4B;
using engine::Director;
using engine::Vec2;
using engine::Vec3;

namespace
{

using CameraTest = test::RenderFixture;

void expectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, DefaultCameraFollowsTheDirectorsProjection)
{
    engine::Scene* scene = runScene();
    frame();
    Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Camera::getDefaultCamera(), camera);
    ASSERT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(camera->getCameraFlag(), 1);
    EXPECT_EQ(camera->getDepth(), 0);

    // "3d": the eye above the window's centre, looking down at z = 0.
    const float zEye = 64.0f / 1.1566f;
    // The 3D eye sits above the centre of the 64 x 64 window. The far plane reaches 32 beyond z =
    // 0.
    expectVec3Near(camera->getPosition3D(), Vec3(32, 32, zEye), 1e-3f);
    EXPECT_FLOAT_EQ(camera->getFOV(), 60.0f);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 10.0f);
    EXPECT_FLOAT_EQ(camera->getFarPlane(), zEye + 32.0f);
    const Vec2 centre = camera->projectGL(Vec3(32, 32, 0));
    EXPECT_NEAR(centre.x, 32.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 32.0f, 1e-3f);

    // Changing the projection rebuilds the existing default camera in place. The 2D camera sits at
    // the origin and maps world x and y straight to window coordinates.
    director->setProjection(Director::Projection::_2D);
    expectVec3Near(camera->getPosition3D(), Vec3(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), -1024.0f);
    EXPECT_FLOAT_EQ(camera->getFarPlane(), 1024.0f);
    const Vec2 point = camera->projectGL(Vec3(10, 20, 0));
    EXPECT_NEAR(point.x, 10.0f, 1e-4f);
    EXPECT_NEAR(point.y, 20.0f, 1e-4f);
}

TEST_F(CameraTest, ScreenPointInRectCrossesTheNodePlane)
{
    engine::Scene* scene = runScene();
    frame();
    Camera* camera = scene->getDefaultCamera();
    engine::Node* node = engine::Node::create();
    node->setPosition(Vec2(20, 10));
    node->setRotation(90.0f);
    scene->addChild(node);
    const engine::Mat4 worldToNode = node->getWorldToNodeTransform();
    const engine::Rect rect(0, 0, 10, 5);

    // Turned clockwise: node (x, y) lies at world (20 + y, 10 - x).
    Vec3 hit(-1, -1, -1);
    // Screen (22, 6) maps to node (10 - 6, 22 - 20) = (4, 2), which lies inside the 10 x 5
    // rectangle.
    EXPECT_TRUE(engine::isScreenPointInRect(Vec2(22, 6), camera, worldToNode, rect, &hit));
    expectVec3Near(hit, Vec3(4, 2, 0), 0.1f); // the perspective unprojection is good to a few hundredths
    // Maps to node (9.8, 4.8), just inside the corner. (26, 6) gives node y = 6, above the height
    // of 5.
    EXPECT_TRUE(engine::isScreenPointInRect(Vec2(24.8f, 0.2f), camera, worldToNode, rect, nullptr));
    EXPECT_FALSE(engine::isScreenPointInRect(Vec2(26, 6), camera, worldToNode, rect, nullptr));
    EXPECT_FALSE(engine::isScreenPointInRect(Vec2(22, 6), nullptr, worldToNode, rect, nullptr));

    hit = Vec3(-1, -1, -1);
    // A zero-width rectangle contains no point, and the hit is left as it was passed in.
    EXPECT_FALSE(engine::isScreenPointInRect(Vec2(22, 6), camera, worldToNode, engine::Rect(0, 0, 0, 5), &hit));
    expectVec3Near(hit, Vec3(-1, -1, -1), 0.0f);
}

TEST_F(CameraTest, ProjectAndUnprojectRoundTrip)
{
    for (auto projection : {Director::Projection::_3D, Director::Projection::_2D})
    {
        director->setProjection(projection);
        engine::Scene* scene = runScene();
        frame();
        Camera* camera = scene->getDefaultCamera();
        // Includes points off the z = 0 plane to test depth as well as x and y.
        for (const Vec3& world : {Vec3(0, 0, 0), Vec3(10, 50, 0), Vec3(63, 1, 0), Vec3(32, 32, -20), Vec3(5, 40, 7)})
        {
            SCOPED_TRACE(testing::Message() << world.x << ", " << world.y << ", " << world.z);
            const Vec2 window = camera->projectGL(world);
            engine::Vec4 clip;
            camera->getViewProjectionMatrix().transformVector(engine::Vec4(world.x, world.y, world.z, 1), &clip);
            // Turns clip z / w from [-1, 1] into the [0, 1] window depth that unprojectGL takes;
            // for example, z / w = 0 gives 0.5.
            const float depth = (clip.z / clip.w + 1.0f) * 0.5f;
            expectVec3Near(camera->unprojectGL(Vec3(window.x, window.y, depth)), world, 2e-2f);
        }
    }
}

TEST_F(CameraTest, CameraMaskSelectsTheCamerasThatDraw)
{
    engine::Scene* scene = runScene();
    engine::LayerColor* layer = engine::LayerColor::create(Color4B(255, 0, 0, 255));
    // The default camera's flag is 1, so a node with mask 2 stays unseen until a camera with flag
    // 2 joins.
    layer->setCameraMask(2);
    scene->addChild(layer);
    frame();
    EXPECT_TRUE(near(readPixel(32, 32), Color4B(0, 0, 0, 255)));

    Camera* second = Camera::create();
    second->setCameraFlag(2);
    scene->addChild(second);
    frame();
    EXPECT_EQ(scene->getCameras().size(), 2u);
    EXPECT_TRUE(near(readPixel(32, 32), Color4B(255, 0, 0, 255)));
}

TEST_F(CameraTest, RenderOrderPutsFrameBuffersFirstAndDepthLater)
{
    engine::Scene* scene = runScene();
    Camera* later = Camera::create();
    later->setDepth(1);
    Camera* offscreen = Camera::create();
    engine::experimental::FrameBuffer* buffer = engine::experimental::FrameBuffer::create();
    ASSERT_NE(buffer, nullptr);
    offscreen->setFrameBufferObject(buffer);
    scene->addChild(later);
    scene->addChild(offscreen);
    frame();

    // 32512 is 127 × 256. A camera with depth 1 adds one, and a framebuffer camera's order is its
    // buffer id × 256. The check that follows keeps the id below 127, so the offscreen camera
    // sorts first.
    EXPECT_EQ(scene->getDefaultCamera()->getRenderOrder(), 32512);
    EXPECT_EQ(later->getRenderOrder(), 32513);
    EXPECT_EQ(offscreen->getRenderOrder(), static_cast<int>(buffer->getFBO()) * 256);
    ASSERT_LT(static_cast<int>(buffer->getFBO()), 127);
    const std::vector<Camera*> expected = {offscreen, scene->getDefaultCamera(), later};
    EXPECT_EQ(scene->getCameras(), expected);

    // A camera leaving the tree leaves the list.
    later->removeFromParent();
    EXPECT_EQ(scene->getCameras().size(), 2u);
}

// Removes a camera from the scene the first time it draws.
class CameraRemover : public engine::Node
{
public:
    // Holds no reference. The pointer is cleared after the first draw, so the camera is removed
    // only once.
    explicit CameraRemover(Camera* camera) : m_camera(camera) {}
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override
    {
        if (m_camera)
            m_camera->removeFromParent();
        m_camera = nullptr;
    }

private:
    Camera* m_camera;
};

TEST_F(CameraTest, ADrawThatRemovesALaterCameraSkipsIt)
{
    engine::Scene* scene = runScene();
    Camera* later = Camera::create();
    later->setDepth(1);
    later->setCameraFlag(2);
    scene->addChild(later);
    auto* remover = new CameraRemover(later);
    // The scene's child reference becomes the only one once the local owner drops it.
    auto removerOwner = engine::RefPtr<CameraRemover>::adopt(remover);
    scene->addChild(remover);
    removerOwner = nullptr;
    engine::LayerColor* layer = engine::LayerColor::create(Color4B(255, 0, 0, 255));
    layer->setCameraMask(2);
    scene->addChild(layer);
    // The later camera is held by the scene alone.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();

    // The remover draws in the default camera's pass, which comes before the depth 1 camera. The
    // later camera is gone before its turn, and the red layer, masked to it, never draws.
    frame();
    EXPECT_EQ(scene->getCameras().size(), 1u);
    EXPECT_TRUE(near(readPixel(32, 32), Color4B(0, 0, 0, 255))) << "the removed camera drew nothing";
}

TEST_F(CameraTest, RemoveAllChildrenKeepsTheDefaultCamera)
{
    engine::Scene* scene = runScene();
    scene->addChild(engine::Node::create());
    scene->addChild(Camera::create());
    frame();
    // Every child goes except the default camera, which stays as the only child.
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    scene->setTag(3);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 3>");
}

} // namespace
