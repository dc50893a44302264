/*
 * Routes keyboard input from the platform view to text-field delegates. Impl keeps the registered
 * delegates in a list plus one attached pointer. Attaching accepts only registered delegates, and
 * removal clears the attachment first, so the attached pointer is always a registered delegate or
 * null. Text and backspace go to the attached delegate alone, while the four keyboard
 * notifications fan out to the whole list through notifyAll.
 */
#include "engine/core/IMEDispatcher.h"

#include <algorithm>
#include <list>

namespace engine
{

// Owned through m_impl and deleted in the destructor; copying is deleted, so no two dispatchers
// share it.
struct IMEDispatcher::Impl
{
    std::list<IMEDelegate*> delegates;
    IMEDelegate* attached = nullptr;
};

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    static IMEDispatcher s_dispatcher;
    return &s_dispatcher;
}

IMEDispatcher::IMEDispatcher() : m_impl(new Impl()) {}

IMEDispatcher::~IMEDispatcher()
{
    delete m_impl;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (!delegate)
        return;
    auto& list = m_impl->delegates;
    // The duplicate check keeps each delegate in the list at most once, so each notification
    // reaches it once.
    if (std::find(list.begin(), list.end(), delegate) == list.end())
        list.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    // Cleared before the removal so the dispatcher never keeps an attached delegate that is no
    // longer registered.
    if (m_impl->attached == delegate)
        m_impl->attached = nullptr;
    m_impl->delegates.remove(delegate);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    auto& list = m_impl->delegates;
    if (!delegate || std::find(list.begin(), list.end(), delegate) == list.end())
        return false;
    m_impl->attached = delegate;
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || m_impl->attached != delegate)
        return false;
    m_impl->attached = nullptr;
    return true;
}

IMEDelegate* IMEDispatcher::getAttachedDelegate() const
{
    return m_impl->attached;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
    if (!text || length == 0 || !m_impl->attached)
        return;
    m_impl->attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (m_impl->attached)
        m_impl->attached->deleteBackward();
}

namespace
{

using KeyboardHandler = void (IMEDelegate::*)(IMEKeyboardNotificationInfo&);

void notifyAll(const std::list<IMEDelegate*>& registered, KeyboardHandler handler, IMEKeyboardNotificationInfo& info)
{
    // Walk a copy: a delegate may unregister itself, or another one, from its handler.
    std::list<IMEDelegate*> delegates = registered;
    // A delegate added during the walk is not in the copy and misses this notification. One
    // removed by an earlier handler fails the membership check and is skipped.
    for (IMEDelegate* delegate : delegates)
    {
        if (delegate && std::find(registered.begin(), registered.end(), delegate) != registered.end())
            (delegate->*handler)(info);
    }
}

} // namespace

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(m_impl->delegates, &IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(m_impl->delegates, &IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(m_impl->delegates, &IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(m_impl->delegates, &IMEDelegate::keyboardDidHide, info);
}

} // namespace engine
