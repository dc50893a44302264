/*
 * Helpers that write sprite-sheet fixtures: an RGBA PNG filled pixel by pixel from a callback, and
 * property-list dictionaries assembled from per-frame entries and a metadata block, written
 * through the engine's file utilities.
 */
#include "support/SheetFixtures.h"

#include "engine/core/FileUtils.h"

#include "support/ImageFixtures.h"

#include <cstddef>
#include <cstdint>

namespace test
{

std::string writeRgbaPng(const std::string& path, int width, int height,
                         const std::function<engine::Color4B(int x, int y)>& pixel)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    // Color type 6 at 8 bits is PNG's RGBA form, so each pixel takes four bytes laid out row by
    // row from the top. Pixel (x, y) starts at byte (y * width + x) * 4, e.g. (2, 1) in a 4-wide
    // image starts at byte 24.
    spec.colorType = 6;
    spec.bitDepth = 8;
    spec.rows.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = spec.rows.data();
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const engine::Color4B c = pixel(x, y);
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
            out += 4;
        }
    }
    writeFile(path, makePng(spec));
    return path;
}

std::string writePlist(const std::string& path, const engine::ValueMap& dictionary)
{
    engine::FileUtils::getInstance()->writeValueMapToFile(dictionary, path);
    return path;
}

engine::ValueMap sheetFrame(const std::string& frame, const std::string& offset, const std::string& sourceSize,
                            bool rotated)
{
    engine::ValueMap entry;
    entry["frame"] = engine::Value(frame);
    entry["offset"] = engine::Value(offset);
    entry["sourceSize"] = engine::Value(sourceSize);
    // Every entry carries all four keys whatever the sheet's format.
    entry["rotated"] = engine::Value(rotated);
    return entry;
}

engine::ValueMap sheet(const engine::ValueMap& frames, int format, const std::string& textureFileName)
{
    engine::ValueMap metadata;
    metadata["format"] = engine::Value(format);
    // An empty name leaves the key out rather than storing an empty string.
    if (!textureFileName.empty())
        metadata["textureFileName"] = engine::Value(textureFileName);
    engine::ValueMap dictionary;
    dictionary["frames"] = engine::Value(frames);
    dictionary["metadata"] = engine::Value(metadata);
    return dictionary;
}

} // namespace test
