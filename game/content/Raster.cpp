/*
 * Holds straight-alpha RGBA pixels and moves them to and from cairo's premultiplied ARGB32,
 * undoing or applying premultiplication pixel by pixel. The editing helpers (opaque bounds, crop,
 * rotation, blit, edge extrusion) all address pixels through pixel(), which checks no bounds, so
 * callers keep coordinates inside. PNG output goes through the engine's Image encoder, and
 * encodePng gets the bytes by writing a temporary file and reading it back.
 */
#include "game/content/Raster.h"

#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"

#include <unistd.h> // Required for: mkstemp(), close(), unlink()

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace content
{

Raster::Raster(int width, int height)
{
    // A size below 1 on either side leaves every member at its default, so isEmpty holds and no
    // bytes are allocated.
    if (width < 1 || height < 1)
        return;
    m_width = width;
    m_height = height;
    m_bytes.assign(size_t(width) * height * 4, 0);
}

Raster Raster::fromCairo(cairo_surface_t* surface)
{
    // The flush makes cairo finish pending drawing before its memory is read directly.
    cairo_surface_flush(surface);
    Raster raster(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A surface without data, or with a zero size, yields the transparent or empty raster as
    // constructed.
    if (!data || raster.isEmpty())
        return raster;
    for (int y = 0; y < raster.m_height; ++y)
    {
        // Rows are stride bytes apart, which may be more than width * 4; each 32-bit word is read
        // in native order, with alpha in the top byte.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < raster.m_width; ++x)
        {
            const uint32_t argb = row[x];
            const unsigned a = argb >> 24;
            uint8_t* p = raster.pixel(x, y);
            p[3] = uint8_t(a);
            // A fully transparent pixel keeps colour 0, which also avoids dividing by zero.
            if (a == 0)
                continue;
            const unsigned channels[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
            // Undoes premultiplication with rounding: a premultiplied 64 at alpha 128 gives
            // (64*255+64)/128 = 128; the min caps any channel that exceeds its alpha.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::min(255u, (channels[c] * 255 + a / 2) / a));
        }
    }
    return raster;
}

cairo_surface_t* Raster::toCairo() const
{
    // An empty raster still gets a 1 x 1 surface, because cairo is given at least 1 on each side;
    // the loops below then write nothing to it.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, m_width), std::max(1, m_height));
    // Flushed before writing straight into the surface's memory; mark_dirty afterwards tells cairo
    // that the memory changed.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < m_height; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < m_width; ++x)
        {
            const uint8_t* p = pixel(x, y);
            const unsigned a = p[3];
            // Premultiplies with rounding: colour 200 at alpha 128 gives (25600+127)/255 = 100.
            const auto premultiply = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

PixelRect Raster::opaqueBounds() const
{
    // Starts with an inverted box so the first visible pixel sets all four edges; right stays -1
    // when every pixel is transparent.
    int left = m_width;
    int right = -1;
    int top = m_height;
    int bottom = -1;
    for (int y = 0; y < m_height; ++y)
    {
        for (int x = 0; x < m_width; ++x)
        {
            if (pixel(x, y)[3] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // The edges are inclusive, hence the +1: a single visible pixel at (3, 5) gives {3, 5, 1, 1}.
    return {left, top, right - left + 1, bottom - top + 1};
}

Raster Raster::crop(const PixelRect& rect) const
{
    // A rect with a side below 1 gives an empty output, and no rows are copied.
    Raster out(rect.width, rect.height);
    for (int y = 0; y < out.m_height; ++y)
        std::memcpy(out.pixel(0, y), pixel(rect.x, rect.y + y), size_t(rect.width) * 4);
    return out;
}

Raster Raster::rotatedClockwise() const
{
    Raster out(m_height, m_width);
    for (int y = 0; y < out.m_height; ++y)
    {
        // Output pixel (x, y) comes from source column y, row m_height - 1 - x: for a 2-row
        // source, output (0, 0) reads source (0, 1), the bottom-left pixel.
        for (int x = 0; x < out.m_width; ++x)
            std::memcpy(out.pixel(x, y), pixel(y, m_height - 1 - x), 4);
    }
    return out;
}

void Raster::blit(const Raster& source, int x, int y)
{
    for (int row = 0; row < source.m_height; ++row)
    {
        const int ty = y + row;
        if (ty < 0 || ty >= m_height)
            continue;
        // Clips horizontally to the destination: from skips source columns that would land left of
        // 0, and to stops at the right edge; rows outside were skipped above.
        const int from = std::max(0, -x);
        const int to = std::min(source.m_width, m_width - x);
        if (to > from)
            std::memcpy(pixel(x + from, ty), source.pixel(from, row), size_t(to - from) * 4);
    }
}

void Raster::extrude(const PixelRect& rect)
{
    if (rect.width < 1 || rect.height < 1)
        return;
    const auto copy = [this](int fromX, int fromY, int toX, int toY)
    {
        // Targets outside the image are skipped, so a side of the rect that touches the image
        // border gets no extruded pixels there.
        if (toX >= 0 && toY >= 0 && toX < m_width && toY < m_height)
            std::memcpy(pixel(toX, toY), pixel(fromX, fromY), 4);
    };
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    // The top and bottom rows go first; the column pass then runs from one row above to one row
    // below the rect, clamping the source row, so each corner takes its corner pixel.
    for (int x = rect.x; x <= right; ++x)
    {
        copy(x, rect.y, x, rect.y - 1);
        copy(x, bottom, x, bottom + 1);
    }
    for (int y = rect.y - 1; y <= bottom + 1; ++y)
    {
        const int sourceY = std::clamp(y, rect.y, bottom);
        copy(rect.x, sourceY, rect.x - 1, y);
        copy(right, sourceY, right + 1, y);
    }
}

bool Raster::savePng(const std::string& path) const
{
    // An empty image is refused before encoding and logged like a write failure.
    if (isEmpty())
    {
        engine::logError("resgen: refusing to write the empty image %s", path.c_str());
        return false;
    }
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    // Hands the straight RGBA bytes to the engine's encoder; a failure in either step is logged
    // the same way.
    if (!image->initWithRawData(m_bytes.data(), ssize_t(m_bytes.size()), m_width, m_height, 8, false) ||
        !image->saveToFile(path, false))
    {
        engine::logError("resgen: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> Raster::encodePng() const
{
    // mkstemps keeps the last 4 characters as a suffix and replaces the six X's, so the path keeps
    // its .png ending; the descriptor is closed at once because savePng opens the path itself.
    char path[] = "/tmp/resgen-png-XXXXXX.png";
    const int fd = mkstemps(path, 4);
    if (fd < 0)
        return {};
    close(fd);
    std::vector<uint8_t> bytes;
    if (savePng(path))
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The temporary file is removed whether or not the write succeeded; a failed savePng returns
    // empty bytes.
    unlink(path);
    return bytes;
}

} // namespace content
