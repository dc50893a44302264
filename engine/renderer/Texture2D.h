#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Size.h"

#include <sys/types.h> // Required for: ssize_t

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine
{

class GLProgram;
class Image;
struct FontDefinition;
class SpriteFrame;

/// One mipmap level: an address and its length in bytes (also known as `Image::MipmapInfo`).
struct MipmapInfo
{
    unsigned char* address = nullptr;
    int len = 0;
};

/// Cap insets of a nine-patch texture and of the sprite frames cut from it.
struct NinePatchInfo
{
    Rect capInsetSize;
    /// Frames are not retained.
    std::unordered_map<SpriteFrame*, Rect> capInsetMap;
};

/// A GL texture made from pixels in memory, and the engine's pixel formats.
///
/// A texture is created empty (GL name 0) and receives its GL texture from one of the init operations; a
/// second init replaces it. It keeps no copy of its pixels. Every init checks its input before touching GL
/// (positive sizes, a known format, enough bytes for every level) and reports an upload that GL refuses as
/// failure. Engine thread only, except the pixel-format table, which any thread may read.
class Texture2D : public Ref
{
public:
    enum class PixelFormat : int32_t
    {
        NONE = -1,
        /// The format the data already has.
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGBA5551 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
    };

    /// How a pixel format is handed to GL.
    struct PixelFormatInfo
    {
        uint32_t internalFormat;
        uint32_t format;
        uint32_t type;
        int32_t bpp;
        bool compressed;
        bool alpha;
    };

    using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

    /// The thirteen formats GL can take. Built on first use and never changed, so any thread may read it.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    /// The row of `format`, or null when it has none (NONE, AUTO, ETC, S3TC and ATC).
    static const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

    /// The format images with alpha are converted to; AUTO (keep) at start.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    /// Converts 8-bit pixel data (I8, AI88, RGB888, RGBA8888) to another format. Hands out either a new
    /// buffer (malloc; the caller frees it) and returns `to`, or the input unchanged and returns `from` when
    /// the pair is not converted or no memory is left. A trailing partial pixel is ignored.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat from, PixelFormat to,
                                           unsigned char** outData, ssize_t* outDataLen);

    /// Unpack alignment for one uncompressed level whose rows hold `rowBytes` bytes: 8, 4, 2 or 1.
    static int unpackAlignmentForRow(int64_t rowBytes);

    Texture2D();
    ~Texture2D() override;

    /// Uploads `count` levels (level 0 is `pixelsWide` x `pixelsHigh`, each next one half the size, at least
    /// 1). False, with the texture unchanged, for no levels, a format without a row, a compressed format
    /// the GPU cannot take, a size below 1 or above the GPU's maximum, or a level shorter than its size
    /// needs; false too when GL refuses a level.
    bool initWithMipmaps(const MipmapInfo* levels, int count, PixelFormat format, int pixelsWide, int pixelsHigh);
    /// One level; the content size argument is not used (it becomes the pixel size).
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    /// Uploads a decoded image converted to the default alpha pixel format.
    bool initWithImage(Image* image);
    /// Uploads a decoded image converted to `format` (NONE and AUTO keep the image's format). Images with
    /// mipmap levels or compressed data are uploaded unchanged. Returns the upload's result.
    bool initWithImage(Image* image, PixelFormat format);
    /// The text drawn by the registered device (DeviceProtocol) with `definition` scaled to pixels by the
    /// current content scale factor, uploaded as RGBA8888 or converted to the default alpha pixel format.
    /// False for an empty text, a vertical alignment outside TOP/CENTER/BOTTOM, no device, or nothing drawn.
    bool initWithString(const std::string& text, const FontDefinition& definition);
    /// Replaces a rectangle of level 0 with data already in the texture's format. False without a GL name,
    /// for a rectangle outside the texture or a format without a row.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    /// Linear filtering (the default); touches GL only when it changes.
    void setAntiAliasTexParameters();
    /// Nearest filtering; touches GL only when it changes.
    void setAliasTexParameters();
    bool isAntiAliasEnabled() const { return m_antialiasEnabled; }

    PixelFormat getPixelFormat() const { return m_pixelFormat; }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    uint32_t getName() const { return m_name; }
    float getMaxS() const { return m_maxS; }
    float getMaxT() const { return m_maxT; }
    void setMaxS(float maxS) { m_maxS = maxS; }
    void setMaxT(float maxT) { m_maxT = maxT; }
    bool hasPremultipliedAlpha() const { return m_hasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_hasMipmaps; }
    /// Whether every texel is known to be fully opaque: made from an image known to be opaque
    /// (`Image::isOpaque`) and not updated since. False when not known.
    bool isOpaque() const { return m_opaque; }
    /// The same by GL texture name, for code that holds only the name (render commands); false for
    /// names no live texture has.
    static bool isOpaqueTextureName(uint32_t name);
    const Size& getContentSizeInPixels() const { return m_contentSize; }
    /// The content size in points: pixels divided by the current render context's content scale factor.
    Size getContentSize() const;
    /// Bits per pixel of the texture's format; 0 for NONE, AUTO and formats without a row.
    int getBitsPerPixelForFormat() const;
    static int getBitsPerPixelForFormat(PixelFormat format);

    /// The program that draws the texture on its own; retained.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return m_shaderProgram.get(); }

    /// A null frame sets the texture's own cap insets, any other frame its entry.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return m_ninePatchInfo != nullptr; }
    /// The frame's insets, or the texture's own for a null or unknown frame (a zero rect without any).
    const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    virtual std::string getDescription() const;

private:
    void setOpaque(bool opaque);

    PixelFormat m_pixelFormat = PixelFormat::AUTO;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    uint32_t m_name = 0;
    float m_maxS = 0.0f;
    float m_maxT = 0.0f;
    Size m_contentSize;
    bool m_hasPremultipliedAlpha = false;
    bool m_hasMipmaps = false;
    bool m_opaque = false;
    RefPtr<GLProgram> m_shaderProgram;
    bool m_antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> m_ninePatchInfo;
};

} // namespace engine
