#pragma once

namespace engine
{

/// The statistics display's glyph image: PNG bytes (999 x 54 RGBA), `statsGlyphImageLength` of them, white
/// glyphs for "." to "~" in 12 x 32 cells along the top row.
const unsigned char* statsGlyphImageData();

} // namespace engine
