/*
 * Builds the platform GL view over either an EGL pbuffer or an SDL window. Both paths go through
 * createWithContext, which names the view, sizes its frame from the context's pixel size, takes
 * ownership of the context and hands the view to finishCreate. The other methods forward to the
 * context when there is one and otherwise do nothing.
 */
#include "engine/platform/GLViewImpl.h"

#include "engine/core/Create.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/core/Log.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/platform/headless/EglContext.h"
#include "engine/platform/sdl/SdlWindow.h"

#include <new>

namespace engine
{

GLViewImpl* GLViewImpl::createHeadless(const std::string& viewName, int width, int height)
{
    std::unique_ptr<EglContext> context = EglContext::create(width, height, GLView::getGLContextAttrs());
    if (!context)
    {
        logWarning("GLViewImpl: no headless GL context for '%s'", viewName.c_str());
        return nullptr;
    }
    return createWithContext(viewName, std::move(context));
}

GLViewImpl* GLViewImpl::createWindowed(const std::string& viewName, int width, int height)
{
    std::unique_ptr<SdlWindow> window = SdlWindow::create(viewName, width, height, GLView::getGLContextAttrs());
    if (!window)
    {
        logWarning("GLViewImpl: no window for '%s'", viewName.c_str());
        return nullptr;
    }
    return createWithContext(viewName, std::move(window));
}

GLViewImpl* GLViewImpl::createWithContext(const std::string& viewName, std::unique_ptr<GLContext> context)
{
    if (!context)
        return nullptr;
    // If allocation fails, null is returned and the context is released when context leaves scope.
    auto* view = new (std::nothrow) GLViewImpl();
    if (!view)
        return nullptr;
    view->setViewName(viewName);
    view->setFrameSize(static_cast<float>(context->getWidth()), static_cast<float>(context->getHeight()));
    view->m_context = std::move(context);
    return finishCreate(view, true);
}

GLViewImpl::~GLViewImpl() = default;

// Destroying the driver makes runLoop's next loop check fail, so the loop returns after the
// current step.
void GLViewImpl::end()
{
    // No further main-loop steps; the Director lets the view go next.
    DirectorCaller::destroy();
}

void GLViewImpl::swapBuffers()
{
    if (m_context)
        m_context->swapBuffers();
}

void GLViewImpl::pollEvents()
{
    if (m_context)
        m_context->pollEvents(*this);
}

void GLViewImpl::setIMEKeyboardState(bool open)
{
    if (open == m_imeKeyboardOpen)
        return;
    // The state and the text input switch before the dispatcher is told, so listeners that ask
    // isIMEKeyboardOpen already see the new state.
    m_imeKeyboardOpen = open;
    if (m_context)
        m_context->setTextInputActive(open);
    IMEKeyboardNotificationInfo info;
    const Size visible = getVisibleSize();
    // The frame has zero height at the visible origin. With origin (0, 0) and a visible width of
    // 960, both begin and end are (0, 0, 960, 0).
    info.begin = Rect(getVisibleOrigin().x, getVisibleOrigin().y, visible.width, 0.0f);
    info.end = info.begin;
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    if (open)
    {
        dispatcher->dispatchKeyboardWillShow(info);
        dispatcher->dispatchKeyboardDidShow(info);
    }
    else
    {
        dispatcher->dispatchKeyboardWillHide(info);
        dispatcher->dispatchKeyboardDidHide(info);
    }
}

void GLViewImpl::makeContextCurrent()
{
    if (m_context)
        m_context->makeCurrent();
}

} // namespace engine
