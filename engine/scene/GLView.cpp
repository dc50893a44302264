#include "engine/scene/GLView.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
GLContextAttrs s_glContextAttrs;
} // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

void GLView::setFrameSize(float width, float height)
{
    m_screenSize = Size(width, height);
    m_designResolutionSize = m_screenSize;
}

bool GLView::setContentScaleFactor(float)
{
    return false;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width == 0.0f || height == 0.0f)
        return;
    m_designResolutionSize = Size(width, height);
    m_resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize()
{
    if (!(m_screenSize.width > 0.0f && m_screenSize.height > 0.0f && m_designResolutionSize.width > 0.0f &&
          m_designResolutionSize.height > 0.0f))
        return;

    m_scaleX = m_screenSize.width / m_designResolutionSize.width;
    m_scaleY = m_screenSize.height / m_designResolutionSize.height;

    switch (m_resolutionPolicy)
    {
    case ResolutionPolicy::NO_BORDER:
        m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        m_scaleX = m_scaleY;
        m_designResolutionSize.width = std::ceil(m_screenSize.width / m_scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        m_scaleY = m_scaleX;
        m_designResolutionSize.height = std::ceil(m_screenSize.height / m_scaleY);
        break;
    default:
        break;
    }

    const float viewPortWidth = m_designResolutionSize.width * m_scaleX;
    const float viewPortHeight = m_designResolutionSize.height * m_scaleY;
    m_viewPortRect.setRect((m_screenSize.width - viewPortWidth) / 2, (m_screenSize.height - viewPortHeight) / 2,
                           viewPortWidth, viewPortHeight);

    // Only the installed view drives the Director; another view's sizes are
    // taken over when it is installed.
    Director* director = Director::getInstance();
    if (director && director->getOpenGLView() == this)
    {
        director->m_winSizeInPoints = m_designResolutionSize;
        director->m_isStatusLabelUpdated = true;
        director->setGLDefaultValues();
    }
}

Size GLView::getVisibleSize() const
{
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(m_screenSize.width / m_scaleX, m_screenSize.height / m_scaleY);
    return m_designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER)
    {
        return Vec2((m_designResolutionSize.width - m_screenSize.width / m_scaleX) / 2,
                    (m_designResolutionSize.height - m_screenSize.height / m_scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    Camera::setDefaultViewport(experimental::Viewport(x * m_scaleX + m_viewPortRect.origin.x,
                                                      y * m_scaleY + m_viewPortRect.origin.y, w * m_scaleX,
                                                      h * m_scaleY));
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    glScissor(static_cast<GLint>(x * m_scaleX + m_viewPortRect.origin.x),
              static_cast<GLint>(y * m_scaleY + m_viewPortRect.origin.y), static_cast<GLsizei>(w * m_scaleX),
              static_cast<GLsizei>(h * m_scaleY));
}

bool GLView::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect()
{
    GLfloat box[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - m_viewPortRect.origin.x) / m_scaleX, (box[1] - m_viewPortRect.origin.y) / m_scaleY,
                box[2] / m_scaleX, box[3] / m_scaleY);
}

} // namespace engine
