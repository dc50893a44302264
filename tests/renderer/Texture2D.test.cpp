/*
 * Tests Texture2D at two levels: first the CPU-side work, then actual uploads and draws on a live
 * GL context. The CPU side covers the pixel-format table, format conversion and the
 * unpack-alignment rule. The GL side, reached through the Texture2DGl fixture, checks upload
 * alignment, exact read-back, argument checks, filter state, sub-rectangle updates, opacity
 * tracking and point-sized content. String textures are tested through TextDevice, which registers
 * itself as the device and records what the texture asks for. The default alpha pixel format is
 * static state shared by every texture. Tests that change it save the old value and restore it at
 * the end. Several checks read parameters of whatever texture the last call left bound.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/core/FontDefinition.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"

#include "RendererTest.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using engine::Texture2D;
using PF = engine::Texture2D::PixelFormat;
using test::Bytes;

namespace
{

engine::RefPtr<Texture2D> newTexture()
{
    return engine::RefPtr<Texture2D>::adopt(new Texture2D());
}

engine::RefPtr<engine::Image> rawImage(int width, int height, const Bytes& rgba, bool premultiplied = false)
{
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    EXPECT_TRUE(image->initWithRawData(rgba.data(), ssize_t(rgba.size()), width, height, 8, premultiplied));
    return image;
}

Bytes convert(const Bytes& in, PF from, PF to, PF* result)
{
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    *result = Texture2D::convertDataToFormat(in.data(), ssize_t(in.size()), from, to, &out, &outLen);
    Bytes bytes(out, out + outLen);
    // When no conversion ran, out points at the caller's own input. Only a newly allocated result
    // is freed.
    if (out != in.data())
        std::free(out);
    return bytes;
}

uint16_t word(const Bytes& b)
{
    uint16_t v;
    // memcpy reads the 16-bit word in host byte order without needing the vector's data to be
    // aligned.
    std::memcpy(&v, b.data(), 2);
    return v;
}

GLint boundParameter(GLenum name)
{
    GLint value = 0;
    // This reads from the texture currently bound to GL_TEXTURE_2D, so it depends on the texture
    // call just made leaving its own texture bound.
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

} // namespace

TEST(Texture2D, PixelFormatTable)
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    // The table has 13 entries. The formats in the loop below are absent from it, so a lookup
    // gives nullptr and a bit depth of 0.
    EXPECT_EQ(table.size(), 13u);
    EXPECT_EQ(table.at(PF::RGBA4444).type, uint32_t(GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_EQ(table.at(PF::PVRTC4A).internalFormat, 0x8C02u);
    EXPECT_FALSE(table.at(PF::A8).alpha);
    EXPECT_TRUE(table.at(PF::AI88).alpha);
    for (PF missing : {PF::NONE, PF::AUTO, PF::ETC, PF::S3TC_DXT1, PF::ATC_RGB})
    {
        EXPECT_EQ(Texture2D::findPixelFormatInfo(missing), nullptr);
        EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(missing), 0);
    }
}

TEST(Texture2D, ConvertsOnePixelToEveryFormat)
{
    const Bytes rgba = {255, 128, 0, 255};
    PF result;
    // The source pixel is {255, 128, 0, 255}. For RGB565 each channel keeps its top bits: 255 >> 3
    // = 31, 128 >> 2 = 32, 0.
    EXPECT_EQ(word(convert(rgba, PF::RGBA8888, PF::RGB565, &result)), (31 << 11) | (32 << 5) | 0);
    EXPECT_EQ(result, PF::RGB565);
    // In RGBA4444 each channel keeps its top four bits: 15, 8, 0, 15.
    EXPECT_EQ(word(convert(rgba, PF::RGBA8888, PF::RGBA4444, &result)), (15 << 12) | (8 << 8) | (0 << 4) | 15);
    // In RGBA5551, 128 >> 3 = 16, and alpha 255 keeps only its top bit, 1.
    EXPECT_EQ(word(convert(rgba, PF::RGBA8888, PF::RGBA5551, &result)), (31 << 11) | (16 << 6) | (0 << 1) | 1);
    // I8 and AI88 take the same grey value, 151, from this pixel. AI88 adds the source alpha after
    // it.
    EXPECT_EQ(convert(rgba, PF::RGBA8888, PF::I8, &result), Bytes{151});
    EXPECT_EQ(convert(rgba, PF::RGBA8888, PF::AI88, &result), (Bytes{151, 255}));
    EXPECT_EQ(convert(rgba, PF::RGBA8888, PF::A8, &result), Bytes{255});
    EXPECT_EQ(convert(rgba, PF::RGBA8888, PF::RGB888, &result), (Bytes{255, 128, 0}));

    EXPECT_EQ(convert({9}, PF::I8, PF::RGBA8888, &result), (Bytes{9, 9, 9, 255}));
    EXPECT_EQ(convert({9, 7}, PF::AI88, PF::RGBA8888, &result), (Bytes{9, 9, 9, 7}));
    EXPECT_EQ(convert({9, 200}, PF::AI88, PF::A8, &result), Bytes{200});
    // In the AI88 to RGBA5551 case, grey 255 fills all three colour fields and alpha 255 sets the
    // alpha bit, so every bit is 1.
    EXPECT_EQ(word(convert({255, 255}, PF::AI88, PF::RGBA5551, &result)), 0xFFFF);
    // Seven RGB888 bytes hold two whole pixels. The leftover byte 7 is dropped.
    EXPECT_EQ(convert({1, 2, 3, 4, 5, 6, 7}, PF::RGB888, PF::RGBA8888, &result), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(Texture2D, PairsWithoutAConversionKeepTheData)
{
    struct Case
    {
        PF from;
        PF to;
    };
    // These pairs include a same-format pair, AUTO as the target and a compressed source. None of
    // them has a conversion.
    const Case cases[] = {{PF::I8, PF::A8},          {PF::RGBA8888, PF::BGRA8888}, {PF::RGB565, PF::RGBA8888},
                          {PF::A8, PF::RGBA8888},    {PF::RGBA8888, PF::AUTO},     {PF::RGB888, PF::RGB888},
                          {PF::PVRTC4, PF::RGBA8888}};
    const Bytes data = {1, 2, 3, 4};
    for (const Case& c : cases)
    {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        // For a pair without a conversion the data is passed through: the source format comes
        // back, out points at the input and the length is unchanged.
        EXPECT_EQ(Texture2D::convertDataToFormat(data.data(), 4, c.from, c.to, &out, &outLen), c.from);
        EXPECT_EQ(out, data.data());
        EXPECT_EQ(outLen, 4);
    }
}

TEST(Texture2D, UnpackAlignmentFollowsTheRowLength)
{
    // The alignment is the largest of 8, 4, 2 and 1 that divides the row length in bytes. 12 is
    // not a multiple of 8 but is a multiple of 4, so it gets 4. 15 is odd, so it gets 1.
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(12), 4); // RGBA8888, width 3
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(8), 8);  // RGBA8888, width 2
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(15), 1); // RGB888, width 5
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(6), 2);  // RGB565, width 3
}

class Texture2DGl : public test::RendererTest
{
protected:
    // Draws the texture over the viewport through its own program, with identity matrices.
    static void drawTexture(Texture2D* texture, int width, int height)
    {
        // Blending GL_ONE with GL_ZERO writes the texel values, alpha included, straight to the
        // framebuffer. With the viewport sized to the texture, each texel covers exactly one
        // pixel.
        test::ScopedRenderContext context;
        ASSERT_NE(texture->getGLProgram(), nullptr);
        texture->getGLProgram()->use();
        texture->getGLProgram()->setUniformsForBuiltins();
        engine::GL::bindTexture2D(texture->getName());
        engine::GL::blendFunc(GL_ONE, GL_ZERO);
        glViewport(0, 0, width, height);
        drawFullScreenQuad();
    }
};

TEST_F(Texture2DGl, UploadSetsTheUnpackAlignmentForItsRows)
{
    struct Case
    {
        PF format;
        int width;
        int bytesPerPixel;
        GLint alignment;
    };
    const Case cases[] = {
        {PF::RGBA8888, 3, 4, 4}, {PF::RGBA8888, 2, 4, 8}, {PF::RGB888, 5, 3, 1}, {PF::RGB565, 3, 2, 2}};
    for (const Case& c : cases)
    {
        // Each buffer holds two rows of the case's width, and these are the row lengths 12, 8, 15
        // and 6 bytes from the test above.
        Bytes data(size_t(c.width) * 2 * c.bytesPerPixel, 0x55);
        auto texture = newTexture();
        ASSERT_TRUE(texture->initWithData(data.data(), ssize_t(data.size()), c.format, c.width, 2, {}));
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        // Reading GL_UNPACK_ALIGNMENT right after the upload shows the value that initWithData set
        // for the upload.
        EXPECT_EQ(alignment, c.alignment) << int(c.format) << " width " << c.width;
    }
}

TEST_F(Texture2DGl, DrawnRgbaTextureReadsBackExactPixels)
{
    const int size = 4;
    Bytes pixels;
    for (int i = 0; i < size * size; ++i)
        pixels.insert(pixels.end(), {uint8_t(i * 16), uint8_t(255 - i * 8), uint8_t(i * 3 + 1), 255});
    auto image = rawImage(size, size, pixels);
    auto texture = newTexture();
    // Nearest filtering is set before the upload, so the draw returns texel values exactly and
    // never blends neighbours.
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithImage(image.get(), PF::RGBA8888));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelsWide(), size);
    EXPECT_EQ(texture->getContentSizeInPixels().width, float(size));
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getGLProgram(),
              engine::GLProgramCache::getInstance()->getGLProgram(engine::GLProgram::SHADER_NAME_POSITION_TEXTURE));
    drawTexture(texture.get(), size, size);
    // Row 0 of the data is texture row t = 0, which the quad puts at the bottom of the viewport.
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const uint8_t* p = pixels.data() + (y * size + x) * 4;
            EXPECT_EQ(readPixel(x, y), engine::Color4B(p[0], p[1], p[2], p[3])) << x << "," << y;
        }
    }
}

TEST_F(Texture2DGl, ImagesConvertToTheDefaultFormatUnlessAuto)
{
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    // A 2 x 1 RGB888 image from a TGA (stored B, G, R).
    const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 30, 20, 10, 60, 50, 40};
    // The TGA header declares a 2 × 1 image at depth 24. The image then reports RGB888 as its
    // render format.
    ASSERT_TRUE(image->initWithImageData(tga.data(), ssize_t(tga.size())));
    ASSERT_EQ(image->getRenderFormat(), PF::RGB888);

    const PF saved = Texture2D::getDefaultAlphaPixelFormat();
    // The default alpha format is static and shared by all textures, which is why it is saved
    // first and restored at the end of the test. With RGBA4444 as the default, even this
    // alpha-free image is converted.
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    auto converted = newTexture();
    EXPECT_TRUE(converted->initWithImage(image.get()));
    EXPECT_EQ(converted->getPixelFormat(), PF::RGBA4444);
    // With AUTO as the default, the image's own format is kept.
    Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
    auto kept = newTexture();
    EXPECT_TRUE(kept->initWithImage(image.get()));
    EXPECT_EQ(kept->getPixelFormat(), PF::RGB888);
    Texture2D::setDefaultAlphaPixelFormat(saved);

    auto premultiplied = newTexture();
    // The final argument marks the raw data as premultiplied, and the texture carries that flag
    // on.
    EXPECT_TRUE(premultiplied->initWithImage(rawImage(1, 1, {1, 1, 1, 1}, true).get()));
    EXPECT_TRUE(premultiplied->hasPremultipliedAlpha());
}

TEST_F(Texture2DGl, BadUploadsFailBeforeTouchingTheTexture)
{
    test::LogCapture log;
    Bytes data(16, 0xFF);
    auto texture = newTexture();
    // A 2 × 2 RGBA8888 upload needs 16 bytes. The 15-byte call is the one behind the "level 0
    // holds 15 bytes" warning checked at the end.
    EXPECT_FALSE(texture->initWithData(data.data(), 15, PF::RGBA8888, 2, 2, {}));
    EXPECT_FALSE(texture->initWithData(data.data(), 16, PF::RGBA8888, 0, 2, {}));
    // ETC, AUTO and PVRTC4 are all refused for a raw upload, as are a zero width, null data and a
    // null image.
    EXPECT_FALSE(texture->initWithData(data.data(), 16, PF::ETC, 2, 2, {}));
    EXPECT_FALSE(texture->initWithData(data.data(), 16, PF::AUTO, 2, 2, {}));
    EXPECT_FALSE(texture->initWithData(data.data(), 16, PF::PVRTC4, 2, 2, {}));
    EXPECT_FALSE(texture->initWithData(nullptr, 16, PF::RGBA8888, 2, 2, {}));
    EXPECT_FALSE(texture->initWithImage(nullptr));
    // After all these refusals no GL texture name has been created.
    EXPECT_EQ(texture->getName(), 0u);

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The image is one texel wider than the driver's limit, at four bytes per texel.
    Bytes wide(size_t(maxSize + 1) * 4, 0);
    EXPECT_FALSE(texture->initWithImage(rawImage(maxSize + 1, 1, wide).get()));
    EXPECT_TRUE(log.contains("Texture2D: image of " + std::to_string(maxSize + 1) +
                                 " x 1 is larger than the maximum texture size " + std::to_string(maxSize),
                             engine::LogLevel::Warning));
    EXPECT_EQ(texture->getName(), 0u);
    // A texture that never loaded describes itself with name 0, a 0 × 0 size and zero coordinates,
    // and has no program.
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    EXPECT_EQ(texture->getGLProgram(), nullptr);

    // Mipmap levels are each checked against their own size.
    engine::MipmapInfo levels[2] = {{data.data(), 16}, {data.data(), 3}};
    // Level 1 of a 2 × 2 texture is 1 × 1 and needs 4 bytes, so a 3-byte level is refused before
    // anything is uploaded.
    EXPECT_FALSE(texture->initWithMipmaps(levels, 2, PF::RGBA8888, 2, 2));
    levels[1].len = 4;
    EXPECT_TRUE(texture->initWithMipmaps(levels, 2, PF::RGBA8888, 2, 2));
    EXPECT_TRUE(texture->hasMipmaps());
    // After an upload with mipmaps, the bound texture uses GL_LINEAR_MIPMAP_NEAREST as its min
    // filter.
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_TRUE(log.contains("Texture2D: level 0 holds 15 bytes", engine::LogLevel::Warning));
}

TEST_F(Texture2DGl, FilteringChangesTouchGlOnlyWhenTheyChange)
{
    Bytes data(16, 0xFF);
    auto texture = newTexture();
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithData(data.data(), 16, PF::RGBA8888, 2, 2, {}));
    // Alias parameters set before the upload are applied to the new texture: nearest filtering and
    // edge clamping.
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(boundParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(boundParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // Already linear: a change made behind its back is left alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // The texture compares against its own record of the filter, not GL's. Asking again for linear
    // makes no GL call, so GL keeps the nearest filter set behind its back.
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

TEST_F(Texture2DGl, UpdateReplacesARectangleInsideTheTexture)
{
    Bytes data(16, 0);
    auto texture = newTexture();
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithData(data.data(), 16, PF::RGBA8888, 2, 2, {}));
    const Bytes red = {255, 0, 0, 255};
    // In a 2 × 2 texture x = 2 lies past the right edge and x = -1 before the left edge, so both
    // updates are refused.
    EXPECT_FALSE(texture->updateWithData(red.data(), 2, 0, 1, 1));
    EXPECT_FALSE(texture->updateWithData(red.data(), -1, 0, 1, 1));
    ASSERT_TRUE(texture->updateWithData(red.data(), 1, 1, 1, 1));
    drawTexture(texture.get(), 2, 2);
    // Texel (1, 1) is in data row 1, and that row is drawn at the top, so it lands on pixel (1,
    // 1).
    EXPECT_EQ(readPixel(1, 1), engine::Color4B(255, 0, 0, 255));
    // The rest of the texture is still zero. Because blending writes the texel's alpha, the pixel
    // reads back fully transparent.
    EXPECT_EQ(readPixel(0, 0), engine::Color4B(0, 0, 0, 0));
    // A texture with no upload behind it refuses any update.
    EXPECT_FALSE(newTexture()->updateWithData(red.data(), 0, 0, 1, 1));
}

namespace
{

/// A 2 x 1 PNG of `colorType` (6 RGBA, 2 RGB), decoded.
engine::RefPtr<engine::Image> pngImage(int colorType, const Bytes& rows)
{
    // Colour type 6 rows are four bytes per pixel (RGBA) and type 2 rows are three bytes (RGB),
    // for a 2 × 1 image.
    test::PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colorType = colorType;
    spec.rows = rows;
    const Bytes png = test::makePng(spec);
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    EXPECT_TRUE(image->initWithImageData(png.data(), ssize_t(png.size())));
    return image;
}

} // namespace

TEST_F(Texture2DGl, OpacityIsKnownOnlyForImagesSeenOpaqueAndUntilAnUpdate)
{
    auto opaque = newTexture();
    ASSERT_TRUE(opaque->initWithImage(pngImage(6, {10, 20, 30, 255, 40, 50, 60, 255}).get()));
    EXPECT_TRUE(opaque->isOpaque());
    EXPECT_TRUE(Texture2D::isOpaqueTextureName(opaque->getName()));

    auto oneTexelSeeThrough = newTexture();
    // A single texel with alpha 254 is enough to make the whole texture count as not opaque.
    ASSERT_TRUE(oneTexelSeeThrough->initWithImage(pngImage(6, {10, 20, 30, 255, 40, 50, 60, 254}).get()));
    EXPECT_FALSE(oneTexelSeeThrough->isOpaque());
    EXPECT_FALSE(Texture2D::isOpaqueTextureName(oneTexelSeeThrough->getName()));

    auto rgb = newTexture();
    // An RGB image has no alpha, so it counts as opaque without any texel being checked.
    ASSERT_TRUE(rgb->initWithImage(pngImage(2, {10, 20, 30, 40, 50, 60}).get()));
    EXPECT_TRUE(rgb->isOpaque()) << "no alpha at all";

    // Raw pixels were never looked at.
    auto raw = newTexture();
    // Raw data is never scanned for alpha, so even an all-255 alpha leaves isOpaque false.
    ASSERT_TRUE(raw->initWithImage(rawImage(1, 1, {1, 2, 3, 255}).get()));
    EXPECT_FALSE(raw->isOpaque());

    const Bytes clear = {0, 0, 0, 0};
    // Any update clears the opaque flag, because the new texels have not been scanned.
    ASSERT_TRUE(opaque->updateWithData(clear.data(), 0, 0, 1, 1));
    EXPECT_FALSE(opaque->isOpaque());
    EXPECT_FALSE(Texture2D::isOpaqueTextureName(opaque->getName()));

    const GLuint name = rgb->getName();
    rgb.reset();
    // Once the texture is released its name no longer counts as opaque, since GL may hand the same
    // name to a new texture.
    EXPECT_FALSE(Texture2D::isOpaqueTextureName(name)) << "a deleted texture's name, free for another";
}

TEST(Texture2D, NinePatchInsets)
{
    auto texture = newTexture();
    EXPECT_FALSE(texture->isContain9PatchInfo());
    // The frame pointer is only a map key and is never dereferenced, so any distinct non-null
    // value works.
    auto* frame = reinterpret_cast<engine::SpriteFrame*>(0x10);
    // The inset stored for nullptr is the one returned for frames that have no entry of their own,
    // such as 0x20 below.
    texture->addSpriteFrameCapInset(nullptr, engine::Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frame, engine::Rect(5, 6, 7, 8));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame).origin.x, 5);
    EXPECT_EQ(texture->getSpriteFrameCapInset(reinterpret_cast<engine::SpriteFrame*>(0x20)).origin.x, 1);
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr).size.height, 4);
}

TEST_F(Texture2DGl, ContentSizeIsInPoints)
{
    test::ScopedRenderContext context;
    // At a scale factor of 2, the 128 × 64 pixel texture is 64 × 32 points.
    context.contentScaleFactor = 2.0f;
    std::vector<uint8_t> data(size_t(128) * 64 * 4, 0);
    auto texture = newTexture();
    ASSERT_TRUE(texture->initWithData(data.data(), ssize_t(data.size()), PF::RGBA8888, 128, 64, {}));
    EXPECT_EQ(texture->getContentSize().width, 64.0f);
    EXPECT_EQ(texture->getContentSize().height, 32.0f);
    EXPECT_EQ(texture->getContentSizeInPixels().width, 128.0f);
}

namespace
{

/// Records what the texture asks for and answers with a fixed 2 x 1 bitmap (or nothing).
class TextDevice : public engine::DeviceProtocol
{
public:
    // The constructor saves whatever device was registered before and puts itself in its place.
    // The destructor puts the saved device back, so each TextDevice must be destroyed before the
    // one made ahead of it.
    TextDevice() : m_previous(getRegisteredInstance()) { registerInstance(this); }
    ~TextDevice() override { registerInstance(m_previous); }

    void setAccelerometerEnabled(bool) override {}
    void setAccelerometerInterval(float) override {}
    // Each call records its inputs for the test to inspect. It answers with a fixed 2 × 1 RGBA
    // bitmap flagged as premultiplied, or with empty Data when answer is false.
    engine::Data getTextureDataForText(const std::string& text, const engine::FontDefinition& definition, int alignment,
                                       int& width, int& height, bool& premultiplied) override
    {
        ++calls;
        lastText = text;
        lastDefinition = definition;
        lastAlignment = alignment;
        engine::Data data;
        if (answer)
        {
            const uint8_t pixels[8] = {10, 20, 30, 40, 128, 0, 0, 128};
            data.copy(pixels, 8);
            width = 2;
            height = 1;
            premultiplied = true;
        }
        return data;
    }

    // Setting answer to false makes the next call return no pixels.
    bool answer = true;
    int calls = 0;
    std::string lastText;
    engine::FontDefinition lastDefinition;
    int lastAlignment = 0;

private:
    engine::DeviceProtocol* m_previous;
};

} // namespace

TEST_F(Texture2DGl, StringTexturesAskTheDeviceWithTheAlignmentCodeAndPixelSizes)
{
    TextDevice device;
    test::ScopedRenderContext context;
    // A scale factor of 2 doubles the font size, the dimensions and the stroke size that the
    // device receives.
    context.contentScaleFactor = 2.0f;
    engine::FontDefinition definition;
    definition.fontName = "GameSans-Heavy";
    definition.fontSize = 15;
    definition.dimensions = engine::Size(100.5f, 20);
    definition.stroke.strokeEnabled = true;
    definition.stroke.strokeSize = 1.25f;
    definition.shadow.shadowEnabled = true;

    using H = engine::TextHAlignment;
    using V = engine::TextVAlignment;
    struct Case
    {
        V vertical;
        H horizontal;
        int code;
    };
    // The alignment code puts the vertical alignment in the high nibble and the horizontal in the
    // low: 1 for TOP or LEFT, 2 for BOTTOM or RIGHT, 3 for CENTER. The unknown horizontal value
    // H(7) gets 2, as RIGHT does.
    for (const Case& c : {Case{V::TOP, H::LEFT, 0x11}, Case{V::CENTER, H::CENTER, 0x33},
                          Case{V::BOTTOM, H::RIGHT, 0x22}, Case{V::TOP, H(7), 0x12}, Case{V::CENTER, H::LEFT, 0x31}})
    {
        definition.vertAlignment = c.vertical;
        definition.alignment = c.horizontal;
        auto texture = newTexture();
        ASSERT_TRUE(texture->initWithString("text", definition));
        EXPECT_EQ(device.lastAlignment, c.code);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        // The texture's pixel size comes from the device's bitmap, 2 × 1, not from the requested
        // dimensions.
        EXPECT_EQ(texture->getPixelsWide(), 2);
        EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    }
    EXPECT_EQ(device.lastText, "text");
    EXPECT_EQ(device.lastDefinition.fontName, "GameSans-Heavy");
    // The font size is scaled from 15 to 30. Width 100.5 becomes 201 and height 20 becomes 40.
    // Stroke 1.25 becomes 2.5, and the shadow reaches the device switched off.
    EXPECT_EQ(device.lastDefinition.fontSize, 30);
    EXPECT_EQ(device.lastDefinition.dimensions.width, 201.0f);
    EXPECT_EQ(device.lastDefinition.dimensions.height, 40.0f);
    EXPECT_EQ(device.lastDefinition.stroke.strokeSize, 2.5f);
    EXPECT_FALSE(device.lastDefinition.shadow.shadowEnabled);

    // Sizes that overflow int once scaled reach the device as 0.
    definition.fontSize = 2000000000;
    // 2000000000 × 2 does not fit in an int, so the scaled font size is sent as 0.
    newTexture()->initWithString("text", definition);
    EXPECT_EQ(device.lastDefinition.fontSize, 0);

    const int calls = device.calls;
    // An unknown vertical alignment and an empty string both fail without calling the device, so
    // the call count stays the same.
    definition.vertAlignment = V(5);
    EXPECT_FALSE(newTexture()->initWithString("text", definition));
    definition.vertAlignment = V::TOP;
    EXPECT_FALSE(newTexture()->initWithString("", definition));
    EXPECT_EQ(device.calls, calls);
    // With answer set to false the device returns no pixels, and initWithString fails.
    device.answer = false;
    EXPECT_FALSE(newTexture()->initWithString("text", definition));
}

TEST_F(Texture2DGl, StringTexturesConvertToTheDefaultAlphaFormat)
{
    TextDevice device;
    const PF saved = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    auto texture = newTexture();
    // The device's RGBA8888 bitmap is converted to the static default format, here RGBA4444.
    EXPECT_TRUE(texture->initWithString("text", engine::FontDefinition()));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    Texture2D::setDefaultAlphaPixelFormat(saved);
}
