#pragma once

#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace test
{

/// One character of a fixture font.
struct FntChar
{
    uint32_t id;
    int x, y, width, height;
    int xOffset, yOffset, xAdvance;
    int page = 0;
};

struct FntKerning
{
    uint32_t first, second;
    int amount;
};

/// A small bitmap font: white 4 x 8 glyphs on a 32 x 16 page, "A" at x 0 and "V" at x 8, advance 6,
/// line height 10, padding 1,2,3,4 (top, right, bottom, left) and the kerning pair A, V of -2.
struct FntSpec
{
    std::vector<FntChar> chars = {{65, 0, 0, 4, 8, 0, 1, 6}, {86, 8, 0, 4, 8, 0, 1, 6}};
    std::vector<FntKerning> kernings = {{65, 86, -2}};
    int lineHeight = 10;
    int padding[4] = {1, 2, 3, 4};
    std::string page = "page.png";
    /// Text form only: an extra page line naming another image after page 0's.
    bool secondPage = false;
    /// Text form only: end the file with a line feed.
    bool finalLineFeed = true;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string fntText(const FntSpec& spec)
{
    std::string out = "info face=\"Fixture\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 "
                      "aa=1 padding=" +
                      std::to_string(spec.padding[0]) + "," + std::to_string(spec.padding[1]) + "," +
                      std::to_string(spec.padding[2]) + "," + std::to_string(spec.padding[3]) + " spacing=1,1\n";
    out += "common lineHeight=" + std::to_string(spec.lineHeight) + " base=8 scaleW=32 scaleH=16 pages=1 packed=0\n";
    out += "page id=0 file=\"" + spec.page + "\"\n";
    if (spec.secondPage)
        out += "page id=1 file=\"other.png\"\n";
    out += "chars count=" + std::to_string(spec.chars.size()) + "\n";
    for (const FntChar& c : spec.chars)
        out += "char id=" + std::to_string(c.id) + " x=" + std::to_string(c.x) + " y=" + std::to_string(c.y) +
               " width=" + std::to_string(c.width) + " height=" + std::to_string(c.height) +
               " xoffset=" + std::to_string(c.xOffset) + " yoffset=" + std::to_string(c.yOffset) +
               " xadvance=" + std::to_string(c.xAdvance) + " page=" + std::to_string(c.page) + " chnl=15\n";
    out += "kernings count=" + std::to_string(spec.kernings.size()) + "\n";
    for (const FntKerning& k : spec.kernings)
        out += "kerning first=" + std::to_string(k.first) + " second=" + std::to_string(k.second) +
               " amount=" + std::to_string(k.amount) + "\n";
    if (!spec.finalLineFeed && !out.empty())
        out.pop_back();
    return out;
}

inline void putLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

inline void putBlock(std::string& out, int type, const std::string& data)
{
    out += char(type);
    putLe(out, uint32_t(data.size()), 4);
    out += data;
}

inline std::string fntBinary(const FntSpec& spec)
{
    std::string out = "BMF";
    out += char(3);
    std::string info(14, '\0');
    info[7] = char(spec.padding[0]);
    info[8] = char(spec.padding[1]);
    info[9] = char(spec.padding[2]);
    info[10] = char(spec.padding[3]);
    info += "Fixture";
    info += '\0';
    putBlock(out, 1, info);
    std::string common;
    putLe(common, uint32_t(spec.lineHeight), 2);
    putLe(common, 8, 2);
    putLe(common, 32, 2);
    putLe(common, 16, 2);
    putLe(common, 1, 2);
    putLe(common, 0, 1);
    putLe(common, 0, 4);
    putBlock(out, 2, common);
    putBlock(out, 3, spec.page + '\0');
    std::string chars;
    for (const FntChar& c : spec.chars)
    {
        putLe(chars, c.id, 4);
        putLe(chars, uint32_t(c.x), 2);
        putLe(chars, uint32_t(c.y), 2);
        putLe(chars, uint32_t(c.width), 2);
        putLe(chars, uint32_t(c.height), 2);
        putLe(chars, uint32_t(c.xOffset), 2);
        putLe(chars, uint32_t(c.yOffset), 2);
        putLe(chars, uint32_t(c.xAdvance), 2);
        putLe(chars, uint32_t(c.page), 1);
        putLe(chars, 15, 1);
    }
    putBlock(out, 4, chars);
    std::string kernings;
    for (const FntKerning& k : spec.kernings)
    {
        putLe(kernings, k.first, 4);
        putLe(kernings, k.second, 4);
        putLe(kernings, uint32_t(k.amount), 2);
    }
    putBlock(out, 5, kernings);
    return out;
}

/// An opaque white RGBA image of `width` x `height` pixels, as PNG bytes.
inline std::string whitePng(int width, int height)
{
    PngSpec png;
    png.width = width;
    png.height = height;
    png.rows.assign(size_t(width) * height * 4, 255);
    const Bytes bytes = makePng(png);
    return std::string(bytes.begin(), bytes.end());
}

/// Writes `name` (text or binary form) and its 32 x 16 page image to `dir`; returns the ".fnt" path.
inline std::string writeFnt(const TempDir& dir, const std::string& name, const FntSpec& spec, bool binary)
{
    writeBytes(dir.file(spec.page), whitePng(32, 16));
    writeBytes(dir.file(name), binary ? fntBinary(spec) : fntText(spec));
    return dir.file(name);
}

} // namespace test
