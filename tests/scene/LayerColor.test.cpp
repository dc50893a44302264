/*
 * Renders LayerColor and LayerGradient through RenderFixture and reads pixels back. The tests
 * check blending over a lower layer, how size and opacity move vertices and colours, and how a
 * gradient's vector and compression set its four corner colours.
 */
#include "engine/scene/LayerColor.h"

#include "engine/renderer/Renderer.h"
#include "engine/scene/LayerGradient.h"

#include "RenderFixture.h"

using engine::Color3B;
using engine::Color4B;
using engine::Color4F;
using engine::LayerColor;
using engine::LayerGradient;

namespace
{

using LayerColorTest = test::RenderFixture;

TEST_F(LayerColorTest, HalfBlackOverWhite)
{
    engine::Scene* scene = runScene();
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 128));
    scene->addChild(shade);
    EXPECT_EQ(shade->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // Colour bytes become floats from 0 to 1, so alpha 128 becomes about 0.502.
    EXPECT_FLOAT_EQ(shade->getSquareColors()[0].a, 128.0f / 255.0f);
    frame();
    // 255 x (1 - 128/255) = 127 in every corner and the middle.
    for (auto [x, y] : {std::pair{1, 1}, {62, 62}, {32, 32}, {1, 62}})
        EXPECT_TRUE(near(readPixel(x, y), Color4B(127, 127, 127, 191))) << x << ", " << y;
    // One batch per layer.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
}

TEST_F(LayerColorTest, SizeAndOpacityMoveVerticesAndColours)
{
    engine::Scene* scene = runScene();
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 16, 8);
    scene->addChild(layer);
    layer->setPosition(8, 8);
    // Vertices stay in the layer's own space, so the far corner is (16, 8) wherever the layer is
    // placed.
    EXPECT_EQ(layer->getSquareVertices()[3], engine::Vec2(16, 8));
    layer->setOpacity(0);
    // Opacity is copied into the vertex colours.
    EXPECT_FLOAT_EQ(layer->getSquareColors()[2].a, 0.0f);
    layer->setOpacity(255);
    frame();
    // The layer covers pixels 8 to 24 across and 8 to 16 up, so x 28 and y 20 both fall outside
    // it.
    EXPECT_TRUE(near(readPixel(12, 12), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(readPixel(28, 12), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(readPixel(12, 20), Color4B(0, 0, 0, 255)));
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");
}

TEST_F(LayerColorTest, GradientRunsFromTopToBottom)
{
    engine::Scene* scene = runScene();
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    ASSERT_NE(gradient, nullptr);
    scene->addChild(gradient);
    frame();
    for (int x : {0, 31, 63})
    {
        // A tolerance of 5 allows for interpolation on the edge rows.
        EXPECT_TRUE(near(readPixel(x, 63), Color4B(255, 0, 0, 255), 5)) << "top row, x " << x;
        EXPECT_TRUE(near(readPixel(x, 0), Color4B(0, 0, 255, 255), 5)) << "bottom row, x " << x;
    }
    EXPECT_EQ(gradient->getDescription(), "<LayerGradient | Tag = -1>");
}

TEST_F(LayerColorTest, GradientCornerColours)
{
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 0));
    ASSERT_NE(gradient, nullptr);
    const Color4F* c = gradient->getSquareColors();
    // Default direction (0, -1): the upper vertices are the start colour.
    EXPECT_FLOAT_EQ(c[2].r, 1.0f);
    EXPECT_FLOAT_EQ(c[3].a, 1.0f);
    // The lower vertices 0 and 1 take the end colour, including its 0 opacity.
    EXPECT_NEAR(c[0].b, 1.0f, 1e-6);
    EXPECT_NEAR(c[1].a, 0.0f, 1e-6);

    // A zero vector keeps the plain start colour with the start opacity ignored.
    gradient->setVector(engine::Vec2(0, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(gradient->getSquareColors()[i].r, 1.0f);

    // Diagonal without compression still reaches the pure colours at the corners.
    gradient->setCompressedInterpolation(false);
    // With compression off, vertices 0 and 3 sit at opposite ends of the diagonal.
    gradient->setVector(engine::Vec2(1, 1));
    EXPECT_NEAR(gradient->getSquareColors()[0].r, 1.0f, 1e-6);
    EXPECT_NEAR(gradient->getSquareColors()[3].r, 0.0f, 1e-6);
}

} // namespace
