#include "engine/renderer/FrameBuffer.h"

#include <new>

namespace engine
{
namespace experimental
{

namespace
{
FrameBuffer* s_defaultFBO = nullptr;
} // namespace

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView*)
{
    if (!s_defaultFBO)
    {
        s_defaultFBO = new (std::nothrow) FrameBuffer();
        if (s_defaultFBO)
        {
            s_defaultFBO->m_isDefault = true;
            s_defaultFBO->autorelease();
        }
    }
    return s_defaultFBO;
}

FrameBuffer::~FrameBuffer()
{
    if (s_defaultFBO == this)
        s_defaultFBO = nullptr;
}

void FrameBuffer::clearAllFBOs()
{
}

void FrameBuffer::destroyDefaultFBO()
{
    s_defaultFBO = nullptr;
}

} // namespace experimental
} // namespace engine
