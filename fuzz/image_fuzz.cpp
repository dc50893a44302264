// Feeds arbitrary bytes to one image decoder (chosen by IMAGE_FUZZ_DECODER at build time) and checks that a
// success describes a whole image.
#include "engine/renderer/Image.h"
#include "engine/renderer/TGAImage.h"
#include "engine/renderer/ZipUtils.h"

#include <cstdint>
#include <cstdlib>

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
};

void checkImage(const engine::Image& image, bool ok)
{
    if (!ok)
    {
        if (image.getData() || image.getDataLen() != 0)
            std::abort();
        return;
    }
    if (!image.getData() || image.getWidth() <= 0 || image.getHeight() <= 0)
        std::abort();
    // Touch every byte, so that a short buffer shows up under AddressSanitizer.
    volatile unsigned sum = 0;
    for (ssize_t i = 0; i < image.getDataLen(); ++i)
        sum = sum + image.getData()[i];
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
