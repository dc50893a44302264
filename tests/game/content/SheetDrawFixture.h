#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Color4F.h"
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "support/FakeView.h"
#include "support/GlTest.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace test
{

/// Draws sprite frames into an off-screen kSize x kSize pixel target at a chosen content scale (design size =
/// pixels / scale, 2D projection, cleared to transparent) and reads them back, to compare the packed frames of
/// a sheet with the pictures they came from.
class SheetDrawFixture : public GlTest
{
public:
    static constexpr int kSize = 1024;

    /// A frame to draw with its top-left corner at pixel (x, y), y from the top.
    struct Placed
    {
        std::string frame;
        int x = 0;
        int y = 0;
    };

protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure())
            return;
        glGenTextures(1, &m_colour);
        glBindTexture(GL_TEXTURE_2D, m_colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        engine::Clock::setStepped(true);
        m_director = engine::Director::getInstance();
        // The Director takes the frame buffer bound now as its screen.
        FakeView::install(m_director, kSize, kSize, false);
        ASSERT_NE(engine::experimental::FrameBuffer::getDefaultFBO(), nullptr);
        ASSERT_EQ(engine::experimental::FrameBuffer::getDefaultFBO()->getFBO(), m_fbo);
        engine::experimental::FrameBuffer::getDefaultFBO()->setClearColor(engine::Color4F(0, 0, 0, 0));
        m_director->setProjection(engine::Director::Projection::_2D);
    }

    void TearDown() override
    {
        engine::SpriteFrameCache::destroyInstance();
        if (m_director)
        {
            m_director->end();
            m_director->mainLoop();
        }
        engine::Clock::setStepped(false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteTextures(1, &m_colour);
        GlTest::TearDown();
    }

    /// Content scale `scale` with `folder` as the only search path; forgets the frames and textures of the
    /// previous scale.
    void useScale(int scale, const std::string& folder)
    {
        engine::SpriteFrameCache::destroyInstance();
        m_director->getTextureCache()->removeAllTextures();
        m_director->getOpenGLView()->setDesignResolutionSize(float(kSize) / scale, float(kSize) / scale,
                                                             engine::ResolutionPolicy::EXACT_FIT);
        m_director->setContentScaleFactor(float(scale));
        m_director->setProjection(engine::Director::Projection::_2D);
        engine::FileUtils::getInstance()->setSearchPaths({folder});
        m_scale = scale;
    }

    /// Draws the frames in one frame and returns the target's pixels, RGBA, rows from the top. Unknown frame
    /// names fail the test.
    std::vector<uint8_t> draw(const std::vector<Placed>& frames)
    {
        engine::Scene* scene = engine::Scene::create();
        for (const Placed& placed : frames)
        {
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(placed.frame);
            EXPECT_NE(sprite, nullptr) << placed.frame;
            if (!sprite)
                continue;
            sprite->setAnchorPoint(engine::Vec2(0, 0));
            const float heightInPixels = sprite->getContentSize().height * m_scale;
            sprite->setPosition(float(placed.x) / m_scale, (kSize - placed.y - heightInPixels) / m_scale);
            scene->addChild(sprite);
        }
        if (m_director->getRunningScene())
            m_director->replaceScene(scene);
        else
            m_director->runWithScene(scene);
        engine::Clock::advance(1.0 / 60.0);
        m_director->mainLoop();
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        std::vector<uint8_t> upward(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, upward.data());
        std::vector<uint8_t> rows(upward.size());
        const size_t stride = size_t(kSize) * 4;
        for (int y = 0; y < kSize; ++y)
            std::copy_n(upward.data() + (kSize - 1 - y) * stride, stride, rows.data() + y * stride);
        return rows;
    }

    /// Compares a width x height block of the drawn pixels at (x, y) with the block of `reference` (an image as
    /// the engine loads it, colour premultiplied) at (refX, refY): each channel within `tolerance`.
    static ::testing::AssertionResult sameBlock(const std::vector<uint8_t>& drawn, int x, int y,
                                                const engine::Image& reference, int refX, int refY, int width,
                                                int height, int tolerance = 1)
    {
        const unsigned char* ref = reference.getData();
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                const uint8_t* a = drawn.data() + (size_t(y + row) * kSize + x + column) * 4;
                const unsigned char* b = ref + (size_t(refY + row) * reference.getWidth() + refX + column) * 4;
                for (int c = 0; c < 4; ++c)
                {
                    if (std::abs(int(a[c]) - int(b[c])) > tolerance)
                    {
                        std::ostringstream out;
                        out << "pixel (" << column << ", " << row << ") channel " << c << ": drawn " << int(a[c])
                            << ", expected " << int(b[c]);
                        return ::testing::AssertionFailure() << out.str();
                    }
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    engine::Director* m_director = nullptr;
    int m_scale = 1;

private:
    GLuint m_fbo = 0;
    GLuint m_colour = 0;
};

} // namespace test
