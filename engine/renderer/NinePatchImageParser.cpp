/*
 * Finds nine-patch cap insets by turning the image into an alpha plane and scanning the top row
 * and left column of a sprite frame for the first opaque run. alphaPlane converts grey, grey-alpha
 * and RGB images to RGBA before copying out alpha; scanLine walks one line and checks bounds at
 * every pixel. parseCapInset rejects absurd frame rects, picks scan lines for rotated frames and
 * scales pixel insets to points. The parser holds only a borrowed image and a frame, so
 * setSpriteFrameInfo can retarget it between calls.
 */
#include "engine/renderer/NinePatchImageParser.h"

#include "engine/core/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Texture2D.h"

#include <cstdlib>
#include <vector>

namespace engine
{

namespace
{

// Positions along a scan; both stay 0 when no run is found.
struct Line
{
    int start = 0;
    int end = 0;
};

/// Alpha of every pixel, row by row from the top; empty when the image has
/// no 8-bit pixels to read.
std::vector<uint8_t> alphaPlane(const Image& image)
{
    using PF = Texture2D::PixelFormat;
    const int width = image.getWidth();
    const int height = image.getHeight();
    const unsigned char* data = image.getData();
    if (!data || width <= 0 || height <= 0 || image.isCompressed())
        return {};

    const PF format = image.getRenderFormat();
    const unsigned char* rgba = data;
    ssize_t rgbaLen = image.getDataLen();
    unsigned char* converted = nullptr;
    if (format != PF::RGBA8888)
    {
        // Other formats, such as 16-bit ones, give an empty plane and so zero insets.
        if (format != PF::I8 && format != PF::AI88 && format != PF::RGB888)
            return {};
        // Any conversion result other than RGBA8888 counts as failure.
        if (Texture2D::convertDataToFormat(data, image.getDataLen(), format, PF::RGBA8888, &converted, &rgbaLen) !=
            PF::RGBA8888)
            return {};
        rgba = converted;
    }

    std::vector<uint8_t> alpha;
    // 64-bit so width times height cannot overflow int.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // Data shorter than four bytes per pixel gives an empty plane instead of a read past the end.
    if (rgbaLen >= pixels * 4)
    {
        alpha.resize(static_cast<size_t>(pixels));
        for (int64_t i = 0; i < pixels; ++i)
            alpha[static_cast<size_t>(i)] = rgba[i * 4 + 3];
    }
    // Only a buffer separate from the image's data is freed; the image's own pixels are never
    // freed here.
    if (converted && converted != data)
        std::free(converted);
    return alpha;
}

/// The first opaque run along `count` pixels from (x, y) stepping (dx, dy),
/// as [start, end) indices; the run reaching the last pixel read gives end 0.
/// Pixels outside the image end the line.
Line scanLine(const std::vector<uint8_t>& alpha, int width, int height, int x, int y, int dx, int dy, int count)
{
    Line line;
    auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; };
    // A negative count or a start outside the image gives a zero line.
    if (count < 0 || !inside(x, y))
        return line;
    // Seeded with the first pixel so index 0 never counts as a change; if it is already opaque,
    // start stays 0.
    uint8_t previous = alpha[static_cast<size_t>(y) * width + x];
    for (int i = 0; i <= count; ++i)
    {
        const int px = x + dx * i;
        const int py = y + dy * i;
        if (!inside(px, py))
            break;
        const uint8_t a = alpha[static_cast<size_t>(py) * width + px];
        if (a != previous)
        {
            // Any change between two non-zero alphas moves start: for alphas 0, 128, 255, 0 start
            // goes to 1, then 2, and the line is (2, 3).
            if (a == 0)
            {
                line.end = i;
                return line;
            }
            line.start = i;
        }
        previous = a;
    }
    return line;
}

} // namespace

bool NinePatchImageParser::isNinePatchImage(const std::string& path)
{
    static const std::string suffix = ".9.png";
    // At least 7 characters, so ".9.png" alone is rejected while "a.9.png" passes.
    return path.size() >= 7 && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
    : m_image(image), m_imageFrame(frameRect), m_isRotated(rotated)
{
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    m_image = image;
    m_imageFrame = frameRect;
    m_isRotated = rotated;
}

Rect NinePatchImageParser::parseCapInset() const
{
    if (!m_image)
        return Rect::ZERO;
    const std::vector<uint8_t> alpha = alphaPlane(*m_image);
    if (alpha.empty())
    {
        logWarning("NinePatch: image of format %d cannot be scanned for cap insets",
                   static_cast<int>(m_image->getRenderFormat()));
        return Rect::ZERO;
    }

    // A malformed sheet may give any rect: beyond this no int arithmetic below is safe.
    const float kLimit = float(1 << 24);
    const float values[] = {m_imageFrame.origin.x, m_imageFrame.origin.y, m_imageFrame.size.width,
                            m_imageFrame.size.height};
    for (float value : values)
    {
        if (!(value >= -kLimit && value <= kLimit))
        {
            logWarning("NinePatch: frame rect (%g, %g, %g, %g) is out of range; no cap insets", values[0], values[1],
                       values[2], values[3]);
            return Rect::ZERO;
        }
    }

    const int width = m_image->getWidth();
    const int height = m_image->getHeight();
    // The casts truncate toward zero.
    const int x0 = static_cast<int>(m_imageFrame.origin.x);
    const int y0 = static_cast<int>(m_imageFrame.origin.y);
    const int frameWidth = static_cast<int>(m_imageFrame.size.width);
    const int frameHeight = static_cast<int>(m_imageFrame.size.height);

    Rect insets;
    if (!m_isRotated)
    {
        // For a top row of 0, 0, 255, 255, 0 the run is (2, 4), giving an x inset of 2 and width
        // 2.
        const Line horizontal = scanLine(alpha, width, height, x0, y0, 1, 0, frameWidth);
        const Line vertical = scanLine(alpha, width, height, x0, y0, 0, 1, frameHeight);
        insets = Rect(static_cast<float>(horizontal.start), static_cast<float>(vertical.start),
                      static_cast<float>(horizontal.end - horizontal.start),
                      static_cast<float>(vertical.end - vertical.start));
    }
    else
    {
        // Stored turned clockwise: the picture's top row runs down the
        // region's right column, its left column along the region's top row
        // from the bottom up.
        const Line horizontal = scanLine(alpha, width, height, x0, y0, 1, 0, frameHeight);
        // The stored region is frameHeight pixels wide, so x0 + frameHeight - 1 is its right
        // column.
        const Line vertical = scanLine(alpha, width, height, x0 + frameHeight - 1, y0, 0, 1, frameWidth);
        // With frameHeight 10 and a top-row run of (3, 6), the y inset is 10 - 6 = 4 and the
        // height 3.
        insets = Rect(static_cast<float>(vertical.start), static_cast<float>(frameHeight - horizontal.end),
                      static_cast<float>(vertical.end - vertical.start),
                      static_cast<float>(horizontal.end - horizontal.start));
    }

    // With a content scale factor of 2, a 4-pixel inset becomes 2 points.
    const float scale = RenderContext::current().contentScaleFactor;
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

} // namespace engine
