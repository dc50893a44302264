#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

/// Glyph outlines stored in the compact 'FTFH'/'FTFG' tables of a TrueType file: reading the header,
/// decoding a glyph's records (contours, references to other glyphs, edits of their components), scaling
/// them to a size and snapping them to the pixel grid by the header's per-ppem flags.
///
/// Pure over the table bytes it is given (no FreeType calls); results are FreeType error codes so a face
/// fails or a glyph load fails exactly as FreeType would report it. Copies what it keeps of the tables.
class CompactGlyphData
{
public:
    /// FreeType's codes for the failures of this format.
    enum Error : int
    {
        Ok = 0,
        InvalidVersion = 0x04,
        InvalidGlyphIndex = 0x10,
        InvalidGlyphFormat = 0x12,
        InvalidComposite = 0x15,
        TooManyExtensions = 0x31,
        InvalidStreamOperation = 0x55,
        TableMissing = 0x8E,
        InvalidPpem = 0x97,
    };

    /// Components of a glyph: fixed-point 26.6 matrix and scale, offsets in units times 64.
    struct Transform
    {
        int64_t a = 64, b = 0, c = 0, d = 64, dx = 0, dy = 0, s = 64;
        uint8_t mask = 0;
    };

    struct Component
    {
        Transform transform;
        bool reversed = false;
        int baseCount = 0;
        int relativeCount = 0;
        /// One per relative point when both counts are non-zero, each below `baseCount`.
        std::vector<uint8_t> baseIndex;
        std::vector<uint8_t> flags;
        std::vector<int64_t> x;
        std::vector<int64_t> y;
    };

    /// Size a glyph is produced at. With `noScale` the sizes come from the head units per em and no grid
    /// fitting is done.
    struct Scale
    {
        int xPpem = 0;
        int yPpem = 0;
        /// 26.6 pixels (whole pixels are used), or units with `noScale`.
        int64_t ascender = 0;
        bool noScale = false;
        /// 'head' units per em and the glyph's advance in those units, for the advance.
        int headUnitsPerEm = 0;
        int advance = 0;
    };

    /// A glyph as FreeType outline arrays: 26.6 pixels, y up, baseline at 0.
    struct Outline
    {
        std::vector<int64_t> x;
        std::vector<int64_t> y;
        /// FreeType curve tags.
        std::vector<uint8_t> tags;
        /// Index of each contour's last point.
        std::vector<int> contourEnds;
        /// 26.6 pixels.
        int64_t advance = 0;
    };

    /// Reads 'FTFH'; `loca` holds each glyph's start in 'FTFG' plus the end of the last. Returns Ok, or the
    /// error that keeps the face from opening (this object is then unusable).
    int open(const uint8_t* header, size_t headerSize, const uint8_t* glyphs, size_t glyphsSize,
             std::vector<uint32_t> loca);

    /// The glyph's components, in drawing order.
    int decode(uint32_t glyph, std::vector<Component>& out) const;
    /// The glyph scaled, grid-fitted and flattened into contours.
    int makeOutline(uint32_t glyph, const Scale& scale, Outline& out) const;

    uint32_t getGlyphCount() const { return m_glyphCount; }
    int getUnitsPerEm() const { return m_unitsPerEm; }

private:
    struct Reader;
    int decodeGlyph(uint32_t glyph, const Transform& parent, std::vector<Component>& out, std::vector<uint32_t>& path,
                    size_t& budget) const;
    struct PointOp;
    struct Edit;
    /// A component with its own points; Ok with `in.failed` set when the record is cut short.
    int readOutline(Reader& in, const Transform& parent, std::vector<Component>& out, size_t& budget) const;
    /// Another glyph's components, transformed and edited; `first` is the record's first byte.
    int readReference(Reader& in, int first, const Transform& parent, std::vector<Component>& out,
                      std::vector<uint32_t>& path, size_t& budget) const;
    void readTransform(Reader& in, int mask, Transform& into) const;
    Edit readEdit(Reader& in, bool& moreEdits) const;
    static void applyEdit(const Edit& edit, Component& comp);
    static void applyPointOp(const PointOp& op, Component& comp);
    void locate(uint32_t glyph, uint32_t& offset, uint32_t& length) const;
    void flagsFor(uint32_t glyph, int xPpem, int yPpem, uint8_t& xFlag, uint8_t& yFlag) const;

    uint32_t m_glyphCount = 0;
    int m_unitsPerEm = 0;
    int m_shift = 0;
    int m_transformSize = 2;
    int m_coordinateSize = 2;
    int m_xOrigin = 0;
    int m_yOrigin = 0;
    int m_minPpem = 0;
    std::vector<uint8_t> m_hintFlags;
    uint32_t m_firstOverride = 0;
    std::vector<uint8_t> m_overrides;
    std::vector<uint8_t> m_glyphs;
    std::vector<uint32_t> m_loca;
};

} // namespace engine
