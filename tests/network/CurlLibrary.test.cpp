/*
 * Checks that CurlLibrary gives back one instance whether a background open or get comes first,
 * and that a handle made through it takes an option, reports info, and builds and frees a header
 * list.
 */
#include "engine/network/CurlLibrary.h"

#include <gtest/gtest.h>

#include <string>

using engine::network::detail::CurlLibrary;

// Opening on a worker and asking on this thread meet in one library, set up once.
TEST(CurlLibrary, OpensOnceWhoeverAsksFirst)
{
    CurlLibrary::openInBackground();
    const CurlLibrary* curl = CurlLibrary::get();
    ASSERT_NE(curl, nullptr);
    // A second background open after get must leave the same instance in place.
    CurlLibrary::openInBackground();
    EXPECT_EQ(CurlLibrary::get(), curl);
    EXPECT_EQ(std::string(curl->easyStrerror(CURLE_OK)), "No error");

    CURL* handle = curl->easyInit();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl->easySetopt(handle, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    long code = -1;
    EXPECT_EQ(curl->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
    // Nothing has been performed on the handle, so no response code is known yet.
    EXPECT_EQ(code, 0);
    curl_slist* headers = curl->slistAppend(nullptr, "Accept: */*");
    ASSERT_NE(headers, nullptr);
    curl->slistFreeAll(headers);
    curl->easyCleanup(handle);
}
