/*
 * Checks that an HttpResponse holds a reference to its request for as long as it lives, starts
 * unsuccessful with empty data and error text, and that setErrorBuffer keeps at most 255 bytes
 * without cutting a multi-byte character in two.
 */
#include "engine/network/HttpResponse.h"

#include "engine/core/RefPtr.h"
#include "engine/network/HttpRequest.h"

#include <gtest/gtest.h>

using engine::RefPtr;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

TEST(HttpResponse, HoldsItsRequestUntilItGoes)
{
    auto request = RefPtr<HttpRequest>::adopt(new HttpRequest());
    {
        auto response = RefPtr<HttpResponse>::adopt(new HttpResponse(request.get()));
        // Two references: the test's own and the one the response took.
        EXPECT_EQ(request->getReferenceCount(), 2u);
        EXPECT_FALSE(response->isSucceed());
        EXPECT_TRUE(response->getResponseData().empty());
        EXPECT_TRUE(response->getErrorBuffer().empty());
    }
    // The response's reference was dropped when it went out of scope.
    EXPECT_EQ(request->getReferenceCount(), 1u);
}

TEST(HttpResponse, ErrorTextKeepsAtMost255BytesAndWholeCharacters)
{
    const std::string threeByte = "\xE3\x81\x82"; // one character, three bytes
    struct Case
    {
        std::string text;
        size_t expectedLength;
    };
    // The last two cases: 253 bytes plus a two-byte sequence reach exactly 255, so only the
    // trailing z is cut. With 254 bytes, the sequence would end at byte 256, so it is dropped
    // whole.
    const Case cases[] = {
        {"", 0},
        {std::string(255, 'a'), 255},
        {std::string(300, 'a'), 255},
        // 254 + 3 bytes: the character would straddle the cut, so it goes whole.
        {std::string(254, 'a') + threeByte, 254},
        // 252 + 3 = 255 bytes: fits exactly.
        {std::string(252, 'a') + threeByte + "z", 255},
        {std::string(253, 'a') + "\xC3\xA9" + "z", 255},
        {std::string(254, 'a') + "\xC3\xA9", 254},
    };
    for (const Case& c : cases)
    {
        // A response with no request is still allowed to hold error text.
        HttpResponse response(nullptr);
        response.setErrorBuffer(c.text);
        EXPECT_EQ(response.getErrorBuffer().size(), c.expectedLength) << c.text.size();
        // Whatever is kept is always a prefix of the input.
        EXPECT_EQ(response.getErrorBuffer(), c.text.substr(0, c.expectedLength));
    }
}
