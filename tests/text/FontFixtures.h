#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/text/FontFreeType.h"

#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "support/TrueTypeBuilder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace test
{

/// A font the test owns (`FontHandle::adopt(FontFreeType::create(...))`): released when it goes.
using FontHandle = engine::RefPtr<engine::FontFreeType>;

inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Files that are no fonts, written to `dir`: a missing one, a PNG, random bytes, an empty file and the
/// first kilobyte of a real font. Returns their paths.
inline std::vector<std::string> writeBadFonts(const TempDir& dir)
{
    PngSpec png;
    png.width = 2;
    png.height = 1;
    png.rows = {0, 1, 2, 3, 4, 5, 6, 7};
    const Bytes pngBytes = makePng(png);
    writeFile(dir.file("image.ttf"), std::string(pngBytes.begin(), pngBytes.end()));
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = char(random());
    writeFile(dir.file("noise.ttf"), noise);
    writeFile(dir.file("empty.ttf"), "");
    std::ifstream in(kDejaVuSans, std::ios::binary);
    writeFile(dir.file("truncated.ttf"), std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 1024));
    std::vector<std::string> paths;
    for (const char* name : {"missing.ttf", "image.ttf", "noise.ttf", "empty.ttf", "truncated.ttf"})
        paths.push_back(dir.file(name));
    return paths;
}

/// Square glyphs at 1000 units per em: at font size 20 (or 10 at content scale 2) a unit is 0.02 pixel,
/// the ascender 16 pixels. 'A' is a 10 px square, 'B' 6 px wide and 14 px high.
struct SquareFont
{
    static constexpr int kSize = 20;

    /// Writes the font to `dir` and returns its path. With `gb2312` its only character map is GB2312
    /// (platform 3, encoding 3) and U+554A is mapped through its code 0xB0A1 to the tall glyph.
    static std::string write(const TempDir& dir, bool gb2312 = false, int extraCodes = 0)
    {
        TrueTypeBuilder builder;
        const int square = builder.addGlyph({{0, 0, 500, 500}}, 600);
        const int tall = builder.addGlyph({{100, -100, 400, 600}}, 500);
        builder.map('A', square);
        builder.map('B', tall);
        builder.map(' ', builder.addGlyph({}, 250));
        if (gb2312)
        {
            builder.setCharmap(3, 3);
            builder.map(0xB0A1, tall);
        }
        // Square glyphs at U+4E00 onward, to fill pages.
        for (int i = 0; i < extraCodes; ++i)
            builder.map(uint16_t(0x4E00 + i), square);
        const std::string path = dir.file(gb2312 ? "gb2312.ttf" : "squares.ttf");
        writeFile(path, builder.build());
        return path;
    }
};

/// Sets the Director's content scale factor for one test and puts it back.
class ContentScale
{
public:
    explicit ContentScale(float scale) : m_previous(engine::Director::getInstance()->getContentScaleFactor())
    {
        engine::Director::getInstance()->setContentScaleFactor(scale);
    }
    ~ContentScale() { engine::Director::getInstance()->setContentScaleFactor(m_previous); }

private:
    float m_previous;
};

} // namespace test
