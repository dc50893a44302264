#pragma once

#include <vector>

namespace engine
{

/// Signed distance fields of glyph coverage bitmaps, for labels that scale or glow.
///
/// The field is the anti-aliased Euclidean distance transform of Gustavson and Strand: it reads the
/// coverage of edge pixels as sub-pixel edge positions, so anti-aliased glyphs keep their shape.
class DistanceMap
{
public:
    /// Pixels the field reaches beyond the glyph on each side.
    static constexpr int Spread = 3;

    /// The field of a `width` x `height` 8-bit coverage bitmap (rows packed): (width + 2 Spread) x
    /// (height + 2 Spread) bytes, the glyph centred, each byte 128 - 16 x the signed distance in pixels from
    /// the pixel's centre to the glyph's edge (positive outside), clamped to 0..255. Empty for an empty
    /// bitmap.
    static std::vector<unsigned char> make(const unsigned char* coverage, int width, int height);
};

} // namespace engine
