#include "engine/scene/GLView.h"

namespace engine
{

void GLView::setFrameSize(float width, float height)
{
    m_screenSize = Size(width, height);
    m_designResolutionSize = m_screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width == 0.0f || height == 0.0f)
        return;
    m_designResolutionSize = Size(width, height);
    m_resolutionPolicy = policy;
}

} // namespace engine
