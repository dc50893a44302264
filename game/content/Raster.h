#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace content
{

/// A rectangle of whole pixels, y counted from the top row.
struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

/// An RGBA image with straight (not premultiplied) 8-bit channels, rows from the top. What the generator
/// draws, packs and writes; PNG files keep every channel, alpha included, and hold no time stamp.
class Raster
{
public:
    Raster() = default;
    /// A transparent image; sizes below 1 give an empty one.
    Raster(int width, int height);

    /// Converts a cairo ARGB32 surface (premultiplied, native byte order) to straight RGBA.
    static Raster fromCairo(cairo_surface_t* surface);
    /// A cairo ARGB32 surface holding this image, for drawing it into another; the caller destroys it.
    cairo_surface_t* toCairo() const;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    const std::vector<uint8_t>& getBytes() const { return m_bytes; }

    /// The four bytes of pixel (x, y); the caller keeps inside the image.
    uint8_t* pixel(int x, int y) { return m_bytes.data() + (size_t(y) * m_width + x) * 4; }
    const uint8_t* pixel(int x, int y) const { return m_bytes.data() + (size_t(y) * m_width + x) * 4; }

    /// The smallest rectangle holding every pixel with alpha above 0; (0, 0, 0, 0) when there is none.
    PixelRect opaqueBounds() const;
    /// A copy of `rect`, which lies inside the image.
    Raster crop(const PixelRect& rect) const;
    /// The image turned 90 degrees clockwise: its left column, read upwards, becomes the top row.
    Raster rotatedClockwise() const;
    /// Copies `source` with its top-left corner at (x, y), replacing the pixels under it.
    void blit(const Raster& source, int x, int y);
    /// Repeats the edge pixels of `rect` outwards by one pixel (corners included), inside the image.
    void extrude(const PixelRect& rect);

    /// Writes the image as PNG through the engine's encoder; false (logged) when it cannot be written.
    bool savePng(const std::string& path) const;
    /// The PNG bytes of the image (what `savePng` writes).
    std::vector<uint8_t> encodePng() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_bytes;
};

} // namespace content
