/*
 * Pins down Data's ownership rules. A copy duplicates the bytes, fastSet adopts a buffer and frees
 * any buffer held before, and a move transfers the buffer and leaves the source empty. isNull
 * holds whenever the size is zero, even while a buffer is held.
 */
#include "engine/core/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

// Allocates with malloc because fastSet takes ownership of the buffer. strlen gives the size, so
// no terminating zero is stored.
unsigned char* mallocBytes(const char* text)
{
    size_t n = std::strlen(text);
    auto* p = static_cast<unsigned char*>(std::malloc(n));
    std::memcpy(p, text, n);
    return p;
}

} // namespace

TEST(Data, EmptyAndZeroSizeAreNull)
{
    engine::Data empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.getBytes(), nullptr);
    EXPECT_EQ(empty.getSize(), 0);

    const unsigned char byte = 7;
    engine::Data zero;
    zero.copy(&byte, 0);
    EXPECT_TRUE(zero.isNull());
    EXPECT_EQ(zero.getBytes(), nullptr);
    // A negative size is treated like zero.
    zero.copy(&byte, -3);
    EXPECT_TRUE(zero.isNull());

    // A buffer with no size still counts as null.
    engine::Data adopted;
    adopted.fastSet(mallocBytes("x"), 0);
    EXPECT_NE(adopted.getBytes(), nullptr);
    // The pointer stays set, but a size of 0 still makes the Data null.
    EXPECT_TRUE(adopted.isNull());

    EXPECT_TRUE(engine::Data::Null.isNull());
}

TEST(Data, CopyIsDeep)
{
    const unsigned char bytes[] = {1, 2, 3, 0, 5};
    engine::Data a;
    a.copy(bytes, sizeof bytes);
    engine::Data b(a);
    ASSERT_EQ(b.getSize(), 5);
    // The copy holds a separate buffer with the same five bytes, including the zero.
    EXPECT_NE(b.getBytes(), a.getBytes());
    EXPECT_EQ(std::memcmp(b.getBytes(), bytes, sizeof bytes), 0);

    engine::Data c;
    c = a;
    a.getBytes()[0] = 9;
    // Changing a's first byte afterwards leaves both the copy-constructed and the copy-assigned
    // object unchanged.
    EXPECT_EQ(c.getBytes()[0], 1);
    EXPECT_EQ(b.getBytes()[0], 1);
}

// Leaks or double frees show up under AddressSanitizer.
TEST(Data, MoveReleasesOldBytesAndEmptiesSource)
{
    engine::Data target;
    target.fastSet(mallocBytes("old"), 3);
    engine::Data source;
    source.fastSet(mallocBytes("newer"), 5);
    unsigned char* moved = source.getBytes();

    target = std::move(source);
    EXPECT_EQ(target.getBytes(), moved);
    EXPECT_EQ(target.getSize(), 5);
    // After the move the source holds no bytes, so its destructor cannot free the buffer the
    // target now owns.
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(source.getBytes(), nullptr);

    engine::Data constructed(std::move(target));
    EXPECT_EQ(constructed.getBytes(), moved);
    EXPECT_EQ(target.getBytes(), nullptr);
    EXPECT_EQ(target.getSize(), 0);
}

TEST(Data, FastSetAdoptsWithoutCopyAndReplacesOldBytes)
{
    engine::Data d;
    unsigned char* first = mallocBytes("abc");
    d.fastSet(first, 3);
    EXPECT_EQ(d.getBytes(), first);
    d.fastSet(mallocBytes("de"), 2); // the first buffer is freed, not leaked
    EXPECT_EQ(d.getSize(), 2);
    d.clear();
    EXPECT_TRUE(d.isNull());
}
