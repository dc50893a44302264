#include "engine/platform/GLViewImpl.h"

#include "engine/core/PoolManager.h"
#include "engine/platform/GLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace
{

struct Bits
{
    GLint alpha = -1;
    GLint depth = -1;
    GLint stencil = -1;
};

// The bits of a headless view made while `attrs` are the application's.
Bits headlessViewBits(const engine::GLContextAttrs& attrs)
{
    const engine::GLContextAttrs saved = engine::GLView::getGLContextAttrs();
    engine::GLView::setGLContextAttrs(attrs);
    engine::GLViewImpl* view = engine::GLViewImpl::createHeadless("attrs", 16, 16);
    engine::GLView::setGLContextAttrs(saved);
    Bits bits;
    if (!view || !view->getContext()->makeCurrent())
        return bits;
    glGetIntegerv(GL_ALPHA_BITS, &bits.alpha);
    glGetIntegerv(GL_DEPTH_BITS, &bits.depth);
    glGetIntegerv(GL_STENCIL_BITS, &bits.stencil);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return bits;
}

} // namespace

TEST(GLViewImpl, HeadlessContextFollowsTheApplicationsAttributes)
{
    const Bits full = headlessViewBits({8, 8, 8, 8, 24, 8});
    EXPECT_EQ(full.alpha, 8);
    EXPECT_GE(full.depth, 24);
    EXPECT_EQ(full.stencil, 8);

    const Bits bare = headlessViewBits({8, 8, 8, 0, 0, 0});
    EXPECT_EQ(bare.depth, 0);
    EXPECT_EQ(bare.stencil, 0);
}
