/*
 * Checks the frame buffer registry against the GL context that GlTest provides, using a FakeView.
 * The default buffer needs a view, and once created it is shared and returned for any view.
 * clearAllFBOs clears colour, depth and stencil of the default buffer and restores the depth mask.
 * An off-screen buffer attaches a texture, clears to its own colour and deletes its GL object once
 * released. TearDown drains the autorelease pool and requires the registry and the default buffer
 * to be empty again, so each test must release everything it made.
 */
#include "engine/renderer/FrameBuffer.h"

#include "engine/core/PoolManager.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/scene/GLView.h"

#include "support/FakeView.h"
#include "support/GlTest.h"

#include <GLES2/gl2.h>

namespace
{

using engine::experimental::FrameBuffer;

class FrameBufferTest : public test::GlTest
{
protected:
    void TearDown() override
    {
        // Autoreleased buffers go here, leaving the registry empty again.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        // A test that leaves a buffer referenced fails here.
        EXPECT_TRUE(FrameBuffer::getAllFrameBuffers().empty());
        EXPECT_EQ(FrameBuffer::getDefaultFBO(), nullptr);
        GlTest::TearDown();
    }

    /// A full-screen opaque green quad at clip depth `z`.
    static void drawQuadAtDepth(float z)
    {
        // Draws through raw GL with the cached position-colour program, then tears the program
        // caches down and invalidates the state cache, so no program state leaks into later tests.
        engine::Configuration::getInstance()->gatherGPUInfo();
        engine::GL::invalidateStateCache();
        engine::GLProgramState* state =
            engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP");
        ASSERT_NE(state, nullptr);
        state->apply(engine::Mat4::IDENTITY);
        // The four corners of clip space form a triangle strip, all at depth z, and the identity
        // matrix leaves the positions as given.
        const float positions[] = {-1, -1, z, 1, -1, z, -1, 1, z, 1, 1, z};
        const uint8_t colors[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POSITION | engine::GL::VERTEX_ATTRIB_FLAG_COLOR);
        // With the array buffer unbound, the attribute pointers below read the client-side arrays.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        engine::GL::enableVertexAttribs(0);
        engine::GLProgramStateCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        engine::GL::invalidateStateCache();
    }

    test::FakeView view;
};

TEST_F(FrameBufferTest, DefaultNeedsAViewAndIsCreatedOnce)
{
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    EXPECT_TRUE(FrameBuffer::getAllFrameBuffers().empty());

    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(&view);
    ASSERT_NE(fbo, nullptr);
    EXPECT_TRUE(fbo->isDefaultFBO());
    // Once the default exists, it is returned for any view, even null or a different one.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), fbo);
    test::FakeView other;
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(&other), fbo);
    EXPECT_EQ(FrameBuffer::getAllFrameBuffers().size(), 1u);
}

TEST_F(FrameBufferTest, ClearAllClearsColourDepthAndStencilOfTheDefault)
{
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(&view);
    ASSERT_NE(fbo, nullptr);
    glClearColor(1, 1, 1, 1);
    glClearDepthf(0);
    glClearStencil(5);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE); // as the renderer leaves it

    FrameBuffer::clearAllFBOs();

    // clearAllFBOs replaced the white clear colour with opaque black.
    EXPECT_EQ(readPixel(3, 3), engine::Color4B(0, 0, 0, 255));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), fbo->getFBO());
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    // The depth mask is back to the false value the renderer leaves.
    EXPECT_EQ(mask, GL_FALSE);

    // Depth 1 and stencil 0: a quad at depth 0.95 passes GL_LESS and
    // stencil EQUAL 0 only where both were cleared.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    drawQuadAtDepth(0.9f);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    // Green shows up only if depth was cleared to 1 and stencil to 0.
    EXPECT_EQ(readPixel(3, 3), engine::Color4B(0, 255, 0, 255));
}

TEST_F(FrameBufferTest, OffScreenBufferAttachesItsTargetsAndGoesAway)
{
    FrameBuffer* defaultFBO = FrameBuffer::getOrCreateDefaultFBO(&view);
    ASSERT_NE(defaultFBO, nullptr);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    FrameBuffer* fbo = FrameBuffer::create();
    ASSERT_NE(fbo, nullptr);
    engine::RefPtr<FrameBuffer> fboRef(fbo);
    auto* target =
        new engine::experimental::RenderTargetBase(engine::experimental::RenderTargetBase::Type::Texture2D, texture);
    auto targetOwner = engine::RefPtr<engine::experimental::RenderTargetBase>::adopt(target);
    fbo->attachRenderTarget(target);
    // The test drops its reference right after attaching, so the buffer is expected to hold its
    // own reference to the target.
    targetOwner = nullptr;
    fbo->setClearColor(engine::Color4F(1, 0, 0, 1));
    // The registry now holds the default buffer and this one.
    EXPECT_EQ(FrameBuffer::getAllFrameBuffers().size(), 2u);

    fbo->clearFBO();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), defaultFBO->getFBO()); // the default is bound again

    fbo->applyFBO();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Applying binds the buffer, which is complete, and the pixel holds its red clear colour.
    EXPECT_EQ(readPixel(2, 2), engine::Color4B(255, 0, 0, 255));
    FrameBuffer::applyDefaultFBO();

    // The name is read before release, because the buffer object is gone afterwards.
    const GLuint name = fbo->getFBO();
    fboRef = nullptr;
    // Draining the pool frees the autoreleased buffer, whose GL framebuffer is then deleted.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(glIsFramebuffer(name));
    // The texture belongs to the test, not to the buffer.
    glDeleteTextures(1, &texture);
}

} // namespace
