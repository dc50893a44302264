#include "engine/platform/headless/EglContext.h"

#include "support/GlTest.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>

using EglContextTest = test::GlTest;

TEST_F(EglContextTest, HasRgba8Depth24Stencil8AndReadsBackWhatWasCleared)
{
    GLint bits[6] = {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[5]);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 8);
    EXPECT_GE(bits[4], 24);
    EXPECT_EQ(bits[5], 8);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 8);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    EXPECT_EQ(readPixel(2, 2), engine::Color4B(0, 0, 255, 255));
    EXPECT_EQ(readPixel(40, 40), engine::Color4B(255, 0, 0, 255));
}

TEST(EglContext, RefusesAnEmptySurface)
{
    test::LogCapture log;
    EXPECT_EQ(engine::EglContext::create(0, 10, {}), nullptr);
    EXPECT_EQ(engine::EglContext::create(10, -1, {}), nullptr);
    EXPECT_TRUE(log.contains("EglContext: invalid surface size", engine::LogLevel::Warning));
}
