#include "support/GlTest.h"

#include "engine/core/PoolManager.h"
#include "engine/platform/headless/EglContext.h"

#include <GLES2/gl2.h>

#include <memory>

namespace test
{

namespace
{
std::unique_ptr<engine::EglContext>& sharedContext()
{
    static std::unique_ptr<engine::EglContext> context;
    return context;
}
} // namespace

void GlTest::SetUp()
{
    auto& context = sharedContext();
    if (!context)
        context = engine::EglContext::create(kWidth, kHeight, {8, 8, 8, 8, 24, 8});
    ASSERT_TRUE(context) << "no headless GL context";
    ASSERT_TRUE(context->makeCurrent());
    // A test that purged its Director without drawing a frame leaves autoreleased objects (the
    // default frame buffer among them) in the pool: the next test starts without them.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

engine::Color4B GlTest::readPixel(int x, int y)
{
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return engine::Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::vector<uint8_t> GlTest::readPixels()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace test
