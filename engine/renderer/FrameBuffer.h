#pragma once

#include "engine/core/Color4F.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/RenderTarget.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <set>

namespace engine
{

class GLView;

namespace experimental
{

/// A GL frame-buffer object with the values it is cleared to. The default
/// frame buffer stands for the GL view's own surface, so cameras and the
/// Director bind and clear "the screen" the way they would an off-screen
/// target.
///
/// Every frame buffer is registered while it lives; `clearAllFBOs` clears
/// them all each frame. Engine thread only (needs the GL context).
class FrameBuffer : public Ref
{
public:
    /// The default frame buffer, created on the first call with a view from
    /// the frame buffer bound at that moment (autoreleased; the Director
    /// retains it). Null, creating nothing, while there is no view.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    /// Binds the default frame buffer; nothing without one.
    static void applyDefaultFBO();
    /// `clearFBO` on every registered frame buffer.
    static void clearAllFBOs();
    /// A new off-screen frame buffer with no render targets; autoreleased,
    /// null on failure.
    static FrameBuffer* create();

    ~FrameBuffer() override;

    /// Binds the frame buffer; a non-default one attaches its render targets
    /// first when they changed. An incomplete buffer is bound all the same.
    void applyFBO();
    /// Binds and clears colour, depth and stencil to the clear values, then
    /// binds the default frame buffer again (when there is one).
    void clearFBO();

    /// Retained; takes effect at the next bind. Ignored on the default buffer.
    void attachRenderTarget(RenderTargetBase* renderTarget);
    void attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget);
    RenderTargetBase* getRenderTarget() const { return m_rt.get(); }
    RenderTargetDepthStencil* getDepthStencilTarget() const { return m_rtDepthStencil.get(); }

    void setClearColor(const Color4F& color) { m_clearColor = color; }
    const Color4F& getClearColor() const { return m_clearColor; }
    void setClearDepth(float depth) { m_clearDepth = depth; }
    float getClearDepth() const { return m_clearDepth; }
    void setClearStencil(int8_t stencil) { m_clearStencil = stencil; }
    int8_t getClearStencil() const { return m_clearStencil; }

    GLuint getFBO() const { return m_fbo; }
    bool isDefaultFBO() const { return m_isDefault; }

    /// Every live frame buffer, ordered by address.
    static const std::set<FrameBuffer*>& getAllFrameBuffers() { return _frameBuffers; }
    /// The default frame buffer, or null.
    static FrameBuffer* getDefaultFBO() { return _defaultFBO; }

private:
    FrameBuffer();

    GLuint m_fbo = 0;
    bool m_fboBindingDirty = true;
    Color4F m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float m_clearDepth = 1.0f;
    int8_t m_clearStencil = 0;
    RefPtr<RenderTargetBase> m_rt;
    RefPtr<RenderTargetDepthStencil> m_rtDepthStencil;
    bool m_isDefault = false;

    static std::set<FrameBuffer*> _frameBuffers;
    static FrameBuffer* _defaultFBO;
};

} // namespace experimental
} // namespace engine
