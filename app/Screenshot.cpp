/*
 * Captures the current GL frame and writes it as a PNG. readFramePixels pulls raw RGBA rows from
 * the bound frame buffer. savePixels checks the buffer's length against the size, flips the rows
 * so the top comes first, and hands them to the engine's image writer. saveScreenshot chains the
 * two.
 */
#include "app/Screenshot.h"

#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

std::vector<unsigned char> readFramePixels(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
    // With an alignment of 1 the rows come back tightly packed, each exactly width * 4 bytes,
    // which matches the buffer size computed above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool savePixels(const std::string& path, int width, int height, std::vector<unsigned char> pixels)
{
    const size_t rowBytes = static_cast<size_t>(std::max(width, 0)) * 4;
    // A buffer of the wrong length is refused before any row is touched, including the empty one
    // readFramePixels gives for a zero size; 2 x 3 pixels, for example, needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || pixels.size() != rowBytes * static_cast<size_t>(height))
    {
        engine::logWarning("Screenshot: nothing to capture at %d x %d", width, height);
        return false;
    }

    // GL hands the bottom row first; images start at the top.
    std::vector<unsigned char> row(rowBytes);
    // Swaps rows pairwise from both ends inward; for a height of 5 it swaps 0 with 4 and 1 with 3,
    // and leaves the middle row 2 in place.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        unsigned char* a = pixels.data() + rowBytes * static_cast<size_t>(top);
        unsigned char* b = pixels.data() + rowBytes * static_cast<size_t>(bottom);
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }

    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    if (!image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8) ||
        !image->saveToFile(path, true))
    {
        engine::logWarning("Screenshot: could not write '%s'", path.c_str());
        return false;
    }
    return true;
}

bool saveScreenshot(const std::string& path, int width, int height)
{
    return savePixels(path, width, height, readFramePixels(width, height));
}
