#pragma once

#include "engine/core/Ref.h"

namespace engine
{

class GLView;

namespace experimental
{

/// A GL frame buffer; the default one stands for the view's own surface.
class FrameBuffer : public Ref
{
public:
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    /// Clears every frame buffer that asks to be cleared each frame.
    static void clearAllFBOs();
    static void destroyDefaultFBO();

    ~FrameBuffer() override;

    bool isDefaultFBO() const { return m_isDefault; }

private:
    FrameBuffer() = default;
    bool m_isDefault = false;
};

} // namespace experimental
} // namespace engine
