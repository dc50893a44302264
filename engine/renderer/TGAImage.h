#pragma once

#include <sys/types.h> // Required for: ssize_t

#include <cstdint>
#include <memory>

namespace engine
{

/// A TGA file read by `loadTGAFromBuffer`: its header fields, a status and the pixels.
///
/// Pixels are width x height x (pixelDepth / 8) bytes, bottom row first, with the first and third byte of
/// every 24- and 32-bit pixel exchanged (RGB order) and 16-bit pixels turned into native R5G5B5A1 words.
/// The record owns the pixel buffer (allocated with `malloc`) until `releasePixels` hands it over.
struct TGAImage
{
    enum Status : int32_t
    {
        Ok = 0,
        /// The pixel data is shorter than the header promises.
        Truncated = 2,
        /// Colour-mapped images (type 1) are not supported.
        ColourMapped = 3,
        /// Header shorter than 18 bytes, a size of 0, or no memory.
        BadHeaderOrMemory = 4,
        /// An image type other than 2, 3 and 10, or a pixel depth other than 8, 16, 24 and 32.
        UnsupportedType = 5,
    };

    TGAImage() = default;
    ~TGAImage();
    TGAImage(const TGAImage&) = delete;
    TGAImage& operator=(const TGAImage&) = delete;

    /// Gives the pixel buffer to the caller, who frees it with `free`.
    unsigned char* releasePixels();

    int32_t status = Ok;
    uint8_t type = 0;
    uint8_t pixelDepth = 0;
    /// Sizes are unsigned 16-bit in the file; 0 is refused.
    int32_t width = 0;
    int32_t height = 0;
    unsigned char* imageData = nullptr;
    /// 1 while the rows are still in top-first order; 0 once they are bottom-first.
    int32_t flipped = 0;
};

/// Largest pixel buffer the loader allocates (256 MiB).
constexpr int64_t kMaxTGABytes = 256 * 1024 * 1024;

/// Reads TGA bytes (types 2 true colour, 3 grey and 10 run-length true colour). Null only for a null buffer;
/// any other problem is a record with a non-zero status. The image-ID field and a colour map before the
/// pixels are skipped. Never reads outside the buffer; a run-length stream that ends before the last pixel
/// is `Truncated`.
std::unique_ptr<TGAImage> loadTGAFromBuffer(const unsigned char* buffer, ssize_t length);

} // namespace engine
