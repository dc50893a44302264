/*
 * Encodes test images in memory. PNG, JPEG and WebP go through their libraries and TIFF goes
 * through a temporary file. TGA, PVR, PKM, DDS and KTX get fixed headers written byte by byte
 * before the caller's payload. Some header builders take an override for a length or count field,
 * so readers can be fed headers that disagree with their data. Other helpers wrap data in gzip,
 * zlib or ENZ, and the pattern helpers make pixels whose values give away their coordinates.
 */
#include "support/ImageFixtures.h"

// clang-format off
#include <cstdio> // Required before jpeglib.h: it uses FILE and size_t.
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test
{

namespace
{

// libpng write callback: appends each encoded chunk to the Bytes vector registered as the io
// pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
void pngFlush(png_structp) {}

// Samples per pixel for each PNG colour type: 0 grey, 2 RGB, 3 palette index, 4 grey with alpha.
// Any other type, such as 6 (RGBA), counts as 4.
int channelsOf(int colorType)
{
    switch (colorType)
    {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 4;
    }
}

} // namespace

Bytes makePng(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the structs are freed and the failure becomes an
    // exception.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("makePng failed");
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Groups the flat palette bytes into triples and drops trailing bytes that do not complete
    // one, so 7 bytes give 2 entries.
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!spec.trns.empty())
    {
        // Palette images: the trns bytes are per-entry alpha values and pass through unchanged.
        if (spec.colorType == 3)
        {
            png_set_tRNS(png, info, spec.trns.data(), int(spec.trns.size()), nullptr);
        }
        else
        {
            // Grey or RGB: the chunk holds 16-bit sample values.
            png_color_16 colour{};
            // Joins two big-endian bytes into one 16-bit sample, so {0x01, 0x02} gives 0x0102. RGB
            // reads six bytes and grey reads two.
            auto sample = [&](size_t i) { return png_uint_16((spec.trns[i] << 8) | spec.trns[i + 1]); };
            if (spec.colorType == 0)
                colour.gray = sample(0);
            else
            {
                colour.red = sample(0);
                colour.green = sample(2);
                colour.blue = sample(4);
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    // Bytes per row, rounded up to whole bytes. Width 3 grey at depth 1 gives (3*1*1+7)/8 = 1.
    // Width 2 RGBA at depth 16 gives (2*4*16+7)/8 = 16.
    const size_t rowBytes = (size_t(spec.width) * channelsOf(spec.colorType) * spec.bitDepth + 7) / 8;
    // A buffer of the wrong size frees the structs and throws before png_write_image reads the
    // rows.
    if (spec.rows.size() != rowBytes * size_t(spec.height))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("makePng: rows do not match the size");
    }
    // One pointer per row into the single flat buffer; libpng's API takes them as non-const.
    std::vector<png_bytep> rows(size_t(spec.height));
    for (int y = 0; y < spec.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(spec.rows.data() + size_t(y) * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes makeJpeg(int width, int height, int components, const Bytes& pixels, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // libjpeg allocates and grows the output buffer itself; buffer and length hold the result
    // after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    // Any component count other than 1 is declared as RGB.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults depends on in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // Row start is scanline * width * components, so row 2 of a 4-wide RGB image starts at
        // byte 24.
        auto row = const_cast<JSAMPROW>(pixels.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + length);
    // The memory destination's buffer is heap-allocated by libjpeg and must be freed here.
    std::free(buffer);
    return out;
}

Bytes makeTiff(int width, int height, int samples, const Bytes& pixels, int rowsPerStrip)
{
    char path[] = "/tmp/fixture-XXXXXX.tif";
    // The 4 keeps ".tif" as a suffix while the X's are replaced.
    int fd = mkstemps(path, 4);
    if (fd < 0)
        throw std::runtime_error("makeTiff: no temp file");
    // Only the unique name is needed, because libtiff opens the path again itself.
    close(fd);
    TIFF* tif = TIFFOpen(path, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // RGB photometric for both 3 and 4 samples; a fourth sample is declared as extra alpha below.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (samples == 4)
    {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(pixels.data() + size_t(y) * width * samples), uint32_t(y), 0);
    TIFFClose(tif);
    // The file is complete only after TIFFClose, so it is read back at this point and then
    // removed.
    Bytes out = readFile(path);
    unlink(path);
    return out;
}

Bytes makeWebp(int width, int height, const Bytes& pixels, bool withAlpha)
{
    uint8_t* output = nullptr;
    // The stride is the row size in bytes, 4 per pixel with alpha and 3 without.
    size_t length = withAlpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                              : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + length);
    WebPFree(output);
    return out;
}

Bytes makeTga(int type, int width, int height, int depth, uint8_t descriptor, const Bytes& body, const Bytes& imageId,
              int colourMapLength, int colourMapEntryBits)
{
    // Eighteen zeroed bytes; header fields not set below stay zero.
    Bytes out(18, 0);
    out[0] = uint8_t(imageId.size());
    out[1] = colourMapLength > 0 ? 1 : 0;
    out[2] = uint8_t(type);
    // 16-bit fields are stored low byte first, so a length of 300 becomes the bytes 0x2C, 0x01.
    out[5] = uint8_t(colourMapLength & 0xFF);
    out[6] = uint8_t(colourMapLength >> 8);
    out[7] = uint8_t(colourMapEntryBits);
    out[12] = uint8_t(width & 0xFF);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height & 0xFF);
    out[15] = uint8_t(height >> 8);
    out[16] = uint8_t(depth);
    out[17] = descriptor;
    out.insert(out.end(), imageId.begin(), imageId.end());
    // The colour map's entries are filler: true-colour images do not use them.
    out.insert(out.end(), size_t(colourMapLength) * ((colourMapEntryBits + 7) / 8), 0xEE);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

namespace
{

// Stores v little-endian in out[at..at+3]; out must already be big enough to hold those bytes.
void setLe32(Bytes* out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        (*out)[at + i] = uint8_t(v >> (8 * i));
}

} // namespace

Bytes makePvrV2(int width, int height, uint8_t pixelType, const Bytes& levels, int64_t dataLengthField)
{
    Bytes out(52, 0);
    setLe32(&out, 0, 52);
    setLe32(&out, 4, uint32_t(height));
    setLe32(&out, 8, uint32_t(width));
    setLe32(&out, 16, pixelType);
    // A negative value means the real payload size; any other value is written as given.
    setLe32(&out, 20, uint32_t(dataLengthField < 0 ? int64_t(levels.size()) : dataLengthField));
    std::memcpy(out.data() + 44, "PVR!", 4);
    setLe32(&out, 48, 1);
    out.insert(out.end(), levels.begin(), levels.end());
    return out;
}

Bytes makePvrV3(uint64_t pixelFormat, int width, int height, uint32_t mipmapCount, const Bytes& levels, uint32_t flags,
                const Bytes& metadata)
{
    Bytes out(52, 0);
    setLe32(&out, 0, 0x03525650);
    setLe32(&out, 4, flags);
    // The 64-bit pixel format is split into 32-bit halves, low half first.
    setLe32(&out, 8, uint32_t(pixelFormat));
    setLe32(&out, 12, uint32_t(pixelFormat >> 32));
    setLe32(&out, 24, uint32_t(height));
    setLe32(&out, 28, uint32_t(width));
    setLe32(&out, 32, 1);
    setLe32(&out, 36, 1);
    setLe32(&out, 40, 1);
    setLe32(&out, 44, mipmapCount);
    // The metadata size field matches the bytes appended right after the header.
    setLe32(&out, 48, uint32_t(metadata.size()));
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.insert(out.end(), levels.begin(), levels.end());
    return out;
}

Bytes makePkm(int width, int height, const Bytes& blocks)
{
    Bytes out = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    // Padded sizes round up to a multiple of 4, so width 5 gives 8; the real sizes follow them.
    for (int v : {(width + 3) / 4 * 4, (height + 3) / 4 * 4, width, height})
    {
        // High byte first: these PKM fields are big-endian, unlike the other headers built here.
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

Bytes makeDds(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipmapCount, const Bytes& payload)
{
    Bytes out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    setLe32(&out, 4, 124);
    setLe32(&out, 12, height);
    setLe32(&out, 16, width);
    setLe32(&out, 28, mipmapCount);
    setLe32(&out, 76, 32);
    // Copies exactly four bytes, so fourCC must point at four or more.
    std::memcpy(out.data() + 84, fourCC, 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes makeKtx(uint32_t internalFormat, uint32_t width, uint32_t height, const std::vector<Bytes>& levels,
              const Bytes& keyValue, int64_t levelCountField)
{
    static const uint8_t kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes out(64, 0);
    std::memcpy(out.data(), kIdentifier, 12);
    setLe32(&out, 12, 0x04030201);
    setLe32(&out, 28, internalFormat);
    setLe32(&out, 36, width);
    setLe32(&out, 40, height);
    setLe32(&out, 52, 1);
    // A negative value writes the real number of levels; any other value is written instead.
    setLe32(&out, 56, uint32_t(levelCountField < 0 ? int64_t(levels.size()) : levelCountField));
    setLe32(&out, 60, uint32_t(keyValue.size()));
    out.insert(out.end(), keyValue.begin(), keyValue.end());
    for (const Bytes& level : levels)
    {
        // Grows the vector by 4, fills in the level's size, then appends the level's bytes.
        const size_t at = out.size();
        out.resize(at + 4);
        setLe32(&out, at, uint32_t(level.size()));
        out.insert(out.end(), level.begin(), level.end());
    }
    return out;
}

namespace
{

Bytes deflateWith(const Bytes& data, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // The worst-case bound plus a margin, so a single Z_FINISH call fits the whole stream.
    Bytes out(deflateBound(&stream, uLong(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Trims to the bytes actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

Bytes gzipWrap(const Bytes& data)
{
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of a zlib
    // one.
    return deflateWith(data, 15 + 16);
}

Bytes zlibWrap(const Bytes& data)
{
    return deflateWith(data, 15);
}

Bytes enzWrap(const Bytes& data, int64_t declaredLength)
{
    // The value is cut to 32 bits and stored big-endian in the last four header bytes.
    uint32_t length = uint32_t(declaredLength < 0 ? int64_t(data.size()) : declaredLength);
    Bytes out = {'E',
                 'N',
                 'Z',
                 '!',
                 0,
                 0,
                 0,
                 2,
                 0,
                 0,
                 0,
                 0,
                 uint8_t(length >> 24),
                 uint8_t(length >> 16),
                 uint8_t(length >> 8),
                 uint8_t(length)};
    Bytes stream = zlibWrap(data);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

Bytes patternRgba(int width, int height, uint8_t alpha)
{
    Bytes out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.insert(out.end(), {uint8_t(x * 40), uint8_t(y * 40), uint8_t(x * 10 + y * 5 + 7), alpha});
    return out;
}

Bytes patternRgb(int width, int height)
{
    Bytes out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.insert(out.end(), {uint8_t(x * 40), uint8_t(y * 40), uint8_t(x * 10 + y * 5 + 7)});
    return out;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& data)
{
    // Replaces any existing content; failures are not reported to the caller.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

} // namespace test
