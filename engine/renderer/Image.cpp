/*
 * Decodes image files held in memory into a pixel buffer plus a table of mipmap levels, and writes
 * pixel buffers back out as PNG or JPEG. initWithImageData unwraps ENZ or gzip data, detectFormat
 * picks a decoder from the leading bytes, and each decoder fills m_data, the sizes, the render
 * format and the premultiplied flag; data that matches no signature is tried as TGA. The PVR, PKM,
 * DDS and KTX paths check every header size against the data length and the decode cap before
 * allocating, then either keep the compressed levels or decode them to plain pixels. Every failure
 * ends in reset, which frees the data according to m_unpack.
 */
#include "engine/renderer/Image.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/TGAImage.h"
#include "engine/renderer/ZipUtils.h"
#include "engine/renderer/compressed/BlockCompression.h"
#include "engine/renderer/compressed/ETC1.h"
#include "engine/renderer/compressed/LittleEndian.h"
#include "engine/renderer/compressed/PVRTC.h"

// clang-format off
#include <cstdio> // Required before jpeglib.h: it uses FILE and size_t.
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/decode.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace engine
{

namespace detail
{
/// What a PVR level walk needs to know about its pixels.
struct PvrLevelWalk
{
    const char* container;
    // The format named in the file header, before devicePixelFormat replaces it.
    Texture2D::PixelFormat fileFormat;
    // Set when PVRTC levels must be decoded to RGBA8888 because the device lacks PVRTC support.
    bool decodePvrtc;
    // Set for ETC1 levels, which are always decoded to RGB888.
    bool decodeEtc;
    // Bits per pixel of the level data in the file: 2 or 4 for PVRTC, 4 for ETC1, and the device
    // format's bpp otherwise.
    int bitsPerPixel;
};
} // namespace detail

namespace
{

using PF = Texture2D::PixelFormat;

// Shared by every Image and read only by the PVR v2 path; atomic so it can be set on one thread
// and read on another without a data race.
std::atomic<bool> s_pvrHavePremultipliedAlpha{false};

// Progressive JPEGs may hold any number of scans; real files have a few dozen.
constexpr int kMaxJpegScans = 500;

/// width x height x bytesPerPixel when both sizes are positive and the product stays within the cap.
bool checkedImageBytes(int64_t width, int64_t height, int64_t bytesPerPixel, size_t* bytes)
{
    // The width test keeps width * height from overflowing: height is compared with the cap
    // divided by width, so width 1000 allows a height of at most cap / 1000.
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return false;
    if (width > Image::kMaxDecodedBytes || height > Image::kMaxDecodedBytes / width)
        return false;
    int64_t pixels = width * height;
    // The final multiply is guarded the same way, by dividing the cap instead of multiplying the
    // pixel count.
    if (pixels > Image::kMaxDecodedBytes / bytesPerPixel)
        return false;
    *bytes = size_t(pixels * bytesPerPixel);
    return true;
}

// ---- GPU-compressed containers ----

bool isPowerOfTwo(uint32_t v)
{
    // v & (v - 1) clears the lowest set bit, so only powers of two give 0: 8 & 7 is 0, but 12 & 11
    // is 8. Zero is excluded explicitly.
    return v != 0 && (v & (v - 1)) == 0;
}

/// Headers are outside input: every refusal says why, once per file.
bool refuseCompressed(const char* container, const char* reason)
{
    // Always returns false, so a caller can log and refuse in one return statement.
    logWarning("Image: %s file refused: %s", container, reason);
    return false;
}

// The tables are never destroyed: the texture loader may still decode while the exit handlers run.
const std::map<uint8_t, PF>& pvrV2Formats()
{
    // Keyed by the low byte of the PVR v2 flags word; the first call builds the map.
    static const auto* table = new std::map<uint8_t, PF>{
        {0x10, PF::RGBA4444}, {0x11, PF::RGBA5551}, {0x12, PF::RGBA8888}, {0x13, PF::RGB565},
        {0x15, PF::RGB888},   {0x16, PF::I8},       {0x17, PF::AI88},     {0x18, PF::PVRTC2A},
        {0x19, PF::PVRTC4A},  {0x1A, PF::BGRA8888}, {0x1B, PF::A8},
    };
    return *table;
}

// Named so the v3 path can test for BGRA8888 support by its pixel-format word.
constexpr uint64_t kPvr3Bgra8888 = 0x0808080861726762ULL;
constexpr uint64_t kPvr3Etc1 = 6;

const std::map<uint64_t, PF>& pvrV3Formats()
{
    // Keyed by the 64-bit pixel-format word at offset 8 of a PVR v3 header; in this table the
    // small keys map to the compressed formats.
    static const auto* table = new std::map<uint64_t, PF>{
        {kPvr3Bgra8888, PF::BGRA8888},
        {0x0808080861626772ULL, PF::RGBA8888},
        {0x0404040461626772ULL, PF::RGBA4444},
        {0x0105050561626772ULL, PF::RGBA5551},
        {0x0005060500626772ULL, PF::RGB565},
        {0x0008080800626772ULL, PF::RGB888},
        {0x0000000800000061ULL, PF::A8},
        {0x000000080000006CULL, PF::I8},
        {0x000008080000616CULL, PF::AI88},
        {0, PF::PVRTC2},
        {1, PF::PVRTC2A},
        {2, PF::PVRTC4},
        {3, PF::PVRTC4A},
        {kPvr3Etc1, PF::ETC},
    };
    return *table;
}

bool isPvrtc(PF format)
{
    return format == PF::PVRTC2 || format == PF::PVRTC2A || format == PF::PVRTC4 || format == PF::PVRTC4A;
}

bool isPvrtc2(PF format)
{
    return format == PF::PVRTC2 || format == PF::PVRTC2A;
}

/// The format the GPU is handed: ETC1 is always decoded to RGB888, PVRTC to RGBA8888 without GPU support.
PF devicePixelFormat(PF format)
{
    // ETC1 is decoded whatever the device supports, while PVRTC is kept compressed only when the
    // configuration reports support.
    if (format == PF::ETC)
        return PF::RGB888;
    if (isPvrtc(format) && !Configuration::getInstance()->supportsPVRTC())
        return PF::RGBA8888;
    return format;
}

using detail::PvrLevelWalk;

/// Bytes the file must hold for a width x height level: whole blocks for the compressed formats, plain rows
/// for the others.
uint64_t pvrLevelNeeds(const PvrLevelWalk& walk, int width, int height)
{
    // ETC1 and PVRTC sizes come from their block helpers. Other formats need whole bytes for width
    // * height * bpp bits, rounded up: 3 x 3 at 4 bits gives (36 + 7) / 8 = 5 bytes.
    if (walk.decodeEtc || walk.fileFormat == PF::ETC)
        return etc1DataSize(width, height);
    if (isPvrtc(walk.fileFormat))
        return pvrtcDataSize(width, height, isPvrtc2(walk.fileFormat));
    return (uint64_t(width) * uint64_t(height) * uint64_t(walk.bitsPerPixel) + 7) / 8;
}

/// Sum over the levels of w x h x 4 bytes, each size at least 1 and halved per level, stopping after `levels`
/// or when both sizes reach 0. False when the total passes the decode cap.
bool decodedChainBytes(uint32_t width, uint32_t height, uint32_t levels, uint64_t* total)
{
    *total = 0;
    // Example, 8 x 2 with 4 levels: 8*2*4 = 64, then 4*1*4 = 16, then 2*1*4 = 8 (height is already
    // 0 and counts as 1), then 1*1*4 = 4, for a total of 92 bytes.
    for (uint32_t i = 0; i < levels && (width || height); ++i, width >>= 1, height >>= 1)
    {
        *total += uint64_t(std::max(width, 1u)) * std::max(height, 1u) * 4;
        // Tested after each level, so the loop stops as soon as the running total passes the cap.
        if (*total > uint64_t(Image::kMaxDecodedBytes))
            return false;
    }
    return true;
}

// ---- PNG ----

struct PngSource
{
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // The remaining length is compared, rather than offset + length, so the test cannot overflow.
    // A short read goes through png_error, which ends in pngErrorCallback's long jump.
    if (length > source->size - source->offset)
        png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

[[noreturn]] void pngErrorCallback(png_structp png, png_const_charp)
{
    // Jumps back to the setjmp in pngDecodeInto or pngEncodeInto, which then return false.
    png_longjmp(png, 1);
}

// Warnings are dropped.
void pngWarningCallback(png_structp, png_const_charp) {}

// Kept by the caller so its pointers survive a long jump out of pngDecodeInto and can be freed
// afterwards.
struct PngDecode
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    unsigned char* pixels = nullptr;
    size_t pixelsLength = 0;
    int width = 0;
    int height = 0;
    int colorType = 0;
};

// Everything that must survive a long jump lives in *d, outside this frame.
bool pngDecodeInto(PngDecode* d, PngSource* source)
{
    // A long jump lands here with a nonzero value, so any libpng error after this point makes the
    // function return false.
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    png_set_read_fn(d->png, source, pngReadCallback);
    // libpng itself limits width and height to 1 << 20 pixels each, before checkedImageBytes
    // applies the byte cap.
    png_set_user_limits(d->png, 1u << 20, 1u << 20);
    // Caps any single chunk allocation at 8 MiB.
    png_set_chunk_malloc_max(d->png, 8 * 1024 * 1024);
    png_read_info(d->png, d->info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(d->png, d->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // These transforms reduce every input to 8-bit grey, grey plus alpha, RGB or RGBA. A palette
    // becomes RGB, low-depth grey expands to 8 bits, a tRNS chunk becomes an alpha channel and
    // 16-bit samples are stripped to 8.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    {
        png_set_expand_gray_1_2_4_to_8(d->png);
        bitDepth = 8;
    }
    if (png_get_valid(d->png, d->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d->png);
    if (bitDepth == 16)
        png_set_strip_16(d->png);
    else if (bitDepth < 8)
        png_set_packing(d->png);
    // Lets png_read_image fill the rows through every interlace pass.
    png_set_interlace_handling(d->png);
    // Must follow the transforms, so that the colour type and row bytes read below describe the
    // output rather than the file.
    png_read_update_info(d->png, d->info);

    d->colorType = png_get_color_type(d->png, d->info);
    int channels = 0;
    switch (d->colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        channels = 1;
        break;
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        channels = 2;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    // Any other output type is refused rather than guessed.
    default:
        return false;
    }
    size_t rowBytes = png_get_rowbytes(d->png, d->info);
    // rowBytes must equal width * channels, meaning 8 bits per channel, so the rows laid out below
    // fit exactly in the pixel buffer; a 10-pixel RGBA row must be 40 bytes.
    if (!checkedImageBytes(width, height, channels, &d->pixelsLength) || rowBytes != size_t(width) * channels)
        return false;
    d->width = int(width);
    d->height = int(height);
    d->pixels = static_cast<unsigned char*>(std::malloc(d->pixelsLength));
    d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!d->pixels || !d->rows)
        return false;
    // Rows point into the single pixel buffer, top row first.
    for (png_uint_32 i = 0; i < height; ++i)
        d->rows[i] = d->pixels + i * rowBytes;
    png_read_image(d->png, d->rows);
    png_read_end(d->png, nullptr);
    return true;
}

// ---- JPEG ----

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf recovery;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    // Returns to the setjmp in jpegDecodeInto or jpegEncodeInto and never comes back here.
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1);
}

// A warning about missing or damaged entropy data means the pixels would be made up: fail instead.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    // Levels 0 and above are trace messages and are ignored; only warnings, which have a negative
    // level, are examined.
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code)
    {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
        // jpegErrorExit does not return, so there is no fall-through into the default case.
        jpegErrorExit(cinfo);
    default:
        // Every other warning is only counted.
        cinfo->err->num_warnings++;
        break;
    }
}

// Silences libjpeg's message output.
void jpegOutputMessage(j_common_ptr) {}

void jpegProgress(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    // Stops a progressive file once its scan number passes kMaxJpegScans.
    if (dinfo->input_scan_number > kMaxJpegScans)
        jpegErrorExit(cinfo);
}

// Lives with the caller so its state survives the long jump; created records whether
// jpeg_destroy_decompress is needed.
struct JpegDecode
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager error{};
    jpeg_progress_mgr progress{};
    unsigned char* pixels = nullptr;
    size_t pixelsLength = 0;
    int width = 0;
    int height = 0;
    bool grey = false;
    bool created = false;
};

bool jpegDecodeInto(JpegDecode* d, const unsigned char* data, size_t length)
{
    d->cinfo.err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = jpegErrorExit;
    d->error.pub.emit_message = jpegEmitMessage;
    d->error.pub.output_message = jpegOutputMessage;
    // Set before jpeg_create_decompress, so errors raised inside creation also come back here.
    if (setjmp(d->error.recovery))
        return false;
    jpeg_create_decompress(&d->cinfo);
    // Set right after creation, so the caller destroys the decompressor even when a later step
    // jumps back.
    d->created = true;
    // Limits libjpeg's own working memory to the decode cap.
    d->cinfo.mem->max_memory_to_use = Image::kMaxDecodedBytes;
    d->progress.progress_monitor = jpegProgress;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    d->grey = d->cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Greyscale stays one channel; every other colour space is converted to RGB.
    d->cinfo.out_color_space = d->grey ? JCS_GRAYSCALE : JCS_RGB;
    size_t ignored = 0;
    // The header size is checked at 3 bytes per pixel before decompression starts, so oversized
    // files are refused before libjpeg allocates for them; the buffer itself is sized from the
    // output size below.
    if (!checkedImageBytes(d->cinfo.image_width, d->cinfo.image_height, 3, &ignored))
        return false;
    jpeg_start_decompress(&d->cinfo);
    const int components = d->cinfo.output_components;
    // Output must be 1 channel for grey or 3 for RGB, matching the render format the caller picks
    // from grey.
    if (components != (d->grey ? 1 : 3) ||
        !checkedImageBytes(d->cinfo.output_width, d->cinfo.output_height, components, &d->pixelsLength))
        return false;
    d->width = int(d->cinfo.output_width);
    d->height = int(d->cinfo.output_height);
    d->pixels = static_cast<unsigned char*>(std::malloc(d->pixelsLength));
    if (!d->pixels)
        return false;
    const size_t rowBytes = size_t(d->width) * components;
    while (d->cinfo.output_scanline < d->cinfo.output_height)
    {
        JSAMPROW row = d->pixels + size_t(d->cinfo.output_scanline) * rowBytes;
        // Reads one scanline at a time into its row of the buffer; reading fewer than one line
        // counts as failure.
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1)
            return false;
    }
    return true;
}

// ---- TIFF ----

struct TiffSource
{
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

// Copies up to count bytes from the current offset and returns how many were copied; at or past
// the end it returns 0.
tmsize_t tiffReadProc(thandle_t handle, void* out, tmsize_t count)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->offset >= source->size)
        return 0;
    toff_t available = source->size - source->offset;
    toff_t n = std::min<toff_t>(toff_t(count), available);
    std::memcpy(out, source->data + source->offset, size_t(n));
    source->offset += n;
    return tmsize_t(n);
}

// Writes report 0 bytes, since the source is only read.
tmsize_t tiffWriteProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t tiffSeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    // toff_t is unsigned: relative moves come as two's complement offsets.
    uint64_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? source->size : 0;
    // For example, an offset of 100 and a SEEK_CUR offset meaning -10 wrap round to 90. A target
    // past the end returns -1 and leaves the offset unchanged.
    uint64_t target = base + offset;
    if (target > source->size)
        return toff_t(-1);
    source->offset = target;
    return target;
}

int tiffCloseProc(thandle_t)
{
    return 0;
}

toff_t tiffSizeProc(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

int tiffMapProc(thandle_t, void**, toff_t*)
{
    // Returning 0 declines memory mapping, so libtiff reads through tiffReadProc.
    return 0;
}

void tiffUnmapProc(thandle_t, void*, toff_t) {}

// Swallows libtiff's errors and warnings; failures still show up through the return values checked
// by the caller.
int tiffSilentHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// ---- saving ----

void pngWriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    // Appends each chunk libpng produces to the output vector.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlushCallback(png_structp) {}

// Held by the caller so png and info survive a long jump and are destroyed exactly once.
struct PngEncode
{
    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool pngEncodeInto(PngEncode* e, const std::vector<png_bytep>* rows, int width, int height, bool alpha,
                   std::vector<unsigned char>* out)
{
    if (setjmp(png_jmpbuf(e->png)))
        return false;
    png_set_write_fn(e->png, out, pngWriteCallback, pngFlushCallback);
    // Always 8 bits per channel and not interlaced.
    png_set_IHDR(e->png, e->info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(e->png, e->info);
    png_write_image(e->png, const_cast<png_bytepp>(rows->data()));
    png_write_end(e->png, e->info);
    return true;
}

bool encodePng(const unsigned char* pixels, int width, int height, bool alpha, std::vector<unsigned char>* out)
{
    PngEncode e;
    // Uses the same error callback as decoding, so write errors jump back into pngEncodeInto.
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorCallback, pngWarningCallback);
    if (!e.png)
        return false;
    e.info = png_create_info_struct(e.png);
    bool ok = false;
    if (e.info)
    {
        const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
        // One row pointer per line into the caller's pixels; the const_cast is needed only because
        // libpng's row type is not const.
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * rowBytes);
        ok = pngEncodeInto(&e, &rows, width, height, alpha, out);
    }
    // Runs on every path once png exists, including when info could not be created.
    png_destroy_write_struct(&e.png, &e.info);
    return ok;
}

struct JpegEncode
{
    jpeg_compress_struct cinfo{};
    JpegErrorManager error{};
    unsigned char* buffer = nullptr;
    unsigned long bufferLength = 0;
    bool created = false;
};

bool jpegEncodeInto(JpegEncode* e, const unsigned char* rgb, int width, int height)
{
    e->cinfo.err = jpeg_std_error(&e->error.pub);
    e->error.pub.error_exit = jpegErrorExit;
    e->error.pub.output_message = jpegOutputMessage;
    if (setjmp(e->error.recovery))
        return false;
    jpeg_create_compress(&e->cinfo);
    e->created = true;
    // jpeg_mem_dest allocates and grows the output buffer; encodeJpeg frees it with std::free
    // whether or not encoding succeeded.
    jpeg_mem_dest(&e->cinfo, &e->buffer, &e->bufferLength);
    e->cinfo.image_width = JDIMENSION(width);
    e->cinfo.image_height = JDIMENSION(height);
    e->cinfo.input_components = 3;
    e->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, 100, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    const size_t rowBytes = size_t(width) * 3;
    while (e->cinfo.next_scanline < e->cinfo.image_height)
    {
        auto row = const_cast<JSAMPROW>(rgb + size_t(e->cinfo.next_scanline) * rowBytes);
        // Feeds one packed RGB row per call.
        jpeg_write_scanlines(&e->cinfo, &row, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    return true;
}

bool encodeJpeg(const unsigned char* rgb, int width, int height, std::vector<unsigned char>* out)
{
    JpegEncode e;
    bool ok = jpegEncodeInto(&e, rgb, width, height);
    if (ok)
        out->assign(e.buffer, e.buffer + e.bufferLength);
    // Destroyed only when creation was reached; a jump before that leaves nothing to destroy.
    if (e.created)
        jpeg_destroy_compress(&e.cinfo);
    std::free(e.buffer);
    return ok;
}

} // namespace

Image::Image() = default;

Image::~Image()
{
    reset();
}

void Image::reset()
{
    // m_unpack decides ownership. Unpacked images own one new[] buffer per level; the others own a
    // single malloc buffer in m_data that their levels point into.
    if (m_unpack)
    {
        // Every level has a buffer of its own; data only aliases level 0.
        for (int i = 0; i < m_numberOfMipmaps; ++i)
            delete[] m_mipmaps[i].address;
    }
    else
    {
        std::free(m_data);
    }
    m_data = nullptr;
    m_dataLen = 0;
    m_width = 0;
    m_height = 0;
    m_unpack = false;
    m_fileType = Format::UNKNOWN;
    m_renderFormat = PF::NONE;
    // Clears every slot, not only the used ones, so no stale level pointers remain.
    for (auto& level : m_mipmaps)
        level = MipmapInfo{};
    m_numberOfMipmaps = 0;
    // Premultiplied alpha is left set; decoders that produce straight colour clear it.
    m_hasPremultipliedAlpha = true;
    m_allAlphaOpaque = false;
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return false;
    // Resolves the name through FileUtils first, whereas initWithImageFileThreadSafe uses the full
    // path as given.
    m_filePath = files->fullPathForFilename(path);
    return loadFile(files);
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath)
{
    m_filePath = fullPath;
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return false;
    return loadFile(files);
}

bool Image::loadFile(FileUtils* files)
{
    Data data = files->getDataFromFile(m_filePath);
    if (data.isNull())
    {
        // The message is keyed by the asset path, so repeated failures for the same file are
        // logged once.
        logOnce("asset:" + m_filePath, LogLevel::Warning, "Image: can't load '%s': missing, empty or unreadable",
                m_filePath.c_str());
        return false;
    }
    if (!initWithImageData(data.getBytes(), data.getSize()))
    {
        logOnce("asset:" + m_filePath, LogLevel::Warning, "Image: can't load '%s': not a readable image (damaged?)",
                m_filePath.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    // Reset first, so an image reused for a second load starts empty whatever the first load left.
    reset();
    if (!data || dataLen < 1)
        return false;

    unsigned char* unwrapped = nullptr;
    ssize_t unwrappedLen = 0;
    // ENZ is tested before gzip; either unwrapped buffer is decoded in place of the input and
    // freed afterwards.
    if (ZipUtils::isENZBuffer(data, dataLen))
    {
        unwrappedLen = ZipUtils::inflateENZBuffer(data, dataLen, &unwrapped);
        if (unwrappedLen <= 0)
            return false;
    }
    else if (ZipUtils::isGZipBuffer(data, dataLen))
    {
        unwrappedLen = ZipUtils::inflateMemory(data, dataLen, &unwrapped);
        if (unwrappedLen <= 0)
            return false;
    }

    bool ok = unwrapped ? decode(unwrapped, unwrappedLen) : decode(data, dataLen);
    std::free(unwrapped);
    // A decoder may fail after filling some fields; reset clears them and frees any buffer.
    if (!ok)
        reset();
    return ok;
}

bool Image::decode(const unsigned char* data, ssize_t dataLen)
{
    m_fileType = detectFormat(data, dataLen);
    switch (m_fileType)
    {
    case Format::PNG:
        return initWithPngData(data, dataLen);
    case Format::JPG:
        return initWithJpgData(data, dataLen);
    case Format::TIFF:
        return initWithTiffData(data, dataLen);
    case Format::WEBP:
        return initWithWebpData(data, dataLen);
    case Format::PVR:
        return initWithPVRData(data, dataLen);
    case Format::ETC:
        return initWithETCData(data, dataLen);
    case Format::S3TC:
        return initWithS3TCData(data, dataLen);
    case Format::ATITC:
        return initWithATITCData(data, dataLen);
    default:
    {
        // TGA has no signature: it is whatever is left.
        std::unique_ptr<TGAImage> tga = loadTGAFromBuffer(data, dataLen);
        // TGA is accepted only when the loader reports success and initWithTGAData maps its type
        // and depth.
        return tga && tga->status == TGAImage::Ok && initWithTGAData(tga.get());
    }
    }
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    static const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || dataLen < 1)
        return Format::UNKNOWN;
    // Each signature test first checks the length it reads: PNG needs 9 bytes, JPEG and TIFF 5,
    // WebP 13 and PVR 52.
    if (dataLen >= 9 && std::memcmp(data, kPngSignature, 8) == 0)
        return Format::PNG;
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8)
        return Format::JPG;
    if (dataLen >= 5 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 0x2A)))
        return Format::TIFF;
    if (dataLen >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Format::WEBP;
    // PVR v2 keeps its magic at offset 44 and v3 at offset 0; both need the full 52-byte header.
    if (dataLen >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0))
        return Format::PVR;
    if (isValidPKMHeader(data, dataLen))
        return Format::ETC;
    // Only three bytes are matched here; initWithS3TCData checks the fourth byte and the 128-byte
    // header.
    if (dataLen >= 4 && std::memcmp(data, "DDS", 3) == 0)
        return Format::S3TC;
    // Only bytes 1 to 3 are compared; the first byte is not checked.
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0)
        return Format::ATITC;
    return Format::UNKNOWN;
}

// The unnamed fifth parameter is ignored and the input is always taken as 4 bytes per pixel;
// exactly width * height * 4 bytes are copied even when dataLen is larger.
bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int, bool preMulti)
{
    reset();
    size_t bytes = 0;
    if (!data || !checkedImageBytes(width, height, 4, &bytes) || dataLen < ssize_t(bytes))
        return false;
    m_data = static_cast<unsigned char*>(std::malloc(bytes));
    if (!m_data)
        return false;
    std::memcpy(m_data, data, bytes);
    m_dataLen = ssize_t(bytes);
    m_width = width;
    m_height = height;
    m_hasPremultipliedAlpha = preMulti;
    m_renderFormat = PF::RGBA8888;
    return true;
}

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    PngSource source{data, size_t(dataLen), 0};
    PngDecode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorCallback, pngWarningCallback);
    if (!d.png)
        return false;
    d.info = png_create_info_struct(d.png);
    // A null info skips decoding, but the read struct is still destroyed below.
    bool ok = d.info && pngDecodeInto(&d, &source);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    // The row-pointer array is freed on every path; the pixel buffer is freed only on failure,
    // because on success m_data takes it.
    std::free(d.rows);
    if (!ok)
    {
        std::free(d.pixels);
        return false;
    }

    switch (d.colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        m_renderFormat = PF::I8;
        break;
    case PNG_COLOR_TYPE_RGB:
        m_renderFormat = PF::RGB888;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        m_renderFormat = PF::AI88;
        break;
    default:
        m_renderFormat = PF::RGBA8888;
        break;
    }
    m_data = d.pixels;
    m_dataLen = ssize_t(d.pixelsLength);
    m_width = d.width;
    m_height = d.height;
    // Only RGBA output is premultiplied; grey plus alpha keeps straight alpha and is marked as not
    // premultiplied.
    if (d.colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        premultipliedAlpha();
    else
        m_hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;
    JpegDecode d;
    bool ok = jpegDecodeInto(&d, data, size_t(dataLen));
    if (d.created)
        jpeg_destroy_decompress(&d.cinfo);
    if (!ok)
    {
        std::free(d.pixels);
        return false;
    }
    m_renderFormat = d.grey ? PF::I8 : PF::RGB888;
    m_data = d.pixels;
    m_dataLen = ssize_t(d.pixelsLength);
    m_width = d.width;
    m_height = d.height;
    m_hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;
    TiffSource source{data, toff_t(dataLen), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffSilentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffSilentHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxDecodedBytes));
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffReadProc, tiffWriteProc, tiffSeekProc, tiffCloseProc,
                                  tiffSizeProc, tiffMapProc, tiffUnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;

    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    size_t bytes = 0;
    bool ok = checkedImageBytes(width, height, 4, &bytes);
    unsigned char* pixels = ok ? static_cast<unsigned char*>(std::malloc(bytes)) : nullptr;
    // The raster is written in place: one 32-bit word per pixel, which malloc's alignment allows.
    auto* raster = reinterpret_cast<uint32_t*>(pixels);
    // Fills width * height 32-bit words into the pixel buffer, top row first.
    ok = pixels && TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1) == 1;
    TIFFClose(tif);
    if (!ok)
    {
        std::free(pixels);
        return false;
    }
    // Converts in place: word i is read before its own four bytes are overwritten, and later words
    // are not touched, so each pixel becomes R, G, B, A bytes in memory order.
    for (size_t i = 0; i < size_t(width) * height; ++i)
    {
        uint32_t abgr = raster[i];
        unsigned char* p = pixels + i * 4;
        p[0] = static_cast<unsigned char>(TIFFGetR(abgr));
        p[1] = static_cast<unsigned char>(TIFFGetG(abgr));
        p[2] = static_cast<unsigned char>(TIFFGetB(abgr));
        p[3] = static_cast<unsigned char>(TIFFGetA(abgr));
    }
    m_renderFormat = PF::RGBA8888;
    m_data = pixels;
    m_dataLen = ssize_t(bytes);
    m_width = int(width);
    m_height = int(height);
    // libtiff's RGBA interface premultiplies unassociated alpha.
    m_hasPremultipliedAlpha = true;
    return true;
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    if (WebPGetFeatures(data, size_t(dataLen), &config.input) != VP8_STATUS_OK)
        return false;
    size_t bytes = 0;
    if (!checkedImageBytes(config.input.width, config.input.height, 4, &bytes))
        return false;
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels)
        return false;
    config.output.colorspace = MODE_RGBA;
    // External memory makes libwebp decode straight into pixels, and WebPFreeDecBuffer leaves that
    // buffer alone; this code frees it on failure or hands it to m_data.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    // Stride and size describe the same width * 4 by height buffer that checkedImageBytes sized.
    config.output.u.RGBA.stride = config.input.width * 4;
    config.output.u.RGBA.size = bytes;
    bool ok = WebPDecode(data, size_t(dataLen), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    if (!ok)
    {
        std::free(pixels);
        return false;
    }
    m_renderFormat = PF::RGBA8888;
    m_data = pixels;
    m_dataLen = ssize_t(bytes);
    m_width = config.input.width;
    m_height = config.input.height;
    m_hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithTGAData(TGAImage* tga)
{
    if (!tga || tga->status != TGAImage::Ok || !tga->imageData)
        return false;
    PF format = PF::NONE;
    // Types 2 and 10 are mapped by pixel depth, and type 3 is accepted only at 8 bits; any other
    // type or depth is refused.
    if (tga->type == 2 || tga->type == 10)
    {
        switch (tga->pixelDepth)
        {
        case 16:
            format = PF::RGBA5551;
            break;
        case 24:
            format = PF::RGB888;
            break;
        case 32:
            format = PF::RGBA8888;
            break;
        default:
            return false;
        }
    }
    else if (tga->type == 3 && tga->pixelDepth == 8)
    {
        format = PF::I8;
    }
    else
    {
        return false;
    }
    size_t bytes = 0;
    // The length is width * height * (pixelDepth / 8), so 16-bit pixels count as 2 bytes.
    if (!checkedImageBytes(tga->width, tga->height, tga->pixelDepth / 8, &bytes))
        return false;
    m_renderFormat = format;
    m_width = tga->width;
    m_height = tga->height;
    m_data = tga->releasePixels();
    m_dataLen = ssize_t(bytes);
    // Set here because detectFormat reported UNKNOWN for TGA data.
    m_fileType = Format::TGA;
    m_hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    if (initWithPVRv2Data(data, dataLen))
        return true;
    // The v2 attempt may have set fields before failing; reset clears them, including m_fileType,
    // so the type is set back to PVR.
    reset();
    m_fileType = Format::PVR;
    return initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    constexpr ssize_t kHeader = 52;
    if (dataLen < kHeader || std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    Configuration* conf = Configuration::getInstance();
    // v2 headers carry no premultiplied flag, so the shared setting decides.
    m_hasPremultipliedAlpha = s_pvrHavePremultipliedAlpha;

    // Height is read before width, from offset 4 and then offset 8.
    const uint32_t height = le32(data + 4);
    const uint32_t width = le32(data + 8);
    // Without NPOT support both sizes must be powers of two: 256 x 128 passes, while 100 x 64 is
    // refused.
    if (!conf->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height)))
        return false;
    // Only the low byte of the flags word names the pixel format.
    const uint8_t type = uint8_t(le32(data + 16) & 0xFF);
    auto found = pvrV2Formats().find(type);
    if (found == pvrV2Formats().end())
        return false;
    if (type == 0x1A && !conf->supportsBGRA8888())
        return false;
    const PF device = devicePixelFormat(found->second);
    const Texture2D::PixelFormatInfo* info = Texture2D::findPixelFormatInfo(device);
    if (!info)
        return false;
    const uint32_t levelDataLength = le32(data + 20);
    // dataLen is at least 52 here, so dataLen - kHeader is not negative.
    if (uint64_t(levelDataLength) > uint64_t(dataLen - kHeader))
        return refuseCompressed("PVR", "its data length runs past the end of the file");
    m_renderFormat = device;
    m_width = int(width);
    m_height = int(height);
    // PVRTC levels are decoded exactly when devicePixelFormat replaced them with RGBA8888; they
    // are then walked at their compressed 2 or 4 bits per pixel.
    const bool decode = isPvrtc(found->second) && device == PF::RGBA8888;
    PvrLevelWalk walk{"PVR", found->second, decode, false, decode ? (isPvrtc2(found->second) ? 2 : 4) : info->bpp};
    // -1 makes walkPvrLevels read levels until the data length is used up.
    return walkPvrLevels(walk, data + kHeader, levelDataLength, -1);
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    constexpr ssize_t kHeader = 52;
    // The first four bytes, read as a little-endian word, must match the v3 magic that
    // detectFormat compares byte by byte.
    if (dataLen < kHeader || le32(data) != 0x03525650)
        return false;
    Configuration* conf = Configuration::getInstance();
    const uint64_t pixelFormat = le64(data + 8);
    auto found = pvrV3Formats().find(pixelFormat);
    if (found == pvrV3Formats().end())
        return false;
    if (pixelFormat == kPvr3Bgra8888 && !conf->supportsBGRA8888())
        return false;
    const PF device = devicePixelFormat(found->second);
    const Texture2D::PixelFormatInfo* info = Texture2D::findPixelFormatInfo(device);
    if (!info)
        return false;
    // Bit 0x02 of the flags word marks premultiplied alpha.
    if (le32(data + 4) & 0x02)
        m_hasPremultipliedAlpha = true;

    const uint32_t height = le32(data + 24);
    const uint32_t width = le32(data + 28);
    const uint32_t levels = le32(data + 44);
    const uint32_t metadataSize = le32(data + 48);
    // The metadata is skipped; the levels start right after it.
    if (uint64_t(metadataSize) > uint64_t(dataLen - kHeader))
        return refuseCompressed("PVR", "its metadata runs past the end of the file");
    // Checked before the walk, so m_mipmaps cannot be indexed past kMaxMipmaps.
    if (levels > uint32_t(kMaxMipmaps))
        return refuseCompressed("PVR", "more mipmap levels than an image holds");
    m_renderFormat = device;
    m_width = int(width);
    m_height = int(height);
    const bool decodeEtc = found->second == PF::ETC;
    const bool decodePvrtc = isPvrtc(found->second) && device == PF::RGBA8888;
    // ETC1 is walked at 4 bits per pixel, PVRTC at 2 or 4, and other formats at the device
    // format's bits.
    int bitsPerPixel = info->bpp;
    if (decodeEtc)
        bitsPerPixel = 4;
    else if (decodePvrtc)
        bitsPerPixel = isPvrtc2(found->second) ? 2 : 4;
    PvrLevelWalk walk{"PVR", found->second, decodePvrtc, decodeEtc, bitsPerPixel};
    // The levels run to the end of the data; after the metadata check this length is not negative.
    const ssize_t levelBytes = dataLen - kHeader - ssize_t(metadataSize);
    return walkPvrLevels(walk, data + kHeader + metadataSize, uint64_t(levelBytes), int(levels));
}

bool Image::walkPvrLevels(const PvrLevelWalk& walk, const unsigned char* levelData, uint64_t levelDataLength,
                          int levelCount)
{
    // Also bounds the copy made below.
    if (levelDataLength > uint64_t(kMaxDecodedBytes))
        return refuseCompressed(walk.container, "more level data than an image may hold");
    size_t checkedBytes = 0;
    // With a level count (v3), valid sizes are required when there is at least one level; without
    // one (v2), they are required when there is any level data. An image with no levels passes
    // with zero dimensions.
    const bool anyLevel = levelCount < 0 ? levelDataLength > 0 : levelCount > 0;
    // The byte count is not used; the call only refuses zero or oversized dimensions.
    if (anyLevel && !checkedImageBytes(m_width, m_height, 4, &checkedBytes))
        return refuseCompressed(walk.container, "its dimensions are zero or too large");

    const bool unpack = walk.decodePvrtc || walk.decodeEtc;
    // The levels that stay compressed point into one copy of the level data.
    std::unique_ptr<unsigned char, decltype(&std::free)> copy(nullptr, &std::free);
    if (levelDataLength > 0)
    {
        copy.reset(static_cast<unsigned char*>(std::malloc(size_t(levelDataLength))));
        if (!copy)
            return false;
        std::memcpy(copy.get(), levelData, size_t(levelDataLength));
    }
    // Set before the loop, so that if a later level fails, reset deletes the level buffers
    // allocated so far.
    m_unpack = unpack;

    // blockSize is pixels per block: PVRTC2 uses 8 x 4 = 32, PVRTC4 and ETC1 use 4 x 4 = 16, and
    // everything else uses 1. blockSize * bitsPerPixel / 8 gives bytes per block; for PVRTC4 at 32
    // x 32, 8 x 8 blocks of 8 bytes make 512 bytes.
    const int blockSize = isPvrtc2(walk.fileFormat) ? 32 : (isPvrtc(walk.fileFormat) || walk.decodeEtc) ? 16 : 1;
    const int blockWidth = isPvrtc2(walk.fileFormat) ? 8 : blockSize == 16 ? 4 : 1;
    const int blockHeight = blockSize == 1 ? 1 : 4;
    int width = m_width;
    int height = m_height;
    uint64_t offset = 0;
    // With a negative levelCount the loop runs until all data is consumed; otherwise it runs
    // exactly levelCount times.
    for (int level = 0; levelCount < 0 ? offset < levelDataLength : level < levelCount; ++level)
    {
        // Guards m_mipmaps when a v2 file holds more data than kMaxMipmaps levels use.
        if (level >= kMaxMipmaps)
            return refuseCompressed(walk.container, "more mipmap levels than an image holds");
        // Counts at least 2 blocks each way, so for one-pixel formats a 1 x 1 level is sized as 2
        // x 2.
        const uint64_t widthBlocks = std::max(2, width / blockWidth);
        const uint64_t heightBlocks = std::max(2, height / blockHeight);
        const uint64_t levelSize = widthBlocks * heightBlocks * ((uint64_t(blockSize) * walk.bitsPerPixel) / 8);
        // The last level may be shorter than levelSize; it is accepted as long as it holds what
        // pvrLevelNeeds asks for at this level's size.
        const uint64_t packet = std::min(levelSize, levelDataLength - offset);
        if (packet < pvrLevelNeeds(walk, width, height))
            return refuseCompressed(walk.container, "a mipmap level runs past the end of the data");
        const unsigned char* source = copy.get() + offset;
        if (unpack)
        {
            const int bytesPerPixel = walk.decodeEtc ? 3 : 4;
            const size_t decodedLength = size_t(width) * size_t(height) * size_t(bytesPerPixel);
            // Each unpacked level gets its own new[] buffer of width * height * 3 bytes for ETC1
            // or * 4 for PVRTC.
            auto* pixels = new (std::nothrow) unsigned char[decodedLength];
            if (!pixels)
                return false;
            m_mipmaps[level] = MipmapInfo{pixels, int(decodedLength)};
            // Recorded at once, so a decode failure on this level still frees its buffer through
            // reset.
            m_numberOfMipmaps = level + 1;
            if (walk.decodeEtc)
            {
                if (decodeETC1Image(source, pixels, uint32_t(width), uint32_t(height), 3, width * 3) != 0)
                    return false;
            }
            else
            {
                decodePVRTC(source, width, height, pixels, isPvrtc2(walk.fileFormat));
            }
        }
        else
        {
            // Compressed levels point into the copy, which m_data takes over after the loop.
            m_mipmaps[level] = MipmapInfo{copy.get() + offset, int(packet)};
            m_numberOfMipmaps = level + 1;
        }
        offset += packet;
        // Sizes halve per level by integer division and never drop below 1: 5 x 3 becomes 2 x 1
        // and then 1 x 1.
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }

    if (unpack)
    {
        // The copy is released with this scope; data aliases level 0.
        m_data = m_numberOfMipmaps > 0 ? m_mipmaps[0].address : nullptr;
        m_dataLen = m_numberOfMipmaps > 0 ? m_mipmaps[0].len : 0;
    }
    else
    {
        m_dataLen = ssize_t(levelDataLength);
        // release hands the copy to m_data; in the unpack branch the copy is freed at the end of
        // the scope instead.
        m_data = copy.release();
    }
    return true;
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    if (!isValidPKMHeader(data, dataLen))
        return false;
    const int width = getPKMWidth(data);
    const int height = getPKMHeight(data);
    // Zero sizes are refused before the block-size check.
    if (width == 0 || height == 0)
        return false;
    // After the header, the file must hold every ETC1 block for the declared size.
    if (uint64_t(etc1DataSize(width, height)) > uint64_t(dataLen - kPKMHeaderSize))
        return refuseCompressed("PKM", "its blocks run past the end of the file");
    size_t bytes = 0;
    if (!checkedImageBytes(width, height, 3, &bytes))
        return false;
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels)
        return false;
    // Decodes into tightly packed RGB rows of width * 3 bytes.
    if (decodeETC1Image(data + kPKMHeaderSize, pixels, uint32_t(width), uint32_t(height), 3, width * 3) != 0)
    {
        std::free(pixels);
        return false;
    }
    m_renderFormat = PF::RGB888;
    m_data = pixels;
    m_dataLen = ssize_t(bytes);
    m_width = width;
    m_height = height;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    constexpr ssize_t kHeader = 128;
    // Refuses with a message here, even though detectFormat matched only three bytes.
    if (dataLen < kHeader || std::memcmp(data, "DDS ", 4) != 0)
        return refuseCompressed("DDS", "its header is cut short");
    // Height at offset 12 comes before width at offset 16.
    const uint32_t height = le32(data + 12);
    const uint32_t width = le32(data + 16);
    uint32_t levels = le32(data + 28);
    // A level count of 0 means one level.
    if (levels == 0)
        levels = 1;
    if (levels > uint32_t(kMaxMipmaps))
        return refuseCompressed("DDS", "more mipmap levels than an image holds");
    int mode = 0;
    // The four-character code at offset 84 chooses mode 1, 3 or 5; anything else keeps mode 0.
    if (std::memcmp(data + 84, "DXT1", 4) == 0)
        mode = 1;
    else if (std::memcmp(data + 84, "DXT3", 4) == 0)
        mode = 3;
    else if (std::memcmp(data + 84, "DXT5", 4) == 0)
        mode = 5;
    // Unknown codes keep the 16-byte block size and leave their levels empty.
    return walkBlockLevels("DDS", data, dataLen, kHeader, 0, width, height, levels, mode, false);
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    constexpr ssize_t kHeader = 64;
    if (dataLen < kHeader)
        return refuseCompressed("KTX", "its header is cut short");
    // Offsets 28, 36, 40, 56 and 60 hold the internal format, width, height, level count and
    // key-value length.
    const uint32_t internalFormat = le32(data + 28);
    const uint32_t width = le32(data + 36);
    const uint32_t height = le32(data + 40);
    const uint32_t levels = le32(data + 56);
    const uint32_t keyValueBytes = le32(data + 60);
    if (uint64_t(keyValueBytes) > uint64_t(dataLen - kHeader))
        return refuseCompressed("KTX", "its key-value data runs past the end of the file");
    if (levels > uint32_t(kMaxMipmaps))
        return refuseCompressed("KTX", "more mipmap levels than an image holds");
    // Three internal-format codes map to modes 1, 3 and 5; any other code keeps mode 0.
    int mode = 0;
    if (internalFormat == 0x8C92)
        mode = 1;
    else if (internalFormat == 0x8C93)
        mode = 3;
    else if (internalFormat == 0x87EE)
        mode = 5;
    // Level data follows the key-value block, and each level is preceded by a 4-byte size word;
    // levels stay compressed when the configuration reports ATITC support.
    return walkBlockLevels("KTX", data, dataLen, kHeader + keyValueBytes, 4, width, height, levels, mode,
                           Configuration::getInstance()->supportsATITC());
}

// Checks every level against the file first. It then either copies the compressed tail of the file
// or decodes every level into one RGBA8888 buffer, one level after another.
bool Image::walkBlockLevels(const char* container, const unsigned char* data, ssize_t dataLen, uint64_t levelStart,
                            int sizeWordBytes, uint32_t width, uint32_t height, uint32_t levels, int mode,
                            bool keepCompressed)
{
    const bool ktx = sizeWordBytes > 0;
    // Unknown formats: DDS keeps 16-byte blocks and leaves the levels empty; KTX has no block size at all.
    const uint64_t blockBytes = mode != 0 ? uint64_t(blockCompressedBlockBytes(mode)) : ktx ? 0 : 16;
    // Skips the first level's size word; each later offset also adds one size word, so it lands
    // past the next word.
    const uint64_t firstLevel = levelStart + uint64_t(sizeWordBytes);
    // A KTX file may declare no levels at all; anything with levels needs both sizes.
    const bool noLevels = levels < 1 || (width == 0 && height == 0);
    // Zero sizes are refused unless a KTX file declares no levels, in which case the image loads
    // empty.
    if (!(ktx && noLevels) && (width == 0 || height == 0))
        return refuseCompressed(container, "its dimensions are zero");
    if (levels > 0 && (width || height) && firstLevel > uint64_t(dataLen))
        return refuseCompressed(container, "its first level runs past the end of the file");

    uint64_t decodedTotal = 0;
    if (!decodedChainBytes(width, height, levels, &decodedTotal))
        return refuseCompressed(container, "its dimensions are too large");
    // Every level must be in the file before anything is allocated for it.
    struct Level
    {
        int width;
        int height;
        uint64_t offset;
        uint64_t size;
    };
    Level chain[kMaxMipmaps];
    int levelCount = 0;
    uint64_t compressedOffset = 0;
    // Level sizes count whole 4 x 4 blocks: a 10 x 6 level holds 3 x 2 = 6 blocks. Each level is
    // checked against the end of the file before anything is allocated.
    for (uint32_t w = width, h = height; !noLevels && levelCount < int(levels) && (w || h); w >>= 1, h >>= 1)
    {
        Level& level = chain[levelCount++];
        level.width = int(std::max(w, 1u));
        level.height = int(std::max(h, 1u));
        level.offset = compressedOffset;
        level.size = uint64_t((level.width + 3) / 4) * uint64_t((level.height + 3) / 4) * blockBytes;
        if (firstLevel + compressedOffset + level.size > uint64_t(dataLen))
            return refuseCompressed(container, "a mipmap level runs past the end of the file");
        // Adds this level and the size word of the next one.
        compressedOffset += level.size + uint64_t(sizeWordBytes);
    }

    if (keepCompressed)
    {
        // Everything from the first level to the end of the file is kept, so the level offsets
        // computed above index this copy directly.
        const uint64_t copyLength = uint64_t(dataLen) > firstLevel ? uint64_t(dataLen) - firstLevel : 0;
        // Allocates at least one byte, so m_data is non-null even when nothing follows the first
        // level.
        m_data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(1, size_t(copyLength))));
        if (!m_data)
            return false;
        std::memcpy(m_data, data + firstLevel, size_t(copyLength));
        m_dataLen = ssize_t(copyLength);
    }
    else if (decodedTotal > 0)
    {
        // Zeroed: the decoders leave parts that are not whole blocks untouched.
        m_data = static_cast<unsigned char*>(std::calloc(size_t(decodedTotal), 1));
        if (!m_data)
            return false;
        m_dataLen = ssize_t(decodedTotal);
    }
    m_width = int(width);
    m_height = int(height);
    m_renderFormat = PF::RGBA8888;

    uint64_t decodedOffset = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const Level& level = chain[i];
        if (keepCompressed)
        {
            // Compressed levels take the ATC format chosen by mode; because this assignment sits
            // inside the loop, a file with no levels keeps RGBA8888.
            m_renderFormat = mode == 5 ? PF::ATC_INTERPOLATED_ALPHA : mode == 3 ? PF::ATC_EXPLICIT_ALPHA : PF::ATC_RGB;
            m_mipmaps[i] = MipmapInfo{m_data + level.offset, int(level.size)};
        }
        else
        {
            const unsigned char* source = data + firstLevel + level.offset;
            unsigned char* target = m_data + decodedOffset;
            // Mode 0 runs no decoder, so its levels keep the zeros calloc wrote.
            if (mode != 0 && ktx)
                decodeATITC(source, target, level.width, level.height, ATITCDecodeFlag(mode));
            else if (mode != 0)
                decodeS3TC(source, target, level.width, level.height, S3TCDecodeFlag(mode));
            // Decoded levels follow one another in m_data at width * height * 4 bytes each, which
            // adds up to the total from decodedChainBytes.
            const uint64_t decodedSize = uint64_t(level.width) * uint64_t(level.height) * 4;
            m_mipmaps[i] = MipmapInfo{target, int(decodedSize)};
            decodedOffset += decodedSize;
        }
        m_numberOfMipmaps = i + 1;
    }
    return true;
}

void Image::premultipliedAlpha()
{
    unsigned char* p = m_data;
    unsigned allAlpha = 255;
    // Stops at the last whole pixel, so a length not divisible by 4 leaves the tail untouched.
    for (ssize_t i = 0; i + 3 < m_dataLen; i += 4, p += 4)
    {
        // Multiplying by a + 1 and shifting by 8 approximates division by 255. Alpha 255 keeps the
        // colour exactly, alpha 0 gives 0, and colour 200 at alpha 128 gives 200 * 129 >> 8 = 100.
        const unsigned a = p[3] + 1u;
        // The AND stays 255 only while every alpha is 255; an alpha of 254 clears its low bit.
        allAlpha &= p[3];
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    m_hasPremultipliedAlpha = true;
    // An empty buffer does not count as opaque.
    m_allAlphaOpaque = m_dataLen >= 4 && allAlpha == 255;
}

bool Image::isOpaque() const
{
    const auto* info = Texture2D::findPixelFormatInfo(m_renderFormat);
    // Unknown and compressed formats are never reported as opaque.
    if (!info || info->compressed)
        return false;
    // A format with alpha counts as opaque only when premultipliedAlpha found every alpha at 255,
    // and only that path sets the flag.
    return !info->alpha || m_allAlphaOpaque;
}

bool Image::hasAlpha() const
{
    const auto* info = Texture2D::findPixelFormatInfo(m_renderFormat);
    return info && info->alpha;
}

bool Image::isCompressed() const
{
    const auto* info = Texture2D::findPixelFormatInfo(m_renderFormat);
    return info && info->compressed;
}

bool Image::saveToFile(const std::string& filename, bool isToRGB)
{
    if (!m_data || m_width <= 0 || m_height <= 0 || filename.empty())
        return false;
    // Only RGBA8888 and RGB888 can be saved; every other format, compressed ones included, returns
    // false.
    const int sourceBytes = m_renderFormat == PF::RGBA8888 ? 4 : m_renderFormat == PF::RGB888 ? 3 : 0;
    size_t needed = 0;
    if (sourceBytes == 0 || !checkedImageBytes(m_width, m_height, sourceBytes, &needed) || m_dataLen < ssize_t(needed))
        return false;

    std::string lower = filename;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // ".png" anywhere in the lowercased name selects PNG; every other name is written as JPEG.
    const bool png = lower.find(".png") != std::string::npos;
    // Alpha is kept only for PNG, only when isToRGB is false and only when the source has it; JPEG
    // always gets 3 channels.
    const bool keepAlpha = png && !isToRGB && sourceBytes == 4;
    const int outBytes = keepAlpha ? 4 : 3;

    std::vector<unsigned char> pixels(size_t(m_width) * m_height * outBytes);
    const size_t count = size_t(m_width) * m_height;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char* s = m_data + i * sourceBytes;
        unsigned char* d = pixels.data() + i * outBytes;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        if (keepAlpha)
        {
            d[3] = s[3];
            // Files hold straight colour.
            if (m_hasPremultipliedAlpha && s[3] != 0 && s[3] != 255)
            {
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<unsigned char>(std::min(255, (s[c] * 255 + s[3] / 2) / s[3]));
            }
        }
    }

    std::vector<unsigned char> encoded;
    bool ok = png ? encodePng(pixels.data(), m_width, m_height, keepAlpha, &encoded)
                  : encodeJpeg(pixels.data(), m_width, m_height, &encoded);
    if (!ok)
        return false;
    int error = 0;
    // The file is written only after encoding succeeded; on failure, writeFileAtomically fills
    // error for the log line.
    if (writeFileAtomically(filename, encoded.data(), encoded.size(), &error))
        return true;
    logWarning("Image: failed to write %s: %s", filename.c_str(), std::strerror(error));
    return false;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    // Affects only PVR v2 files loaded afterwards; v3 files use their own header flag.
    s_pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}

} // namespace engine
