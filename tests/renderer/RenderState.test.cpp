/*
 * Tests the state blocks of RenderState against the GL calls they make, which GLCallLog records
 * and the tests compare as strings. A block records a bit only for a value that differs from the
 * defaults. Binding a block first restores the default block's values for the bits it leaves
 * alone, then applies its own. The default block tracks what GL currently holds. engine::GL keeps
 * a blend cache beside these blocks, and an empty result from checkStateCache serves as the sign
 * that the cache and GL agree.
 */
#include "engine/renderer/RenderState.h"

#include "RendererTest.h"

#include <string>
#include <vector>

namespace
{

using Block = engine::RenderState::StateBlock;
using engine::detail::GLCallLog;
using Calls = std::vector<std::string>;

/// Starts with GL exactly at the defaults of the state blocks: blending on
/// with (ONE, ZERO), depth test on, so the default block has no bits set.
class RenderStateTest : public test::RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        if (HasFatalFailure())
            return;
        // The cache, GL itself and the default block are each set to blending on with (ONE, ZERO),
        // so all three agree before any test runs.
        engine::GL::blendFunc(GL_ONE, GL_ZERO);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        def()->setBlend(true);
        def()->setBlendFunc(GL_ONE, GL_ZERO);
        glEnable(GL_DEPTH_TEST);
        def()->setDepthTest(true);
        // Zero bits prove the default block matches the defaults that the setters compare against.
        ASSERT_EQ(def()->getBits(), 0u);
        ASSERT_TRUE(engine::GL::checkStateCache().empty());
    }

    static Block* def() { return Block::_defaultState.get(); }
};

TEST_F(RenderStateTest, SettersMarkOnlyValuesThatDifferFromTheDefault)
{
    struct Case
    {
        const char* what;
        void (*set)(Block*);
        uint64_t bits;
    };
    const Case cases[] = {
        {"new block", [](Block*) {}, 0},
        {"depth test on", [](Block* b) { b->setDepthTest(true); }, 0},
        {"depth test off", [](Block* b) { b->setDepthTest(false); }, Block::RS_DEPTH_TEST},
        {"depth write on", [](Block* b) { b->setDepthWrite(true); }, Block::RS_DEPTH_WRITE},
        {"depth write off", [](Block* b) { b->setDepthWrite(false); }, 0},
        {"depth func less", [](Block* b) { b->setDepthFunction(GL_LESS); }, 0},
        {"depth func lequal", [](Block* b) { b->setDepthFunction(GL_LEQUAL); }, Block::RS_DEPTH_FUNC},
        {"cull face on", [](Block* b) { b->setCullFace(true); }, Block::RS_CULL_FACE},
        {"blend off", [](Block* b) { b->setBlend(false); }, Block::RS_BLEND},
        {"blend on", [](Block* b) { b->setBlend(true); }, 0},
        {"blend src only", [](Block* b) { b->setBlendSrc(GL_SRC_ALPHA); }, Block::RS_BLEND_FUNC},
        {"blend one zero", [](Block* b) { b->setBlendFunc(GL_ONE, GL_ZERO); }, 0},
        {"blend back to one zero",
         [](Block* b)
         {
             // Moving dst away and back leaves no bit: the bit follows the current value, not
             // whether a setter was called.
             b->setBlendDst(GL_ONE);
             b->setBlendDst(GL_ZERO);
         },
         0},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a new block, so bits from one case cannot leak into the next.
        engine::RefPtr<Block> block(Block::create());
        c.set(block.get());
        EXPECT_EQ(block->getBits(), c.bits) << c.what;
    }
}

TEST_F(RenderStateTest, RestoreWithEveryBitOverriddenMakesNoGLCall)
{
    engine::RefPtr<Block> block(Block::create());
    block->setCullFace(true);
    block->setDepthWrite(true);
    // Binding makes the default block record both values as differing, so both bits are set on it.
    block->bind();
    ASSERT_EQ(def()->getBits() & (Block::RS_CULL_FACE | Block::RS_DEPTH_WRITE),
              Block::RS_CULL_FACE | Block::RS_DEPTH_WRITE);

    GLCallLog::start();
    // The argument names the bits the caller overrides, which restore leaves alone; passing all of
    // the default block's bits leaves it nothing to do.
    Block::restore(def()->getBits());
    EXPECT_TRUE(calls().empty());
}

TEST_F(RenderStateTest, BlockDisablingDepthTestRestoresTheRestThenAppliesOnce)
{
    // GL differs from the defaults in culling and depth writes.
    engine::RefPtr<Block> other(Block::create());
    other->setCullFace(true);
    other->setDepthWrite(true);
    // bindNoRestore applies only this block's values, so GL is left differing from the defaults in
    // two places.
    other->bindNoRestore();

    engine::RefPtr<Block> block(Block::create());
    block->setDepthTest(false);

    GLCallLog::start();
    block->bind();
    // The two restores come first, then the block's own depth-test change.
    EXPECT_EQ(calls(), (Calls{"glDisable(GL_CULL_FACE)", "glDepthMask(0)", "glDisable(GL_DEPTH_TEST)"}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    GLCallLog::start();
    // A second bind finds GL already matching, so it makes no call.
    block->bind();
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
}

TEST_F(RenderStateTest, RestoringTheBlendFunctionGoesThroughTheCache)
{
    // Changing the blend through the cache marks the blend function bit on the default block.
    engine::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ASSERT_TRUE(def()->getBits() & Block::RS_BLEND_FUNC);

    GLCallLog::start();
    Block::restore(0);

    // Back to (ONE, ZERO), which the cache turns into "blending off".
    EXPECT_EQ(calls(), Calls{"glDisable(GL_BLEND)"});
    EXPECT_FALSE(def()->isBlend());
    // After the restore, the only difference recorded is blending off.
    EXPECT_EQ(def()->getBits(), static_cast<uint64_t>(Block::RS_BLEND));
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
}

TEST_F(RenderStateTest, BlockBlendFunctionIsAppliedThroughTheCache)
{
    engine::RefPtr<Block> block(Block::create());
    block->setBlendFunc(GL_SRC_ALPHA, GL_ONE);

    GLCallLog::start();
    block->bind();
    // Both calls go through the cache, which issues the enable ahead of the function.
    EXPECT_EQ(calls(), (Calls{"glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE)"}));
    EXPECT_TRUE(engine::GL::checkStateCache().empty());
}

TEST_F(RenderStateTest, BindAppliesTheChainFromTheTopParentDown)
{
    engine::RefPtr<Block> stale(Block::create());
    stale->setDepthFunction(GL_ALWAYS);
    // Leaves the depth function at ALWAYS; no block in the chain sets it, so the child's bind must
    // restore it.
    stale->bind();

    engine::RenderState parent;
    engine::RefPtr<Block> parentBlock(Block::create());
    parentBlock->setDepthWrite(true);
    parentBlock->setCullFace(false);
    parent.setStateBlock(parentBlock.get());

    engine::RenderState child;
    engine::RefPtr<Block> childBlock(Block::create());
    childBlock->setCullFace(true);
    child.setStateBlock(childBlock.get());
    child.setParent(&parent);
    const GLuint texture = makeTexture(1, 1, {1, 2, 3, 4});
    child.setTexture(texture);

    GLCallLog::start();
    child.bind(nullptr);
    // The order is: the texture, the restore of the depth function to LESS, the parent's depth
    // write, then the child's cull face. The parent's cull face off matches the default and
    // records no bit.
    EXPECT_EQ(calls(), (Calls{"glBindTexture(GL_TEXTURE_2D, " + std::to_string(texture) + ")", "glDepthFunc(GL_LESS)",
                              "glDepthMask(1)", "glEnable(GL_CULL_FACE)"}));
    EXPECT_TRUE(engine::GL::checkStateCache().empty());

    // Puts everything back to the defaults.
    Block::restore(0);
    glDeleteTextures(1, &texture);
}

TEST_F(RenderStateTest, InitializeKeepsAnExistingDefaultBlock)
{
    Block* first = def();
    first->setCullFace(true);
    // A second initialize must keep the existing block, and the cull-face change made on it
    // survives.
    Block::initialize();
    EXPECT_EQ(def(), first);
    EXPECT_TRUE(def()->isCullFace());
    // Undone so the shared default block is back at its defaults.
    first->setCullFace(false);
}

} // namespace
