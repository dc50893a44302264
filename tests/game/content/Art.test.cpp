#include "game/content/art/Art.h"

#include "game/content/art/ArtError.h"
#include "game/content/art/Pcg32.h"
#include "game/content/art/TextFace.h"
#include "game/content/art/Widgets.h"

#include "support/LogCapture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

/// Pixels of one picture drawn at `scale` into a surface with a transparent margin around it.
struct Rendering
{
    int width = 0;
    int height = 0;
    int margin = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t alphaAt(int x, int y) const { return static_cast<uint8_t>(at(x, y) >> 24); }
};

Rendering render(const content::Picture& picture, double scale, int margin = 0)
{
    Rendering r;
    r.margin = margin;
    r.width = static_cast<int>(std::lround(picture.width * scale)) + 2 * margin;
    r.height = static_cast<int>(std::lround(picture.height * scale)) + 2 * margin;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, margin, margin);
    cairo_scale(cr, scale, scale);
    picture.draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    r.pixels.resize(static_cast<size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
    {
        std::memcpy(&r.pixels[static_cast<size_t>(y) * r.width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(r.width) * 4);
    }
    cairo_surface_destroy(surface);
    return r;
}

std::vector<content::Picture> everyPicture()
{
    std::vector<content::Picture> all = content::imageFiles();
    for (const content::Sheet& sheet : content::sheets())
    {
        all.insert(all.end(), sheet.frames.begin(), sheet.frames.end());
    }
    return all;
}

const content::Picture* findPicture(const std::vector<content::Picture>& pictures, const std::string& name)
{
    for (const content::Picture& p : pictures)
    {
        if (p.name == name)
        {
            return &p;
        }
    }
    return nullptr;
}

[[maybe_unused]] const content::Picture* findFrame(const std::string& name)
{
    static const std::vector<content::Sheet> all = content::sheets();
    for (const content::Sheet& sheet : all)
    {
        if (const content::Picture* p = findPicture(sheet.frames, name))
        {
            return p;
        }
    }
    return nullptr;
}

} // namespace

TEST(ArtPictures, EachDrawsInsideItsBoundsAtBothScales)
{
    constexpr int kMargin = 4;
    for (const content::Picture& picture : everyPicture())
    {
        SCOPED_TRACE(picture.name);
        ASSERT_GT(picture.width, 0);
        ASSERT_GT(picture.height, 0);
        ASSERT_TRUE(picture.draw);
        for (double scale : {1.0, 2.0})
        {
            Rendering r = render(picture, scale, kMargin);
            size_t inside = 0;
            size_t outside = 0;
            for (int y = 0; y < r.height; ++y)
            {
                for (int x = 0; x < r.width; ++x)
                {
                    bool in = x >= kMargin && y >= kMargin && x < r.width - kMargin && y < r.height - kMargin;
                    if (r.alphaAt(x, y) != 0)
                    {
                        ++(in ? inside : outside);
                    }
                }
            }
            EXPECT_EQ(outside, 0u) << "scale " << scale;
            // Meant art covers a fair part of its rectangle, not a speck.
            size_t area = static_cast<size_t>(r.width - 2 * kMargin) * (r.height - 2 * kMargin);
            EXPECT_GT(inside, area / 20) << "scale " << scale;
        }
    }
}

TEST(ArtPictures, DrawTheSameBytesTwice)
{
    for (const content::Picture& picture : everyPicture())
    {
        SCOPED_TRACE(picture.name);
        for (double scale : {1.0, 2.0})
        {
            EXPECT_EQ(render(picture, scale).pixels, render(picture, scale).pixels) << "scale " << scale;
        }
    }
}

TEST(ArtPictures, TilesRepeatWithoutSeamsAndStayWhole)
{
    std::vector<content::Picture> all = everyPicture();
    for (const char* name : {"patern.png", "bg_voice.png", "bg_setting.png"})
    {
        SCOPED_TRACE(name);
        const content::Picture* tile = findPicture(all, name);
        ASSERT_NE(tile, nullptr);
        EXPECT_FALSE(tile->trimmable);
        Rendering r = render(*tile, 2);
        // Fully opaque, and each edge continues into the opposite one as smoothly as neighbouring pixels do.
        auto channelDiff = [](uint32_t a, uint32_t b)
        {
            int d = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
            }
            return d;
        };
        long across = 0;
        long within = 0;
        for (int i = 0; i < r.height; ++i)
        {
            EXPECT_EQ(r.alphaAt(0, i), 255);
            across += channelDiff(r.at(r.width - 1, i), r.at(0, i));
            within += channelDiff(r.at(1, i), r.at(0, i));
        }
        for (int i = 0; i < r.width; ++i)
        {
            across += channelDiff(r.at(i, r.height - 1), r.at(i, 0));
            within += channelDiff(r.at(i, 1), r.at(i, 0));
        }
        EXPECT_LE(across, 2 * within + 4 * (r.width + r.height));
    }
}

TEST(ArtText, FaceIsTheSimplifiedChineseOneOfTheCollection)
{
    for (auto weight : {content::art::FontWeight::Bold, content::art::FontWeight::Regular})
    {
        const auto& face = content::art::TextFace::get(weight);
        EXPECT_GE(face.faceIndex(), 0);
        EXPECT_EQ(face.firstMissing("商店 设定 购买 OK 普通 SSRARE 第1话 ！…"), 0u);
    }
}

TEST(ArtText, MissingGlyphStopsNamingTheStringAndTheCharacter)
{
    test::LogCapture capture;
    const auto& face = content::art::TextFace::get(content::art::FontWeight::Bold);
    // Ethiopic is outside the CJK face.
    const std::string text = "商店\u1200";
    EXPECT_EQ(face.firstMissing(text), char32_t(0x1200));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    cairo_t* cr = cairo_create(surface);
    try
    {
        content::art::drawText(cr, text, 32, 16, content::art::TextStyle{});
        ADD_FAILURE() << "drawing a missing glyph did not stop";
    }
    catch (const content::art::ArtError& error)
    {
        std::string message = error.what();
        EXPECT_NE(message.find("U+1200"), std::string::npos) << message;
        EXPECT_NE(message.find(text), std::string::npos) << message;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_TRUE(capture.contains("U+1200", engine::LogLevel::Error));
}

TEST(ArtText, BrokenUtf8CountsAsMissing)
{
    const auto& face = content::art::TextFace::get(content::art::FontWeight::Regular);
    EXPECT_EQ(face.firstMissing(std::string("ab\xE5\x95", 4)), char32_t(0xFFFD));
}

TEST(ArtText, UnknownFaceOrFileIsAnError)
{
    test::LogCapture capture;
    EXPECT_THROW(
        content::art::TextFace("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "No Such Family", "Bold"),
        content::art::ArtError);
    EXPECT_THROW(content::art::TextFace("/nonexistent/font.ttc", "Noto Sans CJK SC", "Bold"), content::art::ArtError);
    EXPECT_EQ(capture.problems().size(), 2u);
}

TEST(ArtRandom, SeededByNameAndRepeatable)
{
    using content::art::Pcg32;
    Pcg32 a = Pcg32::forName("cb_100");
    Pcg32 b = Pcg32::forName("cb_100");
    Pcg32 c = Pcg32::forName("cb_101");
    bool differs = false;
    for (int i = 0; i < 100; ++i)
    {
        double va = a.nextUnit();
        EXPECT_EQ(va, b.nextUnit());
        EXPECT_GE(va, 0.0);
        EXPECT_LT(va, 1.0);
        differs = differs || va != c.nextUnit();
        EXPECT_LT(a.below(7), 7u);
        b.below(7);
        c.below(7);
    }
    EXPECT_TRUE(differs);
    // The reference generator's published sequence for seed 42, stream 54.
    Pcg32 fixed(42, 54);
    EXPECT_EQ(fixed.nextU32(), 0xa15c02b7u);
    EXPECT_EQ(fixed.nextU32(), 0x7b47f409u);
    EXPECT_EQ(fixed.nextU32(), 0xba1d3330u);
}
