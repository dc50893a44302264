#pragma once

#include "engine/core/Ref.h"
#include "engine/renderer/Texture2D.h"

#include <sys/types.h> // Required for: ssize_t

#include <cstdint>
#include <string>

namespace engine
{

class FileUtils;
struct TGAImage;

namespace detail
{
struct PvrLevelWalk;
} // namespace detail

/// The pixels of one decoded image file, ready to become a texture.
///
/// An Image is used for one decode: construct, call one init operation, read the result, release. The
/// format is recognised from the first bytes (the file name plays no part), after removing one ENZ or gzip
/// envelope. Every decoder treats its input as hostile: reads are bounds-checked, sizes are checked without
/// overflow against `kMaxDecodedBytes` before anything is allocated, and a truncated or corrupt file is a
/// failure. A failed init leaves no pixels (null data, length 0); a file init that fails logs it once per
/// path, and a refused GPU-compressed container header is logged.
///
/// An Image belongs to one thread at a time; `initWithImageFileThreadSafe` may run on a loader thread.
class Image : public Ref
{
public:
    enum class Format : int32_t
    {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        /// PKM files.
        ETC = 5,
        /// DDS files.
        S3TC = 6,
        /// KTX files.
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNKNOWN = 10,
    };

    /// One mipmap level: an address inside (or beside) the image's data and its length in bytes.
    using MipmapInfo = engine::MipmapInfo;

    static constexpr int kMaxMipmaps = 16;
    /// Largest pixel buffer a decode may produce (256 MiB, a 8192 x 8192 RGBA image).
    static constexpr int64_t kMaxDecodedBytes = 256 * 1024 * 1024;

    Image();
    ~Image() override;

    /// Resolves `path` through the file utilities and decodes the file. False when it cannot be read or
    /// decoded; that logs one Warning naming the path and the reason (once per path).
    bool initWithImageFile(const std::string& path);
    /// As `initWithImageFile` for a path that is already full; asks nothing of the path resolution, so the
    /// texture cache's loader thread may call it.
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    /// Decodes bytes held in memory; the caller keeps them.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    /// Copies width x height RGBA8888 pixels. False for a size below 1, a buffer shorter than
    /// width x height x 4 bytes, or one above `kMaxDecodedBytes`. `bitsPerComponent` is not used.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    /// Decoders of a single format, without envelope removal or detection.
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    /// Takes over the pixels of a TGA record with status 0 (true colour 16/24/32 bits, grey 8 bits).
    bool initWithTGAData(TGAImage* tga);

    /// The format recognised from the first bytes; never reads past `dataLen`.
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

    unsigned char* getData() const { return m_data; }
    ssize_t getDataLen() const { return m_dataLen; }
    Format getFileType() const { return m_fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return m_renderFormat; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getNumberOfMipmaps() const { return m_numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return m_mipmaps; }
    bool hasPremultipliedAlpha() const { return m_hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return m_filePath; }

    /// The alpha and compressed columns of the render format's row; false for a format without a row.
    bool hasAlpha() const;
    bool isCompressed() const;
    /// Whether every pixel is known to be fully opaque: a render format without alpha, or an RGBA image
    /// whose alpha was seen to be 255 throughout while it was premultiplied. False when not known.
    bool isOpaque() const;

    /// Writes an RGBA8888 or RGB888 image as PNG (when the lower-cased path contains ".png") or as JPEG at
    /// full quality, dropping alpha for JPEG and when `isToRGB`. The file is written beside the target and
    /// renamed over it, so a failure leaves any earlier file intact. Returns whether the file was written.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    /// Whether PVR version 2 images carry premultiplied colour; set once at start-up.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

private:
    bool decode(const unsigned char* data, ssize_t dataLen);
    /// Reads and decodes the file at m_filePath; a failure logs one Warning per path.
    bool loadFile(FileUtils* files);
    // The GPU-compressed containers. Their headers are outside input: a level count above the level slots,
    // a level or metadata that runs past the data, or dimensions that overflow are refused with a log line.
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    /// Fills the levels of a PVR file; a negative count walks until `levelDataLength` is used up.
    bool walkPvrLevels(const detail::PvrLevelWalk& walk, const unsigned char* levelData, uint64_t levelDataLength,
                       int levelCount);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    /// Decodes (or, with GPU support, keeps) the 4 x 4 block levels of a DDS or KTX file. Levels start at
    /// `levelStart`; each is preceded by `sizeWordBytes` bytes of size.
    bool walkBlockLevels(const char* container, const unsigned char* data, ssize_t dataLen, uint64_t levelStart,
                         int sizeWordBytes, uint32_t width, uint32_t height, uint32_t levels, int mode,
                         bool keepCompressed);

    void premultipliedAlpha();
    /// Frees the pixels and returns to the construction state (the file path stays).
    void reset();

    unsigned char* m_data = nullptr;
    ssize_t m_dataLen = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_unpack = false;
    Format m_fileType = Format::UNKNOWN;
    Texture2D::PixelFormat m_renderFormat = Texture2D::PixelFormat::NONE;
    MipmapInfo m_mipmaps[kMaxMipmaps];
    int m_numberOfMipmaps = 0;
    bool m_hasPremultipliedAlpha = true;
    bool m_allAlphaOpaque = false; // seen while premultiplying
    std::string m_filePath;
};

} // namespace engine
