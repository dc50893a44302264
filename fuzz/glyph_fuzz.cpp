// Feeds arbitrary 'FTFH'/'FTFG' bytes to the compact glyph decoder and produces every glyph at a few sizes.
// Input: 2 bytes header length, the header, 1 byte glyph count n, n + 1 big-endian 16-bit glyph offsets,
// then the glyph table.
#include "engine/text/CompactGlyphData.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t headerSize = size_t(data[0]) << 8 | data[1];
    if (size - 2 < headerSize + 1)
        return 0;
    const uint8_t* header = data + 2;
    const uint8_t* rest = header + headerSize;
    size_t left = size - 2 - headerSize;
    const size_t glyphs = *rest++ % 32;
    --left;
    if (left < (glyphs + 1) * 2)
        return 0;
    std::vector<uint32_t> loca;
    for (size_t i = 0; i <= glyphs; ++i)
        loca.push_back(uint32_t(rest[2 * i]) << 8 | rest[2 * i + 1]);
    rest += (glyphs + 1) * 2;
    left -= (glyphs + 1) * 2;

    engine::CompactGlyphData font;
    if (font.open(header, headerSize, rest, left, loca))
        return 0;
    for (uint32_t glyph = 0; glyph <= glyphs; ++glyph)
    {
        for (const int ppem : {1, 12, 255})
        {
            engine::CompactGlyphData::Scale scale;
            scale.xPpem = ppem;
            scale.yPpem = ppem + 1;
            scale.ascender = ppem * 50;
            scale.noScale = ppem == 255;
            scale.headUnitsPerEm = 1024;
            scale.advance = 700;
            engine::CompactGlyphData::Outline outline;
            font.makeOutline(glyph, scale, outline);
        }
    }
    return 0;
}
