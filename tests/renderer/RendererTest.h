#pragma once

#include "engine/core/RefPtr.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/RenderState.h"

#include "support/GlTest.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace test
{

/// GL fixture for renderer tests: a probed configuration, a fresh default
/// render-state block and state cache, and GL put in the state the two
/// describe (blending on with premultiplied alpha, depth test off, as the
/// Director leaves it). Caches built by a test are destroyed after it.
class RendererTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        engine::Configuration::getInstance()->gatherGPUInfo();

        engine::RenderState::StateBlock::terminate();
        engine::RenderState::StateBlock::initialize();
        engine::GL::invalidateStateCache();

        glUseProgram(0);
        for (GLuint unit = 0; unit < engine::GL::MAX_ACTIVE_TEXTURE; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        for (GLuint i = 0; i < 16; ++i)
            glDisableVertexAttribArray(i);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LESS);

        // The active unit survives invalidation: make cache and GL agree on unit 0.
        engine::GL::bindTexture2DN(0, 0);

        engine::GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        engine::RenderState::StateBlock::_defaultState->setDepthTest(false);
    }

    void TearDown() override
    {
        engine::detail::GLCallLog::stop();
        engine::GLProgramStateCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        engine::GL::invalidateStateCache();
        engine::RenderState::StateBlock::terminate();
        GlTest::TearDown();
    }

    static std::vector<std::string> calls() { return engine::detail::GLCallLog::getCalls(); }
    static size_t count(const std::string& call) { return engine::detail::GLCallLog::count(call); }

    /// A linked program from the given sources; fails the test otherwise.
    static engine::RefPtr<engine::GLProgram> makeProgram(const char* vert, const char* frag)
    {
        auto program = engine::RefPtr<engine::GLProgram>::adopt(new engine::GLProgram());
        EXPECT_TRUE(program->initWithByteArrays(vert, frag));
        EXPECT_TRUE(program->link());
        program->updateUniforms();
        return program;
    }

    /// A width x height RGBA texture with nearest filtering; pixels bottom row first.
    static GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Bound behind the cache's back: make the cache forget unit 0.
        engine::GL::invalidateStateCache();
        return name;
    }

    /// Draws the full-screen quad (-1..1) with opaque white vertex colours and
    /// texture coordinates 0..1 through the attribute layout of the sprites
    /// (position 3 floats, colour 4 bytes, texture coordinate 2 floats).
    static void drawFullScreenQuad()
    {
        struct Vertex
        {
            float x, y, z;
            uint8_t r, g, b, a;
            float u, v;
        };
        static const Vertex quad[4] = {
            {-1, -1, 0, 255, 255, 255, 255, 0, 0},
            {1, -1, 0, 255, 255, 255, 255, 1, 0},
            {-1, 1, 0, 255, 255, 255, 255, 0, 1},
            {1, 1, 0, 255, 255, 255, 255, 1, 1},
        };
        engine::GL::bindVAO(0);
        engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              &quad[0].x);
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              &quad[0].r);
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              &quad[0].u);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

/// A render context made current for the object's life, as the Director's
/// frame does; tests set its fields as they need.
struct ScopedRenderContext : engine::RenderContext
{
    ScopedRenderContext() : m_scope(*this) {}

    /// A visiting camera that sees the origin at `depth`.
    void setCameraDepth(float depth)
    {
        hasCamera = true;
        cameraView = engine::Mat4::IDENTITY;
        cameraView.m[14] = -depth;
    }

private:
    engine::RenderContext::Scope m_scope;
};

} // namespace test
