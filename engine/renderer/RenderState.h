#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StaticRefPtr.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine
{

class Pass;

/// Render-state blocks: the blend, face-culling and depth state a draw needs,
/// applied only where it differs from what GL has.
///
/// The default block (`StateBlock::_defaultState`) mirrors GL: a bit set in
/// it means GL currently differs from the default in that state. The state
/// cache and the renderer update it whenever they change such state outside
/// the blocks, so binding a block compares against it instead of asking GL.
/// Engine thread only.
class RenderState : public Ref
{
public:
    class StateBlock : public Ref
    {
    public:
        /// Bits of `getBits`: which states a block sets.
        enum RenderStateType : uint64_t
        {
            RS_BLEND = 1,
            RS_BLEND_FUNC = 2,
            RS_CULL_FACE = 4,
            RS_DEPTH_TEST = 8,
            RS_DEPTH_WRITE = 16,
            RS_DEPTH_FUNC = 32,
            RS_CULL_FACE_SIDE = 64,
            RS_FRONT_FACE = 2048,
            RS_ALL_ONES = ~uint64_t(0),
        };

        /// The GL-mirroring default block; null outside initialize/terminate.
        static StaticRefPtr<StateBlock> _defaultState;

        /// Creates the default block (nothing when it exists); called once the renderer exists.
        static void initialize();
        /// Releases the default block.
        static void terminate();

        /// A block with every state at its default and no bits set; autoreleased.
        static StateBlock* create();

        StateBlock() = default;
        ~StateBlock() override = default;

        /// Restores the default block's states this block does not set, then
        /// applies this block.
        void bind();
        /// Applies the states this block sets where they differ from the
        /// default block, without restoring anything.
        void bindNoRestore();
        /// Returns every state of the default block not named in
        /// `overrideBits` to its default.
        static void restore(uint64_t overrideBits);

        void setBlend(bool enabled);
        void setBlendSrc(GLenum factor);
        void setBlendDst(GLenum factor);
        void setBlendFunc(GLenum src, GLenum dst);
        void setCullFace(bool enabled);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum function);

        bool isBlend() const { return m_blendEnabled; }
        GLenum getBlendSrc() const { return m_blendSrc; }
        GLenum getBlendDst() const { return m_blendDst; }
        bool isCullFace() const { return m_cullFaceEnabled; }
        bool isDepthTest() const { return m_depthTestEnabled; }
        bool isDepthWrite() const { return m_depthWriteEnabled; }
        GLenum getDepthFunction() const { return m_depthFunction; }
        GLenum getCullFaceSide() const { return m_cullFaceSide; }
        GLenum getFrontFace() const { return m_frontFace; }
        uint64_t getBits() const { return m_bits; }

    private:
        void setBit(uint64_t bit, bool set);
        void updateBlendFuncBit();

        bool m_cullFaceEnabled = false;
        bool m_depthTestEnabled = true;
        bool m_depthWriteEnabled = false;
        GLenum m_depthFunction = GL_LESS;
        bool m_blendEnabled = true;
        GLenum m_blendSrc = GL_ONE;
        GLenum m_blendDst = GL_ZERO;
        GLenum m_cullFaceSide = GL_BACK;
        GLenum m_frontFace = GL_CCW;
        uint64_t m_bits = 0;
    };

    RenderState() = default;
    ~RenderState() override = default;

    /// Binds the texture (when set), restores the default block except for
    /// the states this chain sets, then applies the blocks of the chain from
    /// the top-most parent down to this one. `pass` is the pass being drawn.
    void bind(Pass* pass);

    /// GL name of the texture bound on unit 0 by `bind`; 0 for none.
    void setTexture(GLuint textureName) { m_texture = textureName; }
    GLuint getTexture() const { return m_texture; }
    /// The parent is borrowed: it must outlive this render state.
    void setParent(RenderState* parent) { m_parent = parent; }
    RenderState* getParent() const { return m_parent; }
    void setStateBlock(StateBlock* block) { m_stateBlock.reset(block); }
    StateBlock* getStateBlock() const { return m_stateBlock.get(); }

private:
    GLuint m_texture = 0;
    RenderState* m_parent = nullptr;
    RefPtr<StateBlock> m_stateBlock;
};

} // namespace engine
