/*
 * Assembles a TrueType font file in memory from box-shaped glyphs. build() lays out the glyph data
 * (a 'glyf' table, or compact 'FTFG' records after setCompact) and indexes it with long 'loca'
 * offsets. It derives 'head', 'hhea', 'hmtx' and 'maxp' from the glyph list, makes a format 4
 * 'cmap' from the code map, and writes a sorted table directory with per-table checksums. Glyph
 * indexes follow the order of addGlyph and addCompactGlyph calls, with index 0 taken by the
 * constructor.
 */
#include "support/TrueTypeBuilder.h"

#include <algorithm>

namespace test
{

namespace
{

void putBig16(std::string& out, int value)
{
    out += char((value >> 8) & 0xFF);
    out += char(value & 0xFF);
}

void putBig32(std::string& out, uint32_t value)
{
    putBig16(out, int(value >> 16));
    putBig16(out, int(value & 0xFFFF));
}

uint32_t checksum(const std::string& table)
{
    std::string padded = table;
    // Rounds the length up to a multiple of four with zeros, e.g. 5 bytes become 8, then sums the
    // table as big-endian 32-bit words with wraparound.
    padded.resize((padded.size() + 3) & ~size_t(3), '\0');
    uint32_t sum = 0;
    for (size_t i = 0; i < padded.size(); i += 4)
        sum += uint32_t(uint8_t(padded[i])) << 24 | uint32_t(uint8_t(padded[i + 1])) << 16 |
               uint32_t(uint8_t(padded[i + 2])) << 8 | uint32_t(uint8_t(padded[i + 3]));
    return sum;
}

} // namespace

TrueTypeBuilder::TrueTypeBuilder(int unitsPerEm, int ascender, int descender)
    : m_unitsPerEm(unitsPerEm), m_ascender(ascender), m_descender(descender)
{
    // The empty glyph 0 advances half an em, e.g. 500 units for 1000 units per em, so the first
    // added glyph gets index 1.
    m_glyphs.push_back({{}, unitsPerEm / 2, {}});
}

int TrueTypeBuilder::addGlyph(const std::vector<Box>& boxes, int advance)
{
    m_glyphs.push_back({boxes, advance, {}});
    return int(m_glyphs.size()) - 1;
}

int TrueTypeBuilder::addCompactGlyph(const std::string& records, const std::vector<Box>& plainBoxes, int advance)
{
    m_glyphs.push_back({plainBoxes, advance, records});
    return int(m_glyphs.size()) - 1;
}

void TrueTypeBuilder::setCompact(const std::string& header)
{
    m_compact = true;
    // Stored with the extra tables, so a later addTable("FTFH", ...) replaces it.
    m_extraTables["FTFH"] = header;
}

std::string TrueTypeBuilder::compactHeader(int shift, int glyphCount, int minPpem, const std::string& hintFlags,
                                           uint32_t firstOverride, const std::string& overrides)
{
    std::string out;
    putBig32(out, 0x00010000);
    putBig32(out, uint32_t(glyphCount));
    // Units per em as a power of two, e.g. shift 10 gives 1024.
    putBig16(out, 1 << shift);
    out += char(shift);
    out += char(0x22);
    putBig16(out, 0);
    putBig16(out, 0);
    out += char(minPpem);
    // The upper bound is minPpem plus one less than the number of flag bytes, e.g. minPpem 8 with
    // three flags gives 10.
    out += char(minPpem + int(hintFlags.size()) - 1);
    out += hintFlags;
    putBig32(out, uint32_t(overrides.size()));
    if (!overrides.empty())
    {
        putBig32(out, firstOverride);
        out += overrides;
    }
    return out;
}

std::string TrueTypeBuilder::compactBoxes(const std::vector<Box>& boxes, int ascender, bool more)
{
    std::string out;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const Box& b = boxes[i];
        // Each record's first byte has 0x80 set, plus 0x40 when another record follows: a later
        // box or, for the last box, the caller's `more`.
        out += char(0x80 | (i + 1 < boxes.size() || more ? 0x40 : 0));
        out += char(0);
        putBig16(out, 4);
        // The order of the 'glyf' form, so both fill the same way.
        const int points[4][2] = {{b.xMin, b.yMin}, {b.xMin, b.yMax}, {b.xMax, b.yMax}, {b.xMax, b.yMin}};
        for (const auto& p : points)
        {
            putBig16(out, p[0]);
            // y is stored as the distance below the ascender line, e.g. with ascender 800 a box
            // top at 700 becomes 100.
            putBig16(out, ascender - p[1]);
        }
        out += std::string("\x01\x01\x01\x81", 4);
    }
    return out;
}

void TrueTypeBuilder::map(uint16_t code, int glyph)
{
    m_codes[code] = glyph;
}

void TrueTypeBuilder::setCharmap(uint16_t platformId, uint16_t encodingId)
{
    m_platformId = platformId;
    m_encodingId = encodingId;
}

void TrueTypeBuilder::addTable(const std::string& tag, const std::string& bytes)
{
    m_extraTables[tag] = bytes;
}

std::string TrueTypeBuilder::glyf(std::vector<uint32_t>& offsets) const
{
    std::string out;
    for (const Glyph& glyph : m_glyphs)
    {
        // Each glyph's start offset is recorded before its data, so an empty glyph shares its
        // offset with the next one and has length zero.
        offsets.push_back(uint32_t(out.size()));
        if (glyph.boxes.empty())
            continue;
        int xMin = glyph.boxes[0].xMin, yMin = glyph.boxes[0].yMin;
        int xMax = glyph.boxes[0].xMax, yMax = glyph.boxes[0].yMax;
        for (const Box& b : glyph.boxes)
        {
            xMin = std::min(xMin, b.xMin);
            yMin = std::min(yMin, b.yMin);
            xMax = std::max(xMax, b.xMax);
            yMax = std::max(yMax, b.yMax);
        }
        putBig16(out, int(glyph.boxes.size()));
        putBig16(out, xMin);
        putBig16(out, yMin);
        putBig16(out, xMax);
        putBig16(out, yMax);
        for (size_t i = 0; i < glyph.boxes.size(); ++i)
            putBig16(out, int(i * 4 + 3));
        putBig16(out, 0); // no instructions
        const size_t points = glyph.boxes.size() * 4;
        for (size_t i = 0; i < points; ++i)
            out += char(0x01); // on curve, 16-bit deltas
        // Clockwise outer contours: bottom-left, top-left, top-right, bottom-right.
        std::vector<std::pair<int, int>> coords;
        for (const Box& b : glyph.boxes)
        {
            coords.push_back({b.xMin, b.yMin});
            coords.push_back({b.xMin, b.yMax});
            coords.push_back({b.xMax, b.yMax});
            coords.push_back({b.xMax, b.yMin});
        }
        // Coordinates are deltas from the previous point, all x values then all y values; e.g. box
        // (100, 0, 300, 700) gives x deltas 100, 0, 200, 0 and y deltas 0, 700, 0, -700.
        int last = 0;
        for (const auto& c : coords)
        {
            putBig16(out, c.first - last);
            last = c.first;
        }
        last = 0;
        for (const auto& c : coords)
        {
            putBig16(out, c.second - last);
            last = c.second;
        }
        while (out.size() % 4)
            out += '\0';
    }
    // A closing offset after the last glyph gives 'loca' one more entry than there are glyphs.
    offsets.push_back(uint32_t(out.size()));
    return out;
}

std::string TrueTypeBuilder::cmap() const
{
    // Format 4, one segment per code, then the closing 0xFFFF segment.
    const int segments = int(m_codes.size()) + 1;
    std::string sub;
    putBig16(sub, 4);
    // The length is 16 bytes of header and padding plus four 2-byte arrays per segment.
    putBig16(sub, 16 + segments * 8);
    putBig16(sub, 0);
    putBig16(sub, segments * 2);
    int searchRange = 2;
    int entrySelector = 0;
    // Finds the largest power of two not above the segment count, times two; e.g. three codes give
    // four segments, searchRange 8, entrySelector 2 and rangeShift 0.
    while (searchRange * 2 <= segments * 2)
    {
        searchRange *= 2;
        ++entrySelector;
    }
    putBig16(sub, searchRange);
    putBig16(sub, entrySelector);
    putBig16(sub, segments * 2 - searchRange);
    // m_codes is a std::map, so segments come out in ascending code order.
    for (const auto& entry : m_codes)
        putBig16(sub, entry.first);
    putBig16(sub, 0xFFFF);
    putBig16(sub, 0);
    for (const auto& entry : m_codes)
        putBig16(sub, entry.first);
    putBig16(sub, 0xFFFF);
    for (const auto& entry : m_codes)
        putBig16(sub, (entry.second - entry.first) & 0xFFFF);
    // The closing segment's delta of 1 sends 0xFFFF to glyph 0, and the zero range offsets below
    // make every lookup use the delta alone.
    putBig16(sub, 1);
    for (int i = 0; i < segments; ++i)
        putBig16(sub, 0);

    std::string out;
    putBig16(out, 0);
    putBig16(out, 1);
    putBig16(out, m_platformId);
    putBig16(out, m_encodingId);
    // One encoding record, whose subtable starts right after the 12 bytes of header and record.
    putBig32(out, 12);
    return out + sub;
}

std::string TrueTypeBuilder::build() const
{
    std::vector<uint32_t> offsets;
    // Extra tables are copied first, so any table built below replaces an extra one of the same
    // tag.
    std::map<std::string, std::string> tables = m_extraTables;
    if (m_compact)
    {
        std::string records;
        for (const Glyph& g : m_glyphs)
        {
            offsets.push_back(uint32_t(records.size()));
            // A glyph without raw records is written as box records; the empty glyph 0 gives no
            // bytes.
            records += g.records.empty() ? compactBoxes(g.boxes, m_ascender) : g.records;
        }
        offsets.push_back(uint32_t(records.size()));
        tables["FTFG"] = records;
    }
    else
        tables["glyf"] = glyf(offsets);

    std::string loca;
    for (uint32_t offset : offsets)
        putBig32(loca, offset);
    tables["loca"] = loca;

    int maxPoints = 0;
    int maxContours = 0;
    int advanceMax = 0;
    for (const Glyph& g : m_glyphs)
    {
        // Point and contour maxima come from the boxes, which in compact mode are the plain boxes
        // given to addCompactGlyph.
        maxPoints = std::max(maxPoints, int(g.boxes.size()) * 4);
        maxContours = std::max(maxContours, int(g.boxes.size()));
        advanceMax = std::max(advanceMax, g.advance);
    }

    std::string head;
    putBig32(head, 0x00010000);
    putBig32(head, 0x00010000);
    putBig32(head, 0); // checksum adjustment
    putBig32(head, 0x5F0F3CF5);
    putBig16(head, 0x000B);
    putBig16(head, m_unitsPerEm);
    for (int i = 0; i < 4; ++i)
        putBig32(head, 0); // created, modified
    putBig16(head, 0);
    putBig16(head, m_descender);
    putBig16(head, advanceMax);
    putBig16(head, m_ascender);
    putBig16(head, 0); // mac style
    putBig16(head, 8); // lowest readable size
    putBig16(head, 2); // direction hint
    putBig16(head, 1); // long loca offsets
    putBig16(head, m_compact ? 0x4654 : 0);
    tables["head"] = head;

    std::string hhea;
    putBig32(hhea, 0x00010000);
    putBig16(hhea, m_ascender);
    putBig16(hhea, m_descender);
    putBig16(hhea, 0);
    putBig16(hhea, advanceMax);
    putBig16(hhea, 0);
    putBig16(hhea, 0);
    putBig16(hhea, advanceMax);
    putBig16(hhea, 1);
    putBig16(hhea, 0);
    putBig16(hhea, 0);
    for (int i = 0; i < 4; ++i)
        putBig16(hhea, 0);
    putBig16(hhea, 0);
    // Every glyph gets a full metric, so the count of long metrics equals the glyph count.
    putBig16(hhea, int(m_glyphs.size()));
    tables["hhea"] = hhea;

    std::string hmtx;
    for (const Glyph& g : m_glyphs)
    {
        putBig16(hmtx, g.advance);
        // The left side bearing is taken from the first box's xMin.
        putBig16(hmtx, g.boxes.empty() ? 0 : g.boxes[0].xMin);
    }
    tables["hmtx"] = hmtx;

    std::string maxp;
    putBig32(maxp, 0x00010000);
    putBig16(maxp, int(m_glyphs.size()));
    putBig16(maxp, maxPoints);
    putBig16(maxp, maxContours);
    putBig16(maxp, 0);
    putBig16(maxp, 0);
    putBig16(maxp, 2);
    for (int i = 0; i < 8; ++i)
        putBig16(maxp, 0);
    tables["maxp"] = maxp;

    tables["cmap"] = cmap();

    std::string name;
    putBig16(name, 0);
    putBig16(name, 0);
    putBig16(name, 6);
    tables["name"] = name;

    std::string post;
    putBig32(post, 0x00030000);
    for (int i = 0; i < 7; ++i)
        putBig32(post, 0);
    tables["post"] = post;

    const int count = int(tables.size());
    int searchRange = 1;
    int entrySelector = 0;
    // Largest power of two not above the table count; e.g. 10 tables give searchRange 128,
    // entrySelector 3 and rangeShift 32.
    while (searchRange * 2 <= count)
    {
        searchRange *= 2;
        ++entrySelector;
    }
    std::string out;
    putBig32(out, 0x00010000);
    putBig16(out, count);
    putBig16(out, searchRange * 16);
    putBig16(out, entrySelector);
    putBig16(out, count * 16 - searchRange * 16);
    // Table data starts after the 12-byte header and one 16-byte directory record per table.
    uint32_t offset = uint32_t(12 + 16 * count);
    std::string body;
    // std::map iterates tags in ascending order, so the directory is written sorted; shorter tags
    // are padded with spaces to four characters.
    for (const auto& [tag, bytes] : tables)
    {
        std::string t = tag;
        t.resize(4, ' ');
        out += t;
        putBig32(out, checksum(bytes));
        putBig32(out, offset + uint32_t(body.size()));
        // The recorded length is the unpadded size, while each table is placed at a four-byte
        // boundary.
        putBig32(out, uint32_t(bytes.size()));
        body += bytes;
        while (body.size() % 4)
            body += '\0';
    }
    return out + body;
}

} // namespace test
