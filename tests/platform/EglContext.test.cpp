#include "engine/platform/headless/EglContext.h"

#include "support/GlTest.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts every malloc of the process, the GL driver's included.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{

/// Bytes the process's heap holds right now, the GL driver's included.
size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

GLuint compileShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

/// One frame as the game draws one: a full clear, then small quads from client-side arrays.
void drawFrame(engine::EglContext& context)
{
    static const GLfloat quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    static const GLushort indices[] = {0, 1, 2, 2, 1, 3};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (int i = 0; i < 100; ++i)
    {
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    }
    context.swapBuffers();
}

} // namespace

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

TEST(EglContext, FramesThatAreNeverReadBackDoNotPileUpInTheDriver)
{
    std::unique_ptr<engine::EglContext> context = engine::EglContext::create(64, 64, {8, 8, 8, 8, 24, 8});
    ASSERT_NE(context, nullptr);
    const GLuint program = glCreateProgram();
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, "attribute vec4 a_position;\n"
                                                          "void main() { gl_Position = a_position; }\n");
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, "precision mediump float;\n"
                                                              "void main() { gl_FragColor = vec4(1.0); }\n");
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    glUseProgram(program);
    glEnableVertexAttribArray(0);

    // Frames still being rasterized on the driver's threads hold their bins for a while, more so on a loaded
    // machine: the lowest reading over a run of frames is what stays.
    const auto lowestOver = [&](int frames)
    {
        size_t lowest = SIZE_MAX;
        for (int frame = 0; frame < frames; ++frame)
        {
            drawFrame(*context);
            lowest = std::min(lowest, heapInUse());
        }
        return lowest;
    };
    for (int frame = 0; frame < 80; ++frame)
        drawFrame(*context);
    const size_t settled = lowestOver(20);
    for (int frame = 0; frame < 880; ++frame)
        drawFrame(*context);
    const size_t now = lowestOver(20);
    const size_t grown = now - std::min(now, settled);
    // Without a flush per frame the driver keeps about 0.3 KB per draw: 29 MB over these frames. With it the
    // heap is flat but for blocks the driver takes once, more of them when its threads lag on a loaded
    // machine (up to 8 MB seen).
    EXPECT_LT(grown, size_t(14) << 20);

    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}
