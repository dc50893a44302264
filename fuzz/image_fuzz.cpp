// Feeds arbitrary bytes to one image decoder (chosen by IMAGE_FUZZ_DECODER at build time) and checks that a
// success describes a whole image.
#include "engine/renderer/Image.h"
#include "engine/renderer/TGAImage.h"
#include "engine/renderer/ZipUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

enum Decoder
{
    Any,
    Png,
    Jpeg,
    Tiff,
    Webp,
    Tga,
    Envelopes,
    Pvr,
    Pkm,
    Dds,
    Ktx,
};

/// Stamps the container's signature over the input, so that every run reaches that container's parser.
std::vector<uint8_t> withSignature(const uint8_t* data, size_t size, int decoder)
{
    std::vector<uint8_t> bytes(data, data + size);
    auto stamp = [&bytes](size_t at, const char* text, size_t length)
    {
        if (bytes.size() < at + length)
            bytes.resize(at + length, 0);
        std::memcpy(bytes.data() + at, text, length);
    };
    switch (decoder)
    {
    case Pvr:
        // Version 3 inputs keep their magic; everything else becomes version 2.
        if (bytes.size() < 4 || std::memcmp(bytes.data(), "PVR\x03", 4) != 0)
            stamp(44, "PVR!", 4);
        break;
    case Pkm:
        stamp(0, "PKM 10", 6);
        break;
    case Dds:
        stamp(0, "DDS ", 4);
        break;
    case Ktx:
        stamp(1, "KTX", 3);
        break;
    default:
        break;
    }
    return bytes;
}

void checkImage(const engine::Image& image, bool ok)
{
    if (!ok)
    {
        if (image.getData() || image.getDataLen() != 0 || image.getNumberOfMipmaps() != 0)
            std::abort();
        return;
    }
    // A container may declare no levels at all; then there are no pixels either.
    const bool empty = image.getNumberOfMipmaps() == 0 && (image.getFileType() == engine::Image::Format::PVR ||
                                                           image.getFileType() == engine::Image::Format::ATITC);
    if (!empty && (!image.getData() || image.getWidth() <= 0 || image.getHeight() <= 0))
        std::abort();
    // Touch both ends of every buffer, so that a short one shows up under AddressSanitizer (walking every byte
    // of a 256 MiB image would slow the run to a crawl).
    volatile unsigned sum = 0;
    auto touch = [&sum](const unsigned char* bytes, int64_t length)
    {
        if (length > 0)
            sum = sum + bytes[0] + bytes[length - 1];
    };
    touch(image.getData(), image.getDataLen());
    for (int level = 0; level < image.getNumberOfMipmaps(); ++level)
        touch(image.getMipmaps()[level].address, image.getMipmaps()[level].len);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto length = static_cast<ssize_t>(size);
    if (IMAGE_FUZZ_DECODER == Envelopes)
    {
        unsigned char* out = nullptr;
        ssize_t n = engine::ZipUtils::inflateMemoryWithHint(data, length, &out, 1024, 16 * 1024 * 1024);
        std::free(out);
        n = engine::ZipUtils::inflateENZBuffer(data, length, &out, 16 * 1024 * 1024);
        if (n > 0)
            std::free(out);
        return 0;
    }
    if (IMAGE_FUZZ_DECODER == Tga)
    {
        auto tga = engine::loadTGAFromBuffer(data, length);
        auto* image = new engine::Image();
        checkImage(*image, tga && tga->status == engine::TGAImage::Ok && image->initWithTGAData(tga.get()));
        image->release();
        return 0;
    }

    if (IMAGE_FUZZ_DECODER >= Pvr)
    {
        const std::vector<uint8_t> bytes = withSignature(data, size, IMAGE_FUZZ_DECODER);
        auto* image = new engine::Image();
        checkImage(*image, image->initWithImageData(bytes.data(), ssize_t(bytes.size())));
        image->release();
        return 0;
    }

    auto* image = new engine::Image();
    bool ok = false;
    switch (IMAGE_FUZZ_DECODER)
    {
    case Png:
        ok = image->initWithPngData(data, length);
        break;
    case Jpeg:
        ok = image->initWithJpgData(data, length);
        break;
    case Tiff:
        ok = image->initWithTiffData(data, length);
        break;
    case Webp:
        ok = image->initWithWebpData(data, length);
        break;
    default:
        ok = image->initWithImageData(data, length);
        break;
    }
    checkImage(*image, ok);
    image->release();
    return 0;
}
