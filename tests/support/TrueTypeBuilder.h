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
    /// Adds a table as given (tag of four characters).
    void addTable(const std::string& tag, const std::string& bytes);

    /// The font file's bytes.
    std::string build() const;

private:
    struct Glyph
    {
        std::vector<Box> boxes;
        int advance;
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
};

} // namespace test
