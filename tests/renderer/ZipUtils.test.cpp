/*
 * Tests ZipUtils' in-memory inflation of zlib, gzip and ENZ-wrapped streams. The fixtures build
 * these streams from a fixed pseudo-random sample. On success the output buffer is handed back and
 * released here with std::free through a unique_ptr. On failure the length must be 0 (-1 for ENZ)
 * and the output pointer null. The cases cover output growing past the first buffer, every
 * truncated prefix, an inclusive output cap, garbage and empty input, and each checked ENZ header
 * field.
 */
#include "engine/renderer/ZipUtils.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using engine::ZipUtils;
using test::Bytes;

namespace
{

struct FreeDeleter
{
    // Output buffers are released with std::free, so wrapping them in a unique_ptr with this
    // deleter frees them on every exit path, including a failed ASSERT.
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

// A linear congruential generator with a fixed seed, so every run gives the same bytes, each in
// 0..6.
Bytes sample(size_t size)
{
    Bytes data(size);
    uint32_t state = 12345;
    for (auto& b : data)
    {
        state = state * 1103515245u + 12345u;
        // Low entropy so that it compresses, but not a single run.
        b = uint8_t((state >> 16) % 7);
    }
    return data;
}

Bytes inflateAll(const Bytes& in, ssize_t* length, ssize_t hint = 256 * 1024,
                 ssize_t cap = ZipUtils::kMaxInflatedLength)
{
    // A non-null sentinel, so the check below proves a failing call overwrites the pointer with
    // null rather than leaving it as it was.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    *length = ZipUtils::inflateMemoryWithHint(in.data(), ssize_t(in.size()), &out, hint, cap);
    // Owned before any check, so the buffer is freed even when an expectation fails.
    Buffer owned(out);
    if (*length <= 0)
    {
        EXPECT_EQ(out, nullptr);
        return {};
    }
    return Bytes(out, out + *length);
}

} // namespace

TEST(ZipUtils, ZlibAndGzipStreamsOfTheSameDataInflateAlike)
{
    Bytes data = sample(5000);
    for (const Bytes& wrapped : {test::zlibWrap(data), test::gzipWrap(data)})
    {
        unsigned char* out = nullptr;
        ssize_t length = ZipUtils::inflateMemory(wrapped.data(), ssize_t(wrapped.size()), &out);
        Buffer owned(out);
        ASSERT_EQ(length, ssize_t(data.size()));
        EXPECT_EQ(Bytes(out, out + length), data);
    }
}

TEST(ZipUtils, OutputGrowsPastTheFirstBufferAndReportsTheExactLength)
{
    // Three times the default 256 KiB hint plus 17 bytes, so the output must grow past the first
    // buffer and the exact length is not a multiple of the hint.
    Bytes data = sample(3 * 256 * 1024 + 17);
    ssize_t length = 0;
    Bytes out = inflateAll(test::gzipWrap(data), &length);
    EXPECT_EQ(length, ssize_t(data.size()));
    EXPECT_EQ(out, data);
    // A tiny hint grows the same way.
    out = inflateAll(test::zlibWrap(data), &length, 1);
    EXPECT_EQ(out, data);
}

TEST(ZipUtils, EveryTruncatedStreamFailsInsteadOfLooping)
{
    Bytes wrapped = test::zlibWrap(sample(3000));
    // n runs from 0 to one short of the full stream, so every proper prefix, the empty one
    // included, is tried; a hint of 64 makes the output grow several times before the input runs
    // out.
    for (size_t n = 0; n < wrapped.size(); ++n)
    {
        Bytes prefix(wrapped.begin(), wrapped.begin() + ssize_t(n));
        ssize_t length = -1;
        inflateAll(prefix, &length, 64);
        EXPECT_EQ(length, 0) << "prefix of " << n << " bytes";
    }
}

TEST(ZipUtils, OutputAboveTheCapFails)
{
    // 1 MiB of zeros inflates to exactly 1 << 20 bytes, so a cap one byte smaller must fail and a
    // cap equal to it must succeed: the cap is inclusive.
    Bytes data(1 << 20, 0);
    ssize_t length = -1;
    inflateAll(test::gzipWrap(data), &length, 1024, (1 << 20) - 1);
    EXPECT_EQ(length, 0);
    inflateAll(test::gzipWrap(data), &length, 1024, 1 << 20);
    EXPECT_EQ(length, 1 << 20);
}

TEST(ZipUtils, GarbageAndEmptyInputFail)
{
    Bytes garbage = {0x1F, 0x8B, 0x08, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x03, 0x55, 0x55, 0x55};
    ssize_t length = -1;
    inflateAll(garbage, &length);
    EXPECT_EQ(length, 0);
    unsigned char* out = nullptr;
    // A null input with a positive length and a non-null input of length 0 both fail with 0 and
    // leave out null.
    EXPECT_EQ(ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(ZipUtils::inflateMemory(garbage.data(), 0, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtils, EnvelopeSignatures)
{
    Bytes enz = test::enzWrap(sample(100));
    EXPECT_TRUE(ZipUtils::isENZBuffer(enz.data(), ssize_t(enz.size())));
    // Fewer than 16 bytes is refused even though the signature bytes are intact.
    EXPECT_FALSE(ZipUtils::isENZBuffer(enz.data(), 15));
    // Byte 3 selects the variant: 'p' is still accepted as an ENZ signature, 'x' is not.
    enz[3] = 'p';
    EXPECT_TRUE(ZipUtils::isENZBuffer(enz.data(), 16));
    enz[3] = 'x';
    EXPECT_FALSE(ZipUtils::isENZBuffer(enz.data(), 16));

    const unsigned char gz[] = {0x1F, 0x8B};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    // Null input is refused even with a length that would cover both signature bytes.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(nullptr, 2));
}

TEST(ZipUtils, EnzReportsTheRealLengthAndRefusesBadHeaders)
{
    Bytes data = sample(4000);
    struct Case
    {
        const char* name;
        Bytes input;
        ssize_t expected;
    };
    // Bytes 7, 5 and 3 are patched to make a version 3 header, compression type 1 and an
    // enciphered header; inflateENZBuffer must refuse each.
    Bytes version3 = test::enzWrap(data);
    version3[7] = 3;
    Bytes compressed = test::enzWrap(data);
    compressed[5] = 1;
    Bytes enciphered = test::enzWrap(data);
    enciphered[3] = 'p';
    Bytes truncated = test::enzWrap(data);
    truncated.resize(truncated.size() - 10);
    Bytes headerOnly = test::enzWrap(data);
    headerOnly.resize(16);
    // A header length above the real data still returns the real length; a claim that is smaller,
    // zero or above the cap fails with -1.
    const Case cases[] = {
        {"exact length", test::enzWrap(data), ssize_t(data.size())},
        {"header claims more", test::enzWrap(data, 100000), ssize_t(data.size())},
        {"header claims less", test::enzWrap(data, 100), -1},
        {"header claims 0", test::enzWrap(data, 0), -1},
        {"header claims above the cap", test::enzWrap(data, 0xFFFFFFFFll), -1},
        {"version 3", version3, -1},
        {"compression type 1", compressed, -1},
        {"enciphered", enciphered, -1},
        {"truncated stream", truncated, -1},
        {"header only", headerOnly, -1},
    };
    for (const Case& c : cases)
    {
        // Same sentinel as in inflateAll; a failing call must reset it to null.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        ssize_t length = ZipUtils::inflateENZBuffer(c.input.data(), ssize_t(c.input.size()), &out);
        // On failure out may still hold the sentinel if that check fails, so only a successful
        // result is handed to std::free.
        Buffer owned(length > 0 ? out : nullptr);
        EXPECT_EQ(length, c.expected) << c.name;
        if (length > 0)
            EXPECT_EQ(Bytes(out, out + length), data) << c.name;
        else
            EXPECT_EQ(out, nullptr) << c.name;
    }
}
