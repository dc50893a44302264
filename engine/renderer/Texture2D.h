#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <map>

namespace engine
{

/// A GL texture made from pixels in memory, and the engine's pixel formats.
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
};

} // namespace engine
