#pragma once

#include "engine/core/Rect.h"

#include <string>

namespace engine
{

class Image;

/// Reads the stretchable region of a nine-patch picture from its one-pixel
/// border: the first opaque run of the top row gives the horizontal insets,
/// the first opaque run of the left column the vertical ones.
///
/// Works on any 8-bit image (grey, grey with alpha, RGB, RGBA; converted to
/// RGBA for the scan) and reads nothing outside the image. Compressed images
/// have no readable border and give zero insets. The image is borrowed.
class NinePatchImageParser
{
public:
    /// True for names of at least 7 characters ending in ".9.png" (case-sensitive).
    static bool isNinePatchImage(const std::string& path);

    NinePatchImageParser() = default;
    /// `frameRect` in pixels of the image, y down from its top row;
    /// `rotated` when the picture is stored turned 90 degrees clockwise.
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser() = default;

    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    /// The cap insets in points (pixels divided by the content scale factor);
    /// zero without an image or with one that cannot be scanned.
    Rect parseCapInset() const;

private:
    Image* m_image = nullptr; // not owned
    Rect m_imageFrame;
    bool m_isRotated = false;
};

} // namespace engine
