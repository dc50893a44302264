#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::network
{

class HttpRequest;

/// The answer to one request; holds (retains) its request.
///
/// `succeed` is true once the transfer completed at the HTTP level, whatever
/// the status code; a transfer that failed below HTTP has `succeed` false,
/// code -1 and a description in the error text.
class HttpResponse : public Ref
{
public:
    /// The most bytes an error text keeps.
    static constexpr size_t kMaxErrorLength = 255;

    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return m_request.get(); }

    bool isSucceed() const { return m_succeed; }
    void setSucceed(bool succeed) { m_succeed = succeed; }

    /// The body as received (empty when it went to the request's file).
    const std::vector<char>& getResponseData() const { return m_responseData; }
    std::vector<char>& responseData() { return m_responseData; }

    /// "HTTP/1.1 <code> <reason>", then one "Name: value" line per header
    /// field in received order, lines joined by a line feed, none at the end.
    const std::vector<char>& getResponseHeader() const { return m_responseHeader; }
    std::vector<char>& responseHeader() { return m_responseHeader; }

    int64_t getResponseCode() const { return m_responseCode; }
    void setResponseCode(int64_t code) { m_responseCode = code; }

    const std::string& getErrorBuffer() const { return m_errorBuffer; }
    /// Keeps at most kMaxErrorLength bytes, never splitting a UTF-8 sequence.
    void setErrorBuffer(const std::string& text);

private:
    RefPtr<HttpRequest> m_request;
    bool m_succeed = false;
    std::vector<char> m_responseData;
    std::vector<char> m_responseHeader;
    int64_t m_responseCode = 0;
    std::string m_errorBuffer;
};

} // namespace engine::network
