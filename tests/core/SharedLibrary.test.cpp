/*
 * Tests SharedLibrary's open and bind helpers against the system C library. open returns a handle
 * or null, and bind fills a typed function pointer from a symbol and returns whether the symbol
 * was found. Each failure is logged as a warning that starts with the tag passed as the first
 * argument, and the tests check for those lines in the captured log.
 */
#include "engine/core/SharedLibrary.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SharedLibrary, BindsWhatTheLibraryHasAndNamesWhatItLacks)
{
    test::LogCapture log;
    void* libc = engine::SharedLibrary::open("Test", "libc.so.6");
    ASSERT_NE(libc, nullptr);
    // bind takes the symbol's type from the pointer it fills, here strlen's own type.
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(engine::SharedLibrary::bind("Test", libc, "strlen", length));
    EXPECT_EQ(length("four"), 4u);
    // A successful open and bind log nothing.
    EXPECT_TRUE(log.lines().empty());

    decltype(&std::strlen) missing = nullptr;
    EXPECT_FALSE(engine::SharedLibrary::bind("Test", libc, "no_such_function_here", missing));
    // A failed bind leaves the pointer null.
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(log.contains("Test: the library has no no_such_function_here", engine::LogLevel::Warning));
}

TEST(SharedLibrary, AMissingLibraryIsNullAndLogged)
{
    test::LogCapture log;
    EXPECT_EQ(engine::SharedLibrary::open("Test", "libno-such-library.so.7"), nullptr);
    EXPECT_TRUE(log.contains("Test: cannot open libno-such-library.so.7", engine::LogLevel::Warning));
}
