/*
 * Turns a Picture's point size into pixels for a folder's scale and draws it through cairo into a
 * Raster. render sizes the canvas with pixelWidth and pixelHeight and scales the context unless
 * the picture is pixel-sized. It then runs the drawing and converts the surface to a Raster only
 * when no error arose.
 */
#include "game/content/PictureRenderer.h"

#include <cmath>
#include <exception>

namespace content
{

namespace
{

int pixels(double points, const Picture& picture, int scale)
{
    // Rounds to the nearest pixel: a 12.5-point width gives 13 pixels at scale 1 and 25 at scale
    // 2, and a pixel-sized picture ignores the scale.
    return int(std::lround(points * (picture.pixelSized ? 1 : scale)));
}

} // namespace

int PictureRenderer::pixelWidth(const Picture& picture, int scale)
{
    return pixels(picture.width, picture, scale);
}

int PictureRenderer::pixelHeight(const Picture& picture, int scale)
{
    return pixels(picture.height, picture, scale);
}

Raster PictureRenderer::render(const Picture& picture, int scale, std::string& error)
{
    const int width = pixelWidth(picture, scale);
    const int height = pixelHeight(picture, scale);
    // Checked before any surface exists, so nothing needs freeing on this path.
    if (width < 1 || height < 1 || !picture.draw)
    {
        error = picture.name + ": no size or no drawing";
        return {};
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    if (!picture.pixelSized)
        cairo_scale(cr, scale, scale);
    // A thrown error is kept as text instead of escaping, so the context and surface below are
    // still destroyed.
    try
    {
        picture.draw(cr);
    }
    catch (const std::exception& e)
    {
        error = picture.name + ": " + e.what();
    }
    // A thrown error takes precedence over the cairo status, which is read while the context is
    // still alive.
    if (error.empty() && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        error = picture.name + ": cairo: " + cairo_status_to_string(cairo_status(cr));
    cairo_destroy(cr);
    // The conversion happens before the surface is destroyed; on any error the result is an empty
    // Raster.
    Raster raster = error.empty() ? Raster::fromCairo(surface) : Raster();
    cairo_surface_destroy(surface);
    return raster;
}

} // namespace content
