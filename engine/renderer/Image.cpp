#include "engine/renderer/Image.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/renderer/TGAImage.h"
#include "engine/renderer/ZipUtils.h"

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
#include <memory>
#include <vector>

namespace engine
{

namespace
{

using PF = Texture2D::PixelFormat;

std::atomic<bool> s_pvrHavePremultipliedAlpha{false};

// Progressive JPEGs may hold any number of scans; real files have a few dozen.
constexpr int kMaxJpegScans = 500;

/// width x height x bytesPerPixel when both sizes are positive and the product stays within the cap.
bool checkedImageBytes(int64_t width, int64_t height, int64_t bytesPerPixel, size_t* bytes)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return false;
    if (width > Image::kMaxDecodedBytes || height > Image::kMaxDecodedBytes / width)
        return false;
    int64_t pixels = width * height;
    if (pixels > Image::kMaxDecodedBytes / bytesPerPixel)
        return false;
    *bytes = size_t(pixels * bytesPerPixel);
    return true;
}

bool isValidPKMHeader(const unsigned char* p, ssize_t length)
{
    if (length < 16 || std::memcmp(p, "PKM 10", 6) != 0)
        return false;
    auto be16 = [p](int offset) { return (p[offset] << 8) | p[offset + 1]; };
    int format = be16(6);
    int paddedWidth = be16(8);
    int paddedHeight = be16(10);
    int width = be16(12);
    int height = be16(14);
    return format == 0 && paddedWidth >= width && paddedWidth - width < 4 && paddedHeight >= height &&
           paddedHeight - height < 4;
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
    if (length > source->size - source->offset)
        png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

[[noreturn]] void pngErrorCallback(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarningCallback(png_structp, png_const_charp) {}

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
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    png_set_read_fn(d->png, source, pngReadCallback);
    png_set_user_limits(d->png, 1u << 20, 1u << 20);
    png_set_chunk_malloc_max(d->png, 8 * 1024 * 1024);
    png_read_info(d->png, d->info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(d->png, d->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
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
    png_set_interlace_handling(d->png);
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
    default:
        return false;
    }
    size_t rowBytes = png_get_rowbytes(d->png, d->info);
    if (!checkedImageBytes(width, height, channels, &d->pixelsLength) || rowBytes != size_t(width) * channels)
        return false;
    d->width = int(width);
    d->height = int(height);
    d->pixels = static_cast<unsigned char*>(std::malloc(d->pixelsLength));
    d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!d->pixels || !d->rows)
        return false;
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
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1);
}

// A warning about missing or damaged entropy data means the pixels would be made up: fail instead.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code)
    {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
        jpegErrorExit(cinfo);
    default:
        cinfo->err->num_warnings++;
        break;
    }
}

void jpegOutputMessage(j_common_ptr) {}

void jpegProgress(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxJpegScans)
        jpegErrorExit(cinfo);
}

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
    if (setjmp(d->error.recovery))
        return false;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.mem->max_memory_to_use = Image::kMaxDecodedBytes;
    d->progress.progress_monitor = jpegProgress;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    d->grey = d->cinfo.jpeg_color_space == JCS_GRAYSCALE;
    d->cinfo.out_color_space = d->grey ? JCS_GRAYSCALE : JCS_RGB;
    size_t ignored = 0;
    if (!checkedImageBytes(d->cinfo.image_width, d->cinfo.image_height, 3, &ignored))
        return false;
    jpeg_start_decompress(&d->cinfo);
    const int components = d->cinfo.output_components;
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

tmsize_t tiffWriteProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t tiffSeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    // toff_t is unsigned: relative moves come as two's complement offsets.
    uint64_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? source->size : 0;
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
    return 0;
}

void tiffUnmapProc(thandle_t, void*, toff_t) {}

int tiffSilentHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// ---- saving ----

void pngWriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlushCallback(png_structp) {}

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
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorCallback, pngWarningCallback);
    if (!e.png)
        return false;
    e.info = png_create_info_struct(e.png);
    bool ok = false;
    if (e.info)
    {
        const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * rowBytes);
        ok = pngEncodeInto(&e, &rows, width, height, alpha, out);
    }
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
    for (auto& level : m_mipmaps)
        level = MipmapInfo{};
    m_numberOfMipmaps = 0;
    m_hasPremultipliedAlpha = true;
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return false;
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
    reset();
    if (!data || dataLen < 1)
        return false;

    unsigned char* unwrapped = nullptr;
    ssize_t unwrappedLen = 0;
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
        return tga && tga->status == TGAImage::Ok && initWithTGAData(tga.get());
    }
    }
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    static const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || dataLen < 1)
        return Format::UNKNOWN;
    if (dataLen >= 9 && std::memcmp(data, kPngSignature, 8) == 0)
        return Format::PNG;
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8)
        return Format::JPG;
    if (dataLen >= 5 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 0x2A)))
        return Format::TIFF;
    if (dataLen >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Format::WEBP;
    if (dataLen >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0))
        return Format::PVR;
    if (isValidPKMHeader(data, dataLen))
        return Format::ETC;
    if (dataLen >= 4 && std::memcmp(data, "DDS", 3) == 0)
        return Format::S3TC;
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0)
        return Format::ATITC;
    return Format::UNKNOWN;
}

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
    bool ok = d.info && pngDecodeInto(&d, &source);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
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
    ok = pixels && TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1) == 1;
    TIFFClose(tif);
    if (!ok)
    {
        std::free(pixels);
        return false;
    }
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
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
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
    if (!checkedImageBytes(tga->width, tga->height, tga->pixelDepth / 8, &bytes))
        return false;
    m_renderFormat = format;
    m_width = tga->width;
    m_height = tga->height;
    m_data = tga->releasePixels();
    m_dataLen = ssize_t(bytes);
    m_fileType = Format::TGA;
    m_hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithPVRData(const unsigned char*, ssize_t)
{
    return false;
}

bool Image::initWithETCData(const unsigned char*, ssize_t)
{
    return false;
}

bool Image::initWithS3TCData(const unsigned char*, ssize_t)
{
    return false;
}

bool Image::initWithATITCData(const unsigned char*, ssize_t)
{
    return false;
}

void Image::premultipliedAlpha()
{
    unsigned char* p = m_data;
    for (ssize_t i = 0; i + 3 < m_dataLen; i += 4, p += 4)
    {
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    m_hasPremultipliedAlpha = true;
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
    const int sourceBytes = m_renderFormat == PF::RGBA8888 ? 4 : m_renderFormat == PF::RGB888 ? 3 : 0;
    size_t needed = 0;
    if (sourceBytes == 0 || !checkedImageBytes(m_width, m_height, sourceBytes, &needed) || m_dataLen < ssize_t(needed))
        return false;

    std::string lower = filename;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool png = lower.find(".png") != std::string::npos;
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
    if (writeFileAtomically(filename, encoded.data(), encoded.size(), &error))
        return true;
    logWarning("Image: failed to write %s: %s", filename.c_str(), std::strerror(error));
    return false;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}

} // namespace engine
