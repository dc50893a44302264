#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test
{

/// Builds a small TrueType font in memory: glyphs made of axis-aligned boxes and one character map
/// (format 4) under a chosen platform and encoding, plus any extra raw tables.
class TrueTypeBuilder
{
public:
    /// A filled box in font units, y up from the baseline.
    struct Box
    {
        int xMin;
        int yMin;
        int xMax;
        int yMax;
    };

    /// Metrics in font units. Glyph 0 (.notdef) is empty.
    explicit TrueTypeBuilder(int unitsPerEm = 1000, int ascender = 800, int descender = -200);

    /// Adds a glyph of the given boxes and advance; returns its index.
    int addGlyph(const std::vector<Box>& boxes, int advance);
    /// Maps a 16-bit character code to a glyph in the one character map.
    void map(uint16_t code, int glyph);
    /// The character map's platform and encoding (Windows Unicode BMP, 3/1, by default).
    void setCharmap(uint16_t platformId, uint16_t encodingId);
    /// Switches to compact glyph data: 'head' says format 0x4654, `header` becomes 'FTFH', every glyph's
    /// records go to 'FTFG' (which 'loca' then indexes) and no 'glyf' is written. Box glyphs are written as
    /// one absolute contour per box, the same shapes as their 'glyf' form.
    void setCompact(const std::string& header);
    /// A glyph given as raw compact records; `plainBoxes` is what it is written as without compact data.
    int addCompactGlyph(const std::string& records, const std::vector<Box>& plainBoxes, int advance);
    /// An 'FTFH' table: units per em 1 << `shift`, 16-bit values, origin 0, flags from `minPpem`, and
    /// per-glyph override bytes from glyph `firstOverride`.
    static std::string compactHeader(int shift, int glyphCount, int minPpem, const std::string& hintFlags,
                                     uint32_t firstOverride = 0, const std::string& overrides = {});
    /// Contour records of boxes (y up from the baseline) as stored below the ascender line; the last
    /// record continues when `more`.
    /// `v` as two big-endian bytes.
    static std::string be16(int v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }
    static std::string compactBoxes(const std::vector<Box>& boxes, int ascender, bool more = false);
    /// Adds a table as given (tag of four characters).
    void addTable(const std::string& tag, const std::string& bytes);

    /// The font file's bytes.
    std::string build() const;

private:
    struct Glyph
    {
        std::vector<Box> boxes;
        int advance;
        /// Compact records; empty means the boxes.
        std::string records;
    };
    std::string glyf(std::vector<uint32_t>& offsets) const;
    std::string cmap() const;

    int m_unitsPerEm;
    int m_ascender;
    int m_descender;
    std::vector<Glyph> m_glyphs;
    std::map<uint16_t, int> m_codes;
    uint16_t m_platformId = 3;
    uint16_t m_encodingId = 1;
    std::map<std::string, std::string> m_extraTables;
    bool m_compact = false;
};

} // namespace test
