#include "engine/renderer/TGAImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace engine
{

namespace
{

constexpr ssize_t kHeaderLength = 18;
constexpr uint8_t kTopOriginBit = 0x20;

uint16_t readLittleEndian16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// The file stores pixels as B, G, R(, A) and 16-bit ones as A1 R5 G5 B5; the engine wants R, G, B(, A)
// and R5 G5 B5 A1.
void toEngineOrder(unsigned char* pixel, int bytesPerPixel, bool hasAlphaBit)
{
    if (bytesPerPixel == 1)
        return;
    if (bytesPerPixel >= 3)
    {
        std::swap(pixel[0], pixel[2]);
    }
    else if (bytesPerPixel == 2)
    {
        uint16_t v = readLittleEndian16(pixel);
        uint16_t alpha = hasAlphaBit ? uint16_t(v >> 15) : uint16_t(1);
        uint16_t converted = uint16_t(((v & 0x7FFF) << 1) | alpha);
        std::memcpy(pixel, &converted, 2);
    }
}

bool decodeRunLength(TGAImage& tga, const unsigned char* in, ssize_t length, ssize_t offset, int bytesPerPixel,
                     int orderBytes, bool hasAlphaBit)
{
    const int64_t total = int64_t(tga.width) * tga.height;
    int64_t written = 0;
    unsigned char* out = tga.imageData;
    while (written < total)
    {
        if (offset >= length)
            return false;
        unsigned char packet = in[offset++];
        // A run never writes past the last pixel, whatever its count says.
        int64_t count = std::min<int64_t>((packet & 0x7F) + 1, total - written);
        if (packet & 0x80)
        {
            if (length - offset < bytesPerPixel)
                return false;
            unsigned char pixel[4];
            std::memcpy(pixel, in + offset, size_t(bytesPerPixel));
            offset += bytesPerPixel;
            toEngineOrder(pixel, orderBytes, hasAlphaBit);
            for (int64_t i = 0; i < count; ++i, out += bytesPerPixel)
                std::memcpy(out, pixel, size_t(bytesPerPixel));
        }
        else
        {
            if ((length - offset) / bytesPerPixel < count)
                return false;
            for (int64_t i = 0; i < count; ++i, out += bytesPerPixel, offset += bytesPerPixel)
            {
                std::memcpy(out, in + offset, size_t(bytesPerPixel));
                toEngineOrder(out, orderBytes, hasAlphaBit);
            }
        }
        written += count;
    }
    return true;
}

bool reverseRows(TGAImage& tga, int bytesPerPixel)
{
    const size_t rowBytes = size_t(tga.width) * size_t(bytesPerPixel);
    auto* row = static_cast<unsigned char*>(std::malloc(rowBytes));
    if (!row)
        return false;
    for (int32_t y = 0; y < tga.height / 2; ++y)
    {
        unsigned char* top = tga.imageData + size_t(y) * rowBytes;
        unsigned char* bottom = tga.imageData + size_t(tga.height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    return true;
}

// Ok for an image kind, depth and size this reader decodes, else the status that refuses it.
int32_t checkHeader(const TGAImage& tga)
{
    if (tga.type == 1)
        return TGAImage::ColourMapped;
    if (tga.type != 2 && tga.type != 3 && tga.type != 10)
        return TGAImage::UnsupportedType;
    if (tga.pixelDepth != 8 && tga.pixelDepth != 16 && tga.pixelDepth != 24 && tga.pixelDepth != 32)
        return TGAImage::UnsupportedType;
    if (tga.width <= 0 || tga.height <= 0)
        return TGAImage::BadHeaderOrMemory;
    return TGAImage::Ok;
}

} // namespace

TGAImage::~TGAImage()
{
    std::free(imageData);
}

unsigned char* TGAImage::releasePixels()
{
    return std::exchange(imageData, nullptr);
}

std::unique_ptr<TGAImage> loadTGAFromBuffer(const unsigned char* buffer, ssize_t length)
{
    if (!buffer)
        return nullptr;
    std::unique_ptr<TGAImage> tga(new (std::nothrow) TGAImage());
    if (!tga)
        return nullptr;
    if (length < kHeaderLength)
    {
        tga->status = TGAImage::BadHeaderOrMemory;
        return tga;
    }

    const uint8_t idLength = buffer[0];
    const uint8_t colourMapType = buffer[1];
    tga->type = buffer[2];
    const uint16_t colourMapLength = readLittleEndian16(buffer + 5);
    const uint8_t colourMapEntryBits = buffer[7];
    tga->width = readLittleEndian16(buffer + 12);
    tga->height = readLittleEndian16(buffer + 14);
    tga->pixelDepth = buffer[16];
    const uint8_t descriptor = buffer[17];

    tga->status = checkHeader(*tga);
    if (tga->status != TGAImage::Ok)
        return tga;

    const int bytesPerPixel = tga->pixelDepth / 8;
    const int64_t dataBytes = int64_t(tga->width) * tga->height * bytesPerPixel;
    // The pixels start after the image-ID field and any colour map (which true-colour images may carry).
    ssize_t offset = kHeaderLength + idLength;
    if (colourMapType == 1)
        offset += ssize_t(colourMapLength) * ((colourMapEntryBits + 7) / 8);
    if (offset > length)
    {
        tga->status = TGAImage::Truncated;
        return tga;
    }
    const int64_t available = length - offset;
    // Refuse before allocating: raw data must all be there, and a run-length packet of at most
    // 1 + bytesPerPixel bytes gives at most 128 pixels.
    const bool runLength = tga->type == 10;
    if ((!runLength && dataBytes > available) || (runLength && dataBytes / bytesPerPixel > available * 128))
    {
        tga->status = TGAImage::Truncated;
        return tga;
    }
    if (dataBytes > kMaxTGABytes)
    {
        tga->status = TGAImage::BadHeaderOrMemory;
        return tga;
    }
    tga->imageData = static_cast<unsigned char*>(std::malloc(size_t(dataBytes)));
    if (!tga->imageData)
    {
        tga->status = TGAImage::BadHeaderOrMemory;
        return tga;
    }

    // Bits 0-3 of the descriptor count the alpha bits; 16-bit files without one are opaque.
    const bool hasAlphaBit = (descriptor & 0x0F) != 0;
    // Grey images keep their bytes; only true-colour pixels are reordered.
    const int orderBytes = tga->type == 3 ? 1 : bytesPerPixel;
    if (runLength)
    {
        if (!decodeRunLength(*tga, buffer, length, offset, bytesPerPixel, orderBytes, hasAlphaBit))
        {
            tga->status = TGAImage::Truncated;
            return tga;
        }
    }
    else
    {
        std::memcpy(tga->imageData, buffer + offset, size_t(dataBytes));
        for (int64_t i = 0; i < dataBytes; i += bytesPerPixel)
            toEngineOrder(tga->imageData + i, orderBytes, hasAlphaBit);
    }

    tga->status = TGAImage::Ok;
    if (descriptor & kTopOriginBit)
    {
        tga->flipped = 1;
        if (!reverseRows(*tga, bytesPerPixel))
        {
            tga->status = TGAImage::BadHeaderOrMemory;
            return tga;
        }
        tga->flipped = 0;
    }
    return tga;
}

} // namespace engine
