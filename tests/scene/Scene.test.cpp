#include "engine/scene/Scene.h"

#include "engine/renderer/Renderer.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

#include "RenderFixture.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"

#include <new>
#include <string>
#include <vector>

using engine::Color4B;

namespace
{

/// A window-sized opaque picture whose drawing hands the renderer its quad's counts with the vertex or the
/// index data left out, as a careless caller might.
class HollowSprite : public engine::Sprite
{
public:
    static HollowSprite* create(const std::string& file, bool withVertices)
    {
        auto* sprite = new (std::nothrow) HollowSprite();
        if (!sprite->initWithFile(file))
        {
            delete sprite;
            return nullptr;
        }
        sprite->m_withVertices = withVertices;
        sprite->autorelease();
        return sprite;
    }
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override
    {
        engine::TrianglesCommand::Triangles triangles = getPolygonInfo().triangles;
        if (m_withVertices)
            triangles.indices = nullptr;
        else
            triangles.verts = nullptr;
        m_command.init(getGlobalZOrder(), getTexture()->getName(), getGLProgramState(), getBlendFunc(), triangles,
                       transform, flags);
        renderer->addCommand(&m_command);
    }

private:
    engine::TrianglesCommand m_command;
    bool m_withVertices = false;
};

// A screen under a popup: the popup's scene, nested in the screen's as the game's popups are, brings a
// second camera that sees everything the first one sees.
class SceneTest : public test::RenderFixture
{
protected:
    /// A window-sized picture of one colour, as a file.
    std::string pictureFile(const std::string& name, Color4B colour)
    {
        return test::writeRgbaPng(dir.file(name), kWidth, kHeight, [colour](int, int) { return colour; });
    }

    /// The screen: `background` at `position`, a half-dark veil over all of it, and the popup's scene with
    /// a red square in it.
    void buildScreen(const std::string& background, engine::Vec2 position)
    {
        scene = runScene();
        engine::Sprite* picture = engine::Sprite::create(background);
        ASSERT_NE(picture, nullptr);
        picture->setPosition(position);
        scene->addChild(picture);
        scene->addChild(engine::LayerColor::create(Color4B(0, 0, 0, 128)));
        popup = engine::Scene::create();
        popup->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 16, 16));
        scene->addChild(popup);
    }

    struct Drawn
    {
        std::vector<uint8_t> pixels;
        int64_t batches = 0;
    };
    /// One frame with the popup's camera seeing too, or not.
    Drawn draw(bool popupCamera)
    {
        popup->getDefaultCamera()->setVisible(popupCamera);
        frame();
        return {readPixels(), director->getRenderer()->getDrawnBatches()};
    }

    engine::Scene* scene = nullptr;
    engine::Scene* popup = nullptr;
};

TEST_F(SceneTest, ASecondCameraOverAnOpaqueBackgroundDrawsThePictureOfOneOnce)
{
    buildScreen(pictureFile("opaque.png", Color4B(0, 0, 200, 255)), engine::Vec2(32, 32));
    const Drawn one = draw(false);
    const Drawn two = draw(true);
    ASSERT_EQ(scene->getCameras().size(), 2u);

    EXPECT_TRUE(two.pixels == one.pixels) << "the same picture with the popup's camera";
    EXPECT_TRUE(near(readPixel(40, 40), Color4B(0, 0, 100, 191))) << "the veil darkens the picture once";
    EXPECT_TRUE(near(readPixel(8, 8), Color4B(255, 0, 0, 255)));
    EXPECT_EQ(two.batches, one.batches) << "the first camera's drawing, painted over, is not drawn";
}

TEST_F(SceneTest, ASeeThroughBackgroundIsDrawnByEveryCamera)
{
    // Half alpha: what the first camera drew shows through the second camera's drawing.
    buildScreen(pictureFile("half.png", Color4B(0, 0, 255, 128)), engine::Vec2(32, 32));
    const Drawn one = draw(false);
    const Drawn two = draw(true);

    EXPECT_FALSE(two.pixels == one.pixels);
    EXPECT_TRUE(near(readPixel(40, 40), Color4B(0, 0, 80, 175))) << "the veil twice, the picture twice over it";
    EXPECT_EQ(two.batches, 2 * one.batches);
}

TEST_F(SceneTest, ABackgroundShortOfAnEdgeLeavesTheFirstDrawing)
{
    // One column at the left stays uncovered.
    buildScreen(pictureFile("opaque.png", Color4B(0, 0, 200, 255)), engine::Vec2(33, 32));
    const Drawn one = draw(false);
    const Drawn two = draw(true);

    EXPECT_EQ(two.batches, 2 * one.batches);
}

TEST_F(SceneTest, ABackgroundWithoutItsDataIsRefusedByEveryCamera)
{
    const std::string file = pictureFile("opaque.png", Color4B(0, 0, 200, 255));
    for (bool withVertices : {false, true})
    {
        scene = runScene();
        HollowSprite* picture = HollowSprite::create(file, withVertices);
        ASSERT_NE(picture, nullptr);
        picture->setPosition(32, 32);
        scene->addChild(picture);
        popup = engine::Scene::create();
        popup->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 16, 16));
        scene->addChild(popup);

        test::LogCapture capture;
        draw(true);
        EXPECT_EQ(capture.count("refused"), 2u) << (withVertices ? "no indices" : "no vertices") << ": each pass";
        EXPECT_TRUE(near(readPixel(8, 8), Color4B(255, 0, 0, 255)));
    }
}

TEST_F(SceneTest, ADrawingCulledBeforeTheBackgroundLeavesTheFirstDrawing)
{
    buildScreen(pictureFile("opaque.png", Color4B(0, 0, 200, 255)), engine::Vec2(32, 32));
    // Out of the window, drawn before the background: the default camera culls it, the popup's does not.
    engine::Sprite* away = engine::Sprite::create(dir.file("opaque.png"));
    ASSERT_NE(away, nullptr);
    away->setPosition(-200, 32);
    scene->addChild(away, -1);
    const Drawn one = draw(false);
    const Drawn two = draw(true);

    EXPECT_TRUE(two.pixels == one.pixels);
    EXPECT_GT(two.batches, one.batches);
}

} // namespace
