#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine::network
{

HttpResponse::HttpResponse(HttpRequest* request) : m_request(request) {}

HttpResponse::~HttpResponse() = default;

void HttpResponse::setErrorBuffer(const std::string& text)
{
    size_t length = text.size();
    if (length > kMaxErrorLength)
    {
        length = kMaxErrorLength;
        // Back off continuation bytes so the cut falls before a lead byte.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    m_errorBuffer.assign(text, 0, length);
}

} // namespace engine::network
