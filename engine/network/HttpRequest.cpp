/*
 * Defines the request's out-of-line members: the body is copied in, and the callback target is
 * retained.
 */
#include "engine/network/HttpRequest.h"

namespace engine::network
{

HttpRequest::~HttpRequest() = default;

void HttpRequest::setRequestData(const char* buffer, size_t length)
{
    if (buffer && length > 0)
        m_requestData.assign(buffer, buffer + length);
    else
        m_requestData.clear();
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    m_target.reset(target);
    // A null target also clears the selector.
    m_selector = target ? selector : nullptr;
}

} // namespace engine::network
