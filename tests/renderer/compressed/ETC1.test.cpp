/*
 * Tests the software ETC1 decoder and the PKM header helpers with hand-packed blocks, then
 * compares the decoder with the GL driver on random blocks. block() writes two 32-bit words
 * big-endian, and pixelAt reads RGB888 output. decodeETC1Image takes blocks, output, width,
 * height, bytes per pixel and row stride; it returns 0, or -1 for an unsupported pixel size. The
 * driver comparison uploads the blocks as an ETC1 texture, draws it across the framebuffer with
 * nearest filtering and reads it back. It then counts every pixel that differs from the software
 * result.
 */
#include "engine/renderer/compressed/ETC1.h"

#include "engine/renderer/GLStateCache.h"

#include "support/GlTest.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using Rgb = std::array<int, 3>;

Rgb pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y)
{
    const uint8_t* p = rgb.data() + (y * width + x) * 3;
    return Rgb{p[0], p[1], p[2]};
}

/// A block from its two 32-bit big-endian words.
std::vector<uint8_t> block(uint32_t high, uint32_t low)
{
    return {uint8_t(high >> 24), uint8_t(high >> 16), uint8_t(high >> 8), uint8_t(high),
            uint8_t(low >> 24),  uint8_t(low >> 16),  uint8_t(low >> 8),  uint8_t(low)};
}

TEST(ETC1, IndividualModeSplitsLeftAndRight)
{
    // Base colours 0x8 (136) left and 0x2 (34) right in every channel; codewords 0 and 7; no flip.
    // Pixel (0, 0) has index 0 (+2); pixel (3, 0) index 3 (msb and lsb set: -183).
    const uint32_t high = 0x82828200u | (0u << 5) | (7u << 2);
    // The high halfword holds each pixel's index msb and the low halfword its lsb, with pixel (x,
    // y) at bit x * 4 + y, so bit 12 is pixel (3, 0).
    const uint32_t low = (1u << (16 + 12)) | (1u << 12);
    std::vector<uint8_t> out(4 * 4 * 3);
    ASSERT_EQ(engine::decodeETC1Image(block(high, low).data(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgb{138, 138, 138}));
    EXPECT_EQ(pixelAt(out, 4, 1, 3), (Rgb{138, 138, 138}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgb{0, 0, 0}));
    // Right sub-block: base 34 with codeword 7, whose smaller modifier is 47, at index 0.
    EXPECT_EQ(pixelAt(out, 4, 2, 1), (Rgb{34 + 47, 34 + 47, 34 + 47}));
}

TEST(ETC1, DifferentialModeWithFlipStacksSubBlocks)
{
    // Red base 31 with delta -1 -> 30; green 0 with delta +3; blue 16 with delta 0; codewords 1, 1; flipped.
    const uint32_t high =
        (31u << 27) | (7u << 24) | (0u << 19) | (3u << 16) | (16u << 11) | (0u << 8) | (1u << 5) | (1u << 2) | 2u | 1u;
    std::vector<uint8_t> out(4 * 4 * 3);
    ASSERT_EQ(engine::decodeETC1Image(block(high, 0).data(), out.data(), 4, 4, 3, 12), 0);
    auto widen = [](int v) { return (v << 3) | (v >> 2); };
    // Top rows use the bases, red 31 widening to 255 and green 0 to 0; bottom rows add the deltas,
    // giving red 30 and green 3; codeword 1 at index 0 adds 5.
    EXPECT_EQ(pixelAt(out, 4, 3, 1), (Rgb{255, widen(0) + 5, widen(16) + 5}));
    EXPECT_EQ(pixelAt(out, 4, 0, 2), (Rgb{widen(30) + 5, widen(3) + 5, widen(16) + 5}));
}

TEST(ETC1, DifferentialSumWrapsInFiveBits)
{
    // Red 31 + 3 wraps to 2.
    const uint32_t high = (31u << 27) | (3u << 24) | 2u;
    std::vector<uint8_t> out(4 * 4 * 3);
    engine::decodeETC1Image(block(high, 0).data(), out.data(), 4, 4, 3, 12);
    // Without flip, pixel (3, 0) is in the summed sub-block: 2 widens to 16, plus the codeword-0
    // modifier 2 gives 18.
    EXPECT_EQ(pixelAt(out, 4, 3, 0)[0], ((2 << 3) | (2 >> 2)) + 2);
}

TEST(ETC1, EdgeBlocksAreClippedToTheImage)
{
    // 5 x 5 reads four blocks and writes exactly 25 pixels.
    std::vector<uint8_t> blocks(4 * 8, 0x55);
    std::vector<uint8_t> out(5 * 3 * 6, 0xEE);
    ASSERT_EQ(engine::decodeETC1Image(blocks.data(), out.data(), 5, 5, 3, 5 * 3), 0);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i] == 0xEE, i >= 5 * 5 * 3) << i;
    // 5 x 5 rounds up to 2 x 2 blocks of 8 bytes each.
    EXPECT_EQ(engine::etc1DataSize(5, 5), 32u);
}

TEST(ETC1, SixteenBitOutputAndBadPixelSize)
{
    // Bytes 0 to 2 give each channel a left base of 0xF and a right base of 0; byte 3 is zero,
    // which means individual mode, codeword 0 and no flip.
    const uint32_t high = 0xF0F0F000u;
    std::vector<uint8_t> out(4 * 4 * 2);
    ASSERT_EQ(engine::decodeETC1Image(block(high, 0).data(), out.data(), 4, 4, 2, 8), 0);
    // Left sub-block is (255 - clamp) -> 255 + 2 clamped: white, 0xFFFF.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    // Right sub-block is 0 + 2 = 2 in each channel: 565 keeps none of it.
    EXPECT_EQ(out[3 * 2], 0);
    // A pixel size of 4 is not supported, so the call returns -1.
    EXPECT_EQ(engine::decodeETC1Image(block(high, 0).data(), out.data(), 4, 4, 4, 16), -1);
}

TEST(PKM, HeaderPaddingRules)
{
    // Magic and version, a big-endian format word, then padded width, padded height 8, width and
    // height 8 as big-endian 16-bit values, 16 bytes in all.
    auto header = [](int format, int paddedWidth, int width)
    {
        std::vector<uint8_t> h = {'P', 'K', 'M', ' ', '1', '0', 0, uint8_t(format)};
        for (int v : {paddedWidth, 8, width, 8})
        {
            h.push_back(uint8_t(v >> 8));
            h.push_back(uint8_t(v));
        }
        return h;
    };
    struct Case
    {
        int format, paddedWidth, width;
        bool valid;
    };
    // Only format 0 is valid, and only when the padded width equals the width rounded up to a
    // multiple of 4: 5 and 8 round to 8, 4 does not, and a padded width below the width fails.
    const Case cases[] = {{0, 8, 4, false}, {0, 8, 5, true}, {0, 8, 8, true}, {0, 4, 8, false}, {1, 8, 8, false}};
    for (const Case& c : cases)
    {
        auto h = header(c.format, c.paddedWidth, c.width);
        EXPECT_EQ(engine::isValidPKMHeader(h.data(), ptrdiff_t(h.size())), c.valid)
            << c.paddedWidth << " / " << c.width;
    }
    auto h = header(0, 8, 5);
    EXPECT_EQ(engine::getPKMWidth(h.data()), 5);
    EXPECT_EQ(engine::getPKMHeight(h.data()), 8);
    // 15 bytes is one short of the 16-byte header, so it is rejected.
    EXPECT_FALSE(engine::isValidPKMHeader(h.data(), 15));
}

class ETC1MesaTest : public test::GlTest
{
protected:
    // Compile status is not checked; a shader that fails to compile shows up as the link failure
    // asserted in the test.
    static GLuint compile(GLenum type, const char* source)
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }
};

TEST_F(ETC1MesaTest, SoftwareDecodeEqualsMesaOnRandomBlocks)
{
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The test is skipped where the driver lacks the ETC1 extension.
    if (extensions.find("GL_OES_compressed_ETC1_RGB8_texture") == std::string::npos)
        GTEST_SKIP() << "the GL driver cannot sample ETC1";

    // Random blocks, except that a differential block's base plus delta stays inside five bits: past that
    // the format defines nothing, and drivers differ from each other there.
    std::mt19937 random(20261212);
    // One 8-byte block for each 4 x 4 tile of the fixture's framebuffer size.
    std::vector<uint8_t> blocks(size_t(kWidth / 4) * (kHeight / 4) * 8);
    for (size_t at = 0; at < blocks.size(); at += 8)
    {
        bool valid = false;
        while (!valid)
        {
            for (int i = 0; i < 8; ++i)
                blocks[at + i] = uint8_t(random());
            valid = true;
            // Only differential blocks (bit 1 of byte 3) are checked; each channel byte holds a
            // 5-bit base and a 3-bit two's-complement delta, and the block is redrawn until every
            // sum lies in 0..31.
            for (int channel = 0; channel < 3 && (blocks[at + 3] & 2); ++channel)
            {
                const int base = blocks[at + channel] >> 3;
                const int delta =
                    (blocks[at + channel] & 7) >= 4 ? (blocks[at + channel] & 7) - 8 : blocks[at + channel] & 7;
                valid = valid && base + delta >= 0 && base + delta < 32;
            }
        }
    }

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The data size must equal the block count times 8, otherwise GL raises the error checked
    // below.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, kWidth, kHeight, 0, GLsizei(blocks.size()),
                           blocks.data());
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, "attribute vec2 p; varying vec2 t;"
                                          "void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }");
    GLuint fs = compile(GL_FRAGMENT_SHADER, "precision mediump float; varying vec2 t; uniform sampler2D s;"
                                            "void main() { gl_FragColor = texture2D(s, t); }");
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "s"), 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Two triangles covering clip space; the vertex shader maps p from -1..1 to texture
    // coordinates 0..1.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // The vertex data comes from a client-side array, so no array buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const std::vector<uint8_t> mesa = readPixels();

    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteTextures(1, &texture);
    // The raw GL calls above changed bindings and program outside the engine, so the engine's
    // state cache is invalidated for later tests.
    engine::GL::invalidateStateCache();

    std::vector<uint8_t> ours(size_t(kWidth) * kHeight * 3);
    ASSERT_EQ(engine::decodeETC1Image(blocks.data(), ours.data(), kWidth, kHeight, 3, kWidth * 3), 0);
    // Texture row 0 is drawn at the bottom, which read-back returns first.
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            // Read-back is RGBA at four bytes per pixel; only the first three bytes are compared
            // with the RGB decode.
            const uint8_t* m = mesa.data() + (y * kWidth + x) * 4;
            const uint8_t* o = ours.data() + (y * kWidth + x) * 3;
            // Only the first five mismatches are reported, but every mismatch is counted.
            if (std::memcmp(m, o, 3) != 0 && ++mismatches <= 5)
            {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): Mesa " << int(m[0]) << " " << int(m[1]) << " "
                              << int(m[2]) << ", ours " << int(o[0]) << " " << int(o[1]) << " " << int(o[2]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
