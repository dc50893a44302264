/*
 * Checks in a GL context that the plain background brush leaves the framebuffer untouched. The
 * depth brush writes only depth and puts back the GL state it changes. The depth test then
 * confirms the written depth by letting nothing draw over it. Each test drains the current pool at
 * its end so autoreleased brushes do not outlive it.
 */
#include "engine/renderer/CameraBackgroundBrush.h"

#include "engine/core/PoolManager.h"
#include "engine/renderer/CameraBackgroundDepthBrush.h"

#include "RendererTest.h"

namespace
{

using engine::CameraBackgroundBrush;

using CameraBackgroundBrushTest = test::RendererTest;

TEST_F(CameraBackgroundBrushTest, PlainBrushIsNoneAndDepthBrushIsDepth)
{
    auto plain = engine::RefPtr<CameraBackgroundBrush>::adopt(new CameraBackgroundBrush());
    EXPECT_EQ(plain->getBrushType(), CameraBackgroundBrush::BrushType::NONE);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The plain brush draws nothing, so the blue clear survives.
    plain->drawBackground(nullptr);
    EXPECT_EQ(readPixel(1, 1), engine::Color4B(0, 0, 255, 255));

    engine::RefPtr<engine::CameraBackgroundDepthBrush> depth(CameraBackgroundBrush::createDepthBrush(1.0f));
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_FLOAT_EQ(depth->getDepth(), 1.0f);
    // The brush's quad spans clip space: its top-left corner is at x -1 with texture v 1.
    EXPECT_EQ(depth->getQuad().tl.vertices.x, -1.0f);
    EXPECT_EQ(depth->getQuad().tl.texCoords.v, 1.0f);
    // Drains the current autorelease pool so objects created during the test are released before
    // the next one.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(CameraBackgroundBrushTest, DepthBrushWritesDepthOnlyAndRestoresState)
{
    engine::RefPtr<engine::CameraBackgroundDepthBrush> brush(CameraBackgroundBrush::createDepthBrush(-1.0f));
    ASSERT_TRUE(brush);
    glClearColor(0, 0, 1, 1);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth writes off, depth test off and function GREATER before drawing, so the checks below
    // show that the brush put each back.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);

    brush->drawBackground(nullptr);

    EXPECT_EQ(readPixel(5, 5), engine::Color4B(0, 0, 255, 255)); // colour untouched
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_GREATER);
    GLboolean write = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_EQ(write, GL_FALSE);
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);
    GLint stencilMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    EXPECT_EQ(stencilMask & 0xFF, 0xFF);

    // The depth is now 0 (clip -1): nothing passes GL_LESS any more.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    engine::GLProgramState* state =
        engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    test::ScopedRenderContext context;
    state->apply(engine::Mat4::IDENTITY);
    // Drawn with the depth test on against the brush's depth; being rejected everywhere leaves the
    // blue in place.
    drawFullScreenQuad();
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(readPixel(5, 5), engine::Color4B(0, 0, 255, 255));

    // Colour clearing on: the brush paints black.
    brush->setClearColor(true);
    // With colour clearing on, the same call that writes depth also clears colour.
    brush->drawBackground(nullptr);
    EXPECT_EQ(readPixel(5, 5), engine::Color4B(0, 0, 0, 255));
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
