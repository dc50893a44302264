/*
 * Checks what the Director hands down to the renderer library. The current RenderContext follows
 * its renderer, texture cache and content scale factor, and falls back to null and 1 once it is
 * purged. Invalidating the GL state cache resets its matrix stacks. A config_file_loaded event
 * rebuilds only the lighting programs. Each test takes the Director singleton with the clock
 * stepped, and TearDown ends it and runs one main-loop pass.
 */
#include "engine/core/Clock.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"

#include "support/GlTest.h"

namespace
{

using engine::Director;

// What the Director hands down to the renderer library.
class DirectorRendererServicesTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Switched back off in TearDown, so each test leaves the global clock as it found it.
        engine::Clock::setStepped(true);
        director = Director::getInstance();
    }
    void TearDown() override
    {
        // Purging the Director destroys the program cache with it.
        director->end();
        // The checks in the first test are made only after this pass, not right after end(), so
        // both calls are needed for the purge to take effect.
        director->mainLoop();
        engine::Clock::setStepped(false);
    }

    Director* director = nullptr;
};

TEST_F(DirectorRendererServicesTest, DefaultContextFollowsTheDirector)
{
    const engine::RenderContext& context = engine::RenderContext::current();
    EXPECT_EQ(context.renderer, director->getRenderer());
    EXPECT_EQ(context.textureCache, director->getTextureCache());
    EXPECT_EQ(context.contentScaleFactor, 1.0f);
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(engine::RenderContext::current().contentScaleFactor, 2.0f);

    director->end();
    director->mainLoop();
    EXPECT_EQ(engine::RenderContext::current().renderer, nullptr);
    EXPECT_EQ(engine::RenderContext::current().textureCache, nullptr);
    EXPECT_EQ(engine::RenderContext::current().contentScaleFactor, 1.0f);
    // The purged pointer is stale; the singleton is fetched again so TearDown ends a live
    // Director.
    director = Director::getInstance(); // for the tear-down
}

TEST_F(DirectorRendererServicesTest, InvalidatingTheStateCacheResetsTheMatrixStacks)
{
    engine::Mat4 projection;
    engine::Mat4::createScale(2.0f, 3.0f, 4.0f, &projection);
    director->loadMatrix(engine::MatrixStackType::PROJECTION, projection);
    // In this column-major layout m[5] is the y scale, so it reads 3 while the loaded projection
    // is in place.
    ASSERT_EQ(director->getMatrix(engine::MatrixStackType::PROJECTION).m[5], 3.0f);
    engine::GL::invalidateStateCache();
    EXPECT_EQ(director->getMatrix(engine::MatrixStackType::PROJECTION), engine::Mat4::IDENTITY);
}

TEST_F(DirectorRendererServicesTest, ConfigFileLoadedRebuildsTheLightingPrograms)
{
    engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
    engine::GLProgram* lit = cache->getGLProgram(engine::GLProgram::SHADER_3D_POSITION_NORMAL);
    engine::GLProgram* plain = cache->getGLProgram(engine::GLProgram::SHADER_NAME_POSITION_COLOR);
    ASSERT_NE(lit, nullptr);
    // The GL names are kept so a rebuild can be told apart: the cache must hand back the same
    // GLProgram object, but the lit one gets a new name.
    const GLuint litName = lit->getProgram();
    const GLuint plainName = plain->getProgram();

    // The dispatcher runs once a GL view is installed; there is none here.
    director->getEventDispatcher()->setEnabled(true);
    engine::EventCustom event("config_file_loaded");
    director->getEventDispatcher()->dispatchEvent(&event);

    EXPECT_EQ(cache->getGLProgram(engine::GLProgram::SHADER_3D_POSITION_NORMAL), lit);
    EXPECT_NE(lit->getProgram(), litName);
    // Position-colour has no lighting, so the event leaves its name unchanged.
    EXPECT_EQ(plain->getProgram(), plainName);
}

} // namespace
