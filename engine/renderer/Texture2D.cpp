/*
 * Turns raw pixel data, decoded images and rendered text into GL textures. initWithImage and
 * initWithString pick a target format, convert uncompressed pixels with convertDataToFormat and
 * upload one level; initWithData wraps its buffer as that single level for initWithMipmaps.
 * initWithMipmaps checks format, size and level lengths, replaces any earlier GL name, sets
 * filtering and wrapping, uploads each level and only then records size, format and the
 * position-texture program. The pixel-format table supplies the GL enums, bits per pixel and
 * compression and alpha flags that every upload and query reads. Opacity is tracked by GL name in
 * a shared set that setOpaque keeps in step on every creation, update and destruction.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/core/DeviceProtocol.h"
#include "engine/core/FontDefinition.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderContext.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace engine
{

namespace
{

// GL enums spelled out: the PVRTC and BGRA ones live in extension headers.
constexpr uint32_t kGlBgra = 0x80E1;
constexpr uint32_t kGlPvrtcRgb2 = 0x8C01;
constexpr uint32_t kGlPvrtcRgba2 = 0x8C03;
constexpr uint32_t kGlPvrtcRgb4 = 0x8C00;
constexpr uint32_t kGlPvrtcRgba4 = 0x8C02;
// Marks the format and type fields of compressed entries, which only glCompressedTexImage2D
// uploads and which take no such enums.
constexpr uint32_t kNoGlEnum = 0xFFFFFFFF;

using PF = Texture2D::PixelFormat;

// Read by initWithImage(Image*) and initWithString at each call; AUTO keeps an image's own format
// and leaves rendered text as RGBA8888.
PF s_defaultAlphaPixelFormat = PF::AUTO;

// 0 until the GPU has been probed; GL itself then refuses what is too large.
int maxTextureSize()
{
    Configuration* conf = Configuration::getInstance();
    // Also 0 when there is no Configuration; callers treat 0 as no upper limit.
    return conf ? conf->getMaxTextureSize() : 0;
}

bool gpuTakesCompressedTextures()
{
    Configuration* conf = Configuration::getInstance();
    // True when any one of the four compressed families is supported, whichever family the format
    // itself belongs to.
    return conf && (conf->supportsPVRTC() || conf->supportsETC() || conf->supportsS3TC() || conf->supportsATITC());
}

// ---- conversion ----

inline uint8_t luminance(uint8_t r, uint8_t g, uint8_t b)
{
    // Weights of 299, 587 and 114 per thousand, rounded by the added 500: pure red 255 gives 76245
    // + 500 = 76745, divided by 1000 is 76; white gives 255.
    return uint8_t((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

inline uint16_t to565(uint8_t r, uint8_t g, uint8_t b)
{
    // Keeps the top 5, 6 and 5 bits: r 255, g 128, b 0 gives 0xF800 | 0x0400 | 0 = 0xFC00.
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline uint16_t to4444(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Keeps the high nibble of each channel, red in the top nibble and alpha in the lowest.
    return uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

inline uint16_t to5551(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Alpha shrinks to one bit, set only for a of 128 or more.
    return uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Bytes one pixel of an uncompressed format takes (0 for the others).
int bytesPerPixel(PF format)
{
    // BGRA8888, compressed formats, AUTO and NONE fall to the default and give 0;
    // convertDataToFormat only divides by this for sources isConvertedPair accepts, which are all
    // non-zero.
    switch (format)
    {
    case PF::A8:
    case PF::I8:
        return 1;
    case PF::AI88:
    case PF::RGB565:
    case PF::RGBA4444:
    case PF::RGBA5551:
        return 2;
    case PF::RGB888:
        return 3;
    case PF::RGBA8888:
        return 4;
    default:
        return 0;
    }
}

// Writes one pixel given as r, g, b, a (grey sources pass I three times) in the target format. The
// luminance of grey sources is I itself.
void writePixel(PF to, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t l, unsigned char* out)
{
    // Packed 16-bit values are copied in native byte order, which is how GL reads the
    // GL_UNSIGNED_SHORT_* types.
    switch (to)
    {
    case PF::RGBA8888:
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
        break;
    case PF::RGB888:
        out[0] = r;
        out[1] = g;
        out[2] = b;
        break;
    case PF::I8:
        out[0] = l;
        break;
    case PF::A8:
        out[0] = a;
        break;
    case PF::AI88:
        out[0] = l;
        out[1] = a;
        break;
    case PF::RGB565:
    {
        uint16_t v = to565(r, g, b);
        std::memcpy(out, &v, 2);
        break;
    }
    case PF::RGBA4444:
    {
        uint16_t v = to4444(r, g, b, a);
        std::memcpy(out, &v, 2);
        break;
    }
    case PF::RGBA5551:
    {
        uint16_t v = to5551(r, g, b, a);
        std::memcpy(out, &v, 2);
        break;
    }
    // Leaves the output untouched; no pair accepted by isConvertedPair reaches it.
    default:
        break;
    }
}

// The pairs convertDataToFormat converts; for any other pair it keeps the source bytes and format.
bool isConvertedPair(PF from, PF to)
{
    switch (from)
    {
    case PF::I8:
        return to == PF::RGBA8888 || to == PF::RGB888 || to == PF::RGB565 || to == PF::AI88 || to == PF::RGBA4444 ||
               to == PF::RGBA5551;
    case PF::AI88:
        return to == PF::RGBA8888 || to == PF::RGB888 || to == PF::RGB565 || to == PF::A8 || to == PF::I8 ||
               to == PF::RGBA4444 || to == PF::RGBA5551;
    case PF::RGB888:
        return to == PF::RGBA8888 || to == PF::RGB565 || to == PF::I8 || to == PF::AI88 || to == PF::RGBA4444 ||
               to == PF::RGBA5551;
    case PF::RGBA8888:
        return to == PF::RGB888 || to == PF::RGB565 || to == PF::A8 || to == PF::I8 || to == PF::AI88 ||
               to == PF::RGBA4444 || to == PF::RGBA5551;
    default:
        return false;
    }
}

/// Bytes one uncompressed level of width x height needs, or -1 when it overflows.
int64_t levelBytes(int64_t width, int64_t height, int bitsPerPixel)
{
    // Capping each side at 2^24 keeps width x height x 32 bits within 2^53, far from int64
    // overflow.
    if (width <= 0 || height <= 0 || width > (int64_t(1) << 24) || height > (int64_t(1) << 24))
        return -1;
    // Rows are counted without padding and the result is truncated: 3 x 3 at 24 bits is 27 bytes.
    return width * height * bitsPerPixel / 8;
}

/// GL names of the live textures known to be opaque (main thread, like every GL call). Never freed:
/// textures held by other statics are destroyed after this file's statics.
std::unordered_set<uint32_t>& opaqueTextureNames()
{
    static auto* names = new std::unordered_set<uint32_t>();
    return *names;
}

} // namespace

// Each entry gives, in order, the internal format, format, type, bits per pixel, whether it is
// compressed and whether it has alpha.
const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    // Never destroyed: the texture loader may still decode while the exit handlers run.
    static const auto* infoMap = new PixelFormatInfoMap{
        {PF::BGRA8888, {kGlBgra, kGlBgra, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PF::RGBA5551, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PF::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PF::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PF::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PF::PVRTC2, {kGlPvrtcRgb2, kNoGlEnum, kNoGlEnum, 2, true, false}},
        {PF::PVRTC2A, {kGlPvrtcRgba2, kNoGlEnum, kNoGlEnum, 2, true, true}},
        {PF::PVRTC4, {kGlPvrtcRgb4, kNoGlEnum, kNoGlEnum, 4, true, false}},
        {PF::PVRTC4A, {kGlPvrtcRgba4, kNoGlEnum, kNoGlEnum, 4, true, true}},
    };
    return *infoMap;
}

const Texture2D::PixelFormatInfo* Texture2D::findPixelFormatInfo(PixelFormat format)
{
    const auto& infoMap = getPixelFormatInfoMap();
    auto found = infoMap.find(format);
    // Null for formats without an entry, such as AUTO and NONE, which initWithMipmaps then
    // refuses.
    return found == infoMap.end() ? nullptr : &found->second;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    // Existing textures keep their format; only later initWithImage(Image*) and initWithString
    // calls read the new value.
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat;
}

// When nothing is converted, *outData aliases the input and the source format is returned, so
// callers free *outData only when it differs from data.
Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat from,
                                                      PixelFormat to, unsigned char** outData, ssize_t* outDataLen)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    if (to == from || to == PF::AUTO || !data || dataLen <= 0 || !isConvertedPair(from, to))
        return from;

    // Both sizes are non-zero here because the pair passed isConvertedPair.
    const int inBytes = bytesPerPixel(from);
    const int outBytes = bytesPerPixel(to);
    // Bytes beyond the last whole pixel are dropped: 13 bytes of RGB888 make 4 pixels; 4 pixels to
    // RGBA4444 fill 8 bytes.
    const ssize_t pixels = dataLen / inBytes;
    auto* out = static_cast<unsigned char*>(std::malloc(size_t(pixels) * outBytes));
    // On allocation failure the unconverted data is uploaded in its own format.
    if (!out)
        return from;
    for (ssize_t i = 0; i < pixels; ++i)
    {
        const unsigned char* s = data + i * inBytes;
        uint8_t r, g, b, a, l;
        switch (from)
        {
        case PF::I8:
            r = g = b = l = s[0];
            a = 255;
            break;
        case PF::AI88:
            r = g = b = l = s[0];
            a = s[1];
            break;
        case PF::RGB888:
            r = s[0];
            g = s[1];
            b = s[2];
            a = 255;
            l = luminance(r, g, b);
            break;
        // Only RGBA8888 sources reach this branch.
        default:
            r = s[0];
            g = s[1];
            b = s[2];
            a = s[3];
            l = luminance(r, g, b);
            break;
        }
        writePixel(to, r, g, b, a, l, out + i * outBytes);
    }
    *outData = out;
    *outDataLen = pixels * outBytes;
    return to;
}

// The largest of 8, 4, 2 and 1 dividing the row length, so GL expects no padding between tightly
// packed rows: 30 pixels of RGB888 are 90 bytes, giving 2; 16 pixels of RGBA8888 are 64 bytes,
// giving 8.
int Texture2D::unpackAlignmentForRow(int64_t rowBytes)
{
    if (rowBytes % 8 == 0)
        return 8;
    if (rowBytes % 4 == 0)
        return 4;
    if (rowBytes % 2 == 0)
        return 2;
    return 1;
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D()
{
    // Clearing opacity before the name is deleted keeps the shared set from holding a number GL
    // may hand out again.
    setGLProgram(nullptr);
    setOpaque(false);
    if (m_name)
        GL::deleteTexture(m_name);
}

void Texture2D::setOpaque(bool opaque)
{
    // A texture without a GL name is never opaque, so the shared set holds only non-zero names.
    m_opaque = opaque && m_name;
    if (m_opaque)
        opaqueTextureNames().insert(m_name);
    else if (m_name)
        opaqueTextureNames().erase(m_name);
}

bool Texture2D::isOpaqueTextureName(uint32_t name)
{
    const std::unordered_set<uint32_t>& names = opaqueTextureNames();
    // Name 0 always gives false.
    return name && names.find(name) != names.end();
}

bool Texture2D::initWithMipmaps(const MipmapInfo* levels, int count, PixelFormat format, int pixelsWide, int pixelsHigh)
{
    // At most 16 levels are taken.
    if (!levels || count < 1 || count > 16)
        return false;
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    if (!info)
    {
        logWarning("Texture2D: pixel format %d cannot be uploaded", int(format));
        return false;
    }
    if (info->compressed && !gpuTakesCompressedTextures())
    {
        logWarning("Texture2D: the GPU takes no compressed textures");
        return false;
    }
    const int maxSize = maxTextureSize();
    // A maximum of 0 skips only the upper bound; sizes below 1 are always refused.
    if (pixelsWide < 1 || pixelsHigh < 1 || (maxSize > 0 && (pixelsWide > maxSize || pixelsHigh > maxSize)))
    {
        logWarning("Texture2D: size %d x %d cannot be uploaded", pixelsWide, pixelsHigh);
        return false;
    }
    // Refuse short levels before GL reads past them.
    for (int i = 0, w = pixelsWide, h = pixelsHigh; i < count; ++i)
    {
        // Each level halves both sides, floored at 1, and compressed levels need only a positive
        // length: 5 x 3 RGBA8888 needs 60 bytes, then 8 for 2 x 1, then 4 for 1 x 1.
        if (!levels[i].address || levels[i].len <= 0)
            return false;
        if (!info->compressed && levels[i].len < levelBytes(w, h, info->bpp))
        {
            logWarning("Texture2D: level %d holds %d bytes, %d x %d needs %lld", i, levels[i].len, w, h,
                       static_cast<long long>(levelBytes(w, h, info->bpp)));
            return false;
        }
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }

    int alignment = 1;
    // Compressed and mipmapped uploads use an alignment of 1; a single uncompressed level uses its
    // row's alignment, such as 2 for 3 pixels of RGB565 (6 bytes).
    if (!info->compressed && count == 1)
        alignment = unpackAlignmentForRow(int64_t(pixelsWide) * info->bpp / 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // Reinitialising drops the earlier texture, clearing its opacity before its name goes.
    if (m_name)
    {
        setOpaque(false);
        GL::deleteTexture(m_name);
        m_name = 0;
    }
    glGenTextures(1, &m_name);
    GL::bindTexture2D(m_name);
    // A name GL hands out again must not keep an earlier texture's opacity.
    setOpaque(false);

    const bool mipmapped = count > 1;
    // Mipmapped textures sample the nearest level; smoothing only changes filtering inside a
    // level.
    GLint minFilter = m_antialiasEnabled ? (mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                         : (mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Errors from the parameter calls are only logged; the upload still goes ahead.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR)
        logError("OpenGL error 0x%04X in %s %s %d\n", err, __FILE__, "initWithMipmaps", __LINE__);

    // On a refused level the new name stays in m_name while size, format and program keep their
    // earlier values, since they are set only after every level succeeds.
    for (int i = 0, w = pixelsWide, h = pixelsHigh; i < count; ++i)
    {
        if (info->compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, w, h, 0, levels[i].len, levels[i].address);
        else
            glTexImage2D(GL_TEXTURE_2D, i, GLint(info->internalFormat), w, h, 0, info->format, info->type,
                         levels[i].address);
        err = glGetError();
        if (err != GL_NO_ERROR)
        {
            logError("Texture2D: GL refused level %d (%d x %d): error 0x%04X", i, w, h, err);
            return false;
        }
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }

    // Stored in pixels; getContentSize divides by the content scale.
    m_contentSize = Size(float(pixelsWide), float(pixelsHigh));
    m_pixelsWide = pixelsWide;
    m_pixelsHigh = pixelsHigh;
    m_pixelFormat = format;
    m_maxS = 1.0f;
    m_maxT = 1.0f;
    // initWithImage and initWithString set premultiplication afterwards when they succeed.
    m_hasPremultipliedAlpha = false;
    m_hasMipmaps = mipmapped;
    GLProgramCache* programs = GLProgramCache::getInstance();
    // Without a program cache the texture ends with no program.
    setGLProgram(programs ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE) : nullptr);
    return true;
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size&)
{
    // The level length is stored as an int, so longer buffers are refused; the size argument is
    // not used.
    if (!data || dataLen <= 0 || dataLen > 0x7FFFFFFF)
        return false;
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = int(dataLen);
    return initWithMipmaps(&level, 1, format, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithImage(Image* image)
{
    // Uses the default format as it stands at this call.
    return initWithImage(image, s_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (!image || !image->getData())
        return false;
    const int maxSize = maxTextureSize();
    if (maxSize > 0 && (image->getWidth() > maxSize || image->getHeight() > maxSize))
    {
        logWarning("Texture2D: image of %d x %d is larger than the maximum texture size %d", image->getWidth(),
                   image->getHeight(), maxSize);
        return false;
    }

    const PixelFormat imageFormat = image->getRenderFormat();
    // NONE and AUTO keep the image's own render format.
    const PixelFormat wanted = (format == PF::NONE || format == PF::AUTO) ? imageFormat : format;

    // Mipmapped and compressed images go up unconverted in the image's format, and their
    // premultiplication and opacity stay false as initWithMipmaps left them.
    if (image->getNumberOfMipmaps() > 1)
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat, image->getWidth(),
                               image->getHeight());
    if (image->isCompressed())
        return initWithData(image->getData(), image->getDataLen(), imageFormat, image->getWidth(), image->getHeight(),
                            Size(float(image->getWidth()), float(image->getHeight())));

    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    // Gives wanted when converted, otherwise the image's format with its own bytes.
    PixelFormat uploaded =
        convertDataToFormat(image->getData(), image->getDataLen(), imageFormat, wanted, &converted, &convertedLen);
    bool ok = initWithData(converted, convertedLen, uploaded, image->getWidth(), image->getHeight(),
                           Size(float(image->getWidth()), float(image->getHeight())));
    // Frees only a buffer convertDataToFormat allocated.
    if (converted != image->getData())
        std::free(converted);
    if (ok)
    {
        m_hasPremultipliedAlpha = image->hasPremultipliedAlpha();
        // Any conversion keeps full alpha full, and a format without alpha is opaque by itself.
        const PixelFormatInfo* info = findPixelFormatInfo(uploaded);
        setOpaque(image->isOpaque() || (info && !info->compressed && !info->alpha));
    }
    return ok;
}

bool Texture2D::initWithString(const std::string& text, const FontDefinition& definition)
{
    if (text.empty())
        return false;
    // The flags combine by OR: top 0x10, centre 0x30, bottom 0x20, with left 0x1, centre 0x3 and
    // anything else 0x2, so centred text passes 0x33; any other vertical alignment refuses.
    int vertical = 0;
    switch (definition.vertAlignment)
    {
    case TextVAlignment::TOP:
        vertical = 0x10;
        break;
    case TextVAlignment::CENTER:
        vertical = 0x30;
        break;
    case TextVAlignment::BOTTOM:
        vertical = 0x20;
        break;
    default:
        return false;
    }
    const int horizontal = definition.alignment == TextHAlignment::LEFT     ? 0x1
                           : definition.alignment == TextHAlignment::CENTER ? 0x3
                                                                            : 0x2;
    // AUTO and RGBA8888 keep the device's RGBA8888 pixels unconverted.
    const PixelFormat wanted = s_defaultAlphaPixelFormat;

    // Font size, box and stroke are scaled into pixels and the shadow is turned off: size 20 at
    // scale 2 becomes 40.
    const float scale = RenderContext::current().contentScaleFactor;
    FontDefinition scaled = definition;
    // A size outside int would make the conversion undefined; size 0 draws nothing.
    const double fontSize = static_cast<double>(definition.fontSize) * static_cast<double>(scale);
    scaled.fontSize = fontSize > -2147483649.0 && fontSize < 2147483648.0 ? static_cast<int32_t>(fontSize) : 0;
    scaled.dimensions = Size(definition.dimensions.width * scale, definition.dimensions.height * scale);
    scaled.stroke.strokeSize = definition.stroke.strokeSize * scale;
    scaled.shadow.shadowEnabled = false;

    DeviceProtocol* device = DeviceProtocol::getRegisteredInstance();
    // The missing-device warning is logged only once however often text is drawn.
    if (!device)
    {
        logOnce("Texture2D.noTextDevice", LogLevel::Warning, "Texture2D: no device registered to draw text");
        return false;
    }
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = device->getTextureDataForText(text, scaled, vertical | horizontal, width, height, premultiplied);
    if (pixels.isNull())
        return false;

    unsigned char* converted = pixels.getBytes();
    ssize_t convertedLen = pixels.getSize();
    PixelFormat uploaded = PF::RGBA8888;
    // An unconvertible wanted format leaves RGBA8888 and the device's bytes in place.
    if (wanted != PF::AUTO && wanted != PF::RGBA8888)
        uploaded =
            convertDataToFormat(pixels.getBytes(), pixels.getSize(), PF::RGBA8888, wanted, &converted, &convertedLen);
    MipmapInfo level;
    level.address = converted;
    level.len = static_cast<int>(convertedLen);
    const bool ok = initWithMipmaps(&level, 1, uploaded, width, height);
    // Frees only a buffer the conversion allocated; the device's bytes stay with pixels.
    if (converted != pixels.getBytes())
        std::free(converted);
    // Text textures leave opacity false as initWithMipmaps set it.
    if (ok)
        m_hasPremultipliedAlpha = premultiplied;
    return ok;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    const PixelFormatInfo* info = findPixelFormatInfo(m_pixelFormat);
    // The rectangle must lie inside the texture: in a 64 x 64 texture, offset 60 with width 8
    // reaches 68 and is refused; zero width or height passes.
    if (!m_name || !data || !info || info->compressed || width < 0 || height < 0 || offsetX < 0 || offsetY < 0 ||
        int64_t(offsetX) + width > m_pixelsWide || int64_t(offsetY) + height > m_pixelsHigh)
        return false;
    // New pixels may carry alpha, so the texture no longer counts as opaque.
    setOpaque(false);
    GL::bindTexture2D(m_name);
    ENGINE_GL_TRACE("glTexSubImage2D(%d, %d, %d, %d)", offsetX, offsetY, width, height);
    // Data must be in the texture's stored format; GL_UNPACK_ALIGNMENT is not set here.
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

void Texture2D::setAntiAliasTexParameters()
{
    // The flag is recorded even without a GL name, so the next initWithMipmaps uses it.
    if (m_antialiasEnabled)
        return;
    m_antialiasEnabled = true;
    if (!m_name)
        return;
    GL::bindTexture2D(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAliasTexParameters()
{
    // Mirrors setAntiAliasTexParameters with nearest filtering.
    if (!m_antialiasEnabled)
        return;
    m_antialiasEnabled = false;
    if (!m_name)
        return;
    GL::bindTexture2D(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

Size Texture2D::getContentSize() const
{
    const float scale = RenderContext::current().contentScaleFactor;
    // Pixels divided by the current content scale: 200 pixels at scale 2 is 100 points.
    return Size(m_contentSize.width / scale, m_contentSize.height / scale);
}

int Texture2D::getBitsPerPixelForFormat() const
{
    return getBitsPerPixelForFormat(m_pixelFormat);
}

int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    // 0 for formats without a table entry.
    return info ? info->bpp : 0;
}

void Texture2D::setGLProgram(GLProgram* program)
{
    // Setting the same program again does nothing.
    if (program == m_shaderProgram.get())
        return;
    m_shaderProgram.reset(program);
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    // Nine-patch data is created on the first inset recorded.
    if (!m_ninePatchInfo)
        m_ninePatchInfo = std::make_unique<NinePatchInfo>();
    // A null frame sets the texture-wide insets that frames without their own fall back to.
    if (!spriteFrame)
        m_ninePatchInfo->capInsetSize = capInsets;
    else
        m_ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
}

const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const
{
    // A default Rect is returned when no insets were ever recorded.
    static const Rect kNoInsets;
    if (!m_ninePatchInfo)
        return kNoInsets;
    if (spriteFrame)
    {
        auto found = m_ninePatchInfo->capInsetMap.find(spriteFrame);
        if (found != m_ninePatchInfo->capInsetMap.end())
            return found->second;
    }
    return m_ninePatchInfo->capInsetSize;
}

std::string Texture2D::getDescription() const
{
    // Dimensions are in pixels, not points.
    return StringUtils::format("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", m_name,
                               long(m_pixelsWide), long(m_pixelsHigh), double(m_maxS), double(m_maxT));
}

} // namespace engine
