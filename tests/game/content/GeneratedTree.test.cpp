// Checks of the tree the build generated (GAME_RESOURCES_DIR).
#include "engine/audio/AudioDecoder.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PropertyList.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/ui/ScrollViewBarImages.h"

#include "game/content/FaceFile.h"
#include "game/content/FontSubset.h"
#include "game/content/ResourceManifest.h"
#include "game/content/SoundBank.h"
#include "game/content/art/Art.h"
#include "game/content/tables/Tables.h"

#include "SheetDrawFixture.h"
#include "support/LogCapture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

using content::ResourceManifest;

namespace
{

// Every path in these tests is appended to this root, so it keeps its trailing slash.
const std::string kRoot = std::string(GAME_RESOURCES_DIR) + "/";

/// Every character the game's screens put in quoted texts above U+2000.
const char* const kScreenCharacters =
    "…∞。【】いおがきしじすせたでにのまめるをんアオクケスタチッデトネプメリワー一下不个中久之买了事亲人从以价会余作保像"
    "入具典养再出击到制前剩加动励動化升发取只可后吗吧告呐员呶品哦唔商啦啾嘬图在報境处多够天太失奖存完定密对将工广序"
    "店度往很得息您悪情想成戻所持推提撒播收放故敗数料新无普最有末杏来标格次水法消点版物特率现理環生画的看知确示礼社"
    "离种秒稀程第等箱粉约级细终继续置美能药莫获藏表要观设试话详语请读象败购资赠距还进送通速道酱鉴长閉问隔集需面音"
    "预题饲！，？";

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty string, so
// callers see the miss only through later checks such as an empty map or a failed find.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives an empty map both when parsing fails and when the root is not a dictionary, which callers
// catch by asserting the map is not empty.
engine::ValueMap readPlist(const std::string& path)
{
    const std::string bytes = readFile(path);
    engine::Value root;
    if (!engine::PropertyList::parse(bytes.data(), bytes.size(), root) || root.getType() != engine::Value::Type::MAP)
        return {};
    return root.asValueMap();
}

// Parses the property-list rect form: "{{10,20},{32,16}}" gives origin (10,20) and size 32 by 16.
// Any field sscanf cannot read stays 0, so a malformed string gives a zero rect.
engine::Rect rectFromString(const std::string& text)
{
    float x = 0, y = 0, w = 0, h = 0;
    std::sscanf(text.c_str(), "{{%f,%f},{%f,%f}}", &x, &y, &w, &h);
    return engine::Rect(x, y, w, h);
}

} // namespace

// Only manifest entries of kind "image" are checked. Each must decode from disk at exactly the
// manifest's width and height and have alpha. At least eight must exist, so an empty manifest
// cannot pass.
TEST(GeneratedTreeTest, EveryImageLoadsAtItsSize)
{
    int images = 0;
    for (const ResourceManifest::Entry& entry : ResourceManifest::entries())
    {
        if (entry.kind != "image")
            continue;
        ++images;
        auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
        ASSERT_TRUE(image->initWithImageFile(kRoot + entry.path)) << entry.path;
        EXPECT_EQ(image->getWidth(), entry.width) << entry.path;
        EXPECT_EQ(image->getHeight(), entry.height) << entry.path;
        EXPECT_TRUE(image->hasAlpha()) << entry.path;
    }
    EXPECT_GE(images, 8);
}

// Every bank sound must open as a .caf at 44100 Hz, stereo for music and mono otherwise. Its frame
// count must equal the listed seconds times 44100, truncated, so 2.5 s must give 110250 frames.
TEST(GeneratedTreeTest, EverySoundDecodesAtItsRateChannelsAndLength)
{
    int titleBytes = 0;
    for (const content::SoundBank::Sound& sound : content::SoundBank::sounds())
    {
        engine::experimental::AudioDecoder decoder;
        ASSERT_TRUE(decoder.open(kRoot + sound.name + ".caf")) << sound.name << ": " << decoder.getError();
        EXPECT_EQ(decoder.getSampleRate(), 44100) << sound.name;
        EXPECT_EQ(decoder.getChannels(), sound.kind == content::SoundBank::Kind::Music ? 2 : 1) << sound.name;
        EXPECT_EQ(decoder.getFrames(), int64_t(sound.seconds * 44100)) << sound.name;
        // Not silent: the first tenth of a second or so holds sound.
        std::vector<int16_t> samples(size_t(4410) * size_t(decoder.getChannels()));
        // 4410 frames is a tenth of a second at 44100 Hz. The buffer holds that many frames times
        // the channel count because samples are interleaved. Only the frames actually read are
        // scanned, so a shorter sound is still checked.
        const int64_t read = decoder.readFrames(samples.data(), 4410);
        int peak = 0;
        for (int64_t i = 0; i < read * decoder.getChannels(); ++i)
            peak = std::max(peak, std::abs(int(samples[size_t(i)])));
        // 1000 against a 16-bit peak of 32767 is about 3% of full scale, enough to reject silence
        // and near-silence.
        EXPECT_GT(peak, 1000) << sound.name;
        if (sound.name == "BGMTitle")
            titleBytes = int(decoder.getFrames() * decoder.getChannels() * 2);
    }
    // The title music is long enough to be streamed.
    EXPECT_GT(titleBytes, 1 << 20);
    // These fixed-name sounds and the voice lines are only checked for presence on disk, not
    // decoded.
    for (const char* fixed : {"910", "920", "921", "922", "923", "927"})
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(kRoot + fixed + ".caf")) << fixed;
    for (const content::VoiceLine& line : content::voiceLines())
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(kRoot + line.name + ".caf")) << line.name;
}

// Every code point of every table text, of the screen list and of the ASCII sample needs a glyph
// in both subset fonts. Control characters below U+0020, such as newlines, are exempt.
TEST(GeneratedTreeTest, BothGameFontsCoverTheScreensAndTables)
{
    std::vector<std::string> texts = content::allTexts();
    texts.emplace_back(kScreenCharacters);
    texts.emplace_back("0123456789 ABCXYZ abcxyz !?%:/.-+()");
    for (const char* font : {"fonts/GameSans-Heavy.ttf", "fonts/GameSans-Medium.ttf"})
    {
        content::FaceFile face(kRoot + font, 0);
        ASSERT_TRUE(face.isOpen()) << font;
        for (const std::string& text : texts)
        {
            for (char32_t c : content::FontSubset::codePoints(text))
                EXPECT_TRUE(c < 0x20 || face.hasGlyph(c)) << font << " lacks U+" << std::hex << unsigned(c);
        }
        // The subset is a subset: characters no text needs are gone.
        EXPECT_FALSE(face.hasGlyph(U'龘')) << font;
    }
    // The license must ship beside the fonts. This is a substring search, so any file holding that
    // heading passes.
    EXPECT_NE(readFile(kRoot + "fonts/OFL.txt").find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
}

TEST(GeneratedTreeTest, BothGameFontsDrawTheStoresPriceTexts)
{
    // Store prices as the local store formats them in ja_JP, en_US and de_DE:
    // yen signs, the euro sign and the no-break space between number and sign
    // (a narrow one is shown as a plain no-break space).
    for (const char* font : {"fonts/GameSans-Heavy.ttf", "fonts/GameSans-Medium.ttf"})
    {
        content::FaceFile face(kRoot + font, 0);
        ASSERT_TRUE(face.isOpen()) << font;
        for (const char* text : {"\uffe5120", "\u00a5120", "$0.99", "1,09\u00a0\u20ac", "1.099,99\u00a0\u20ac"})
        {
            for (char32_t c : content::FontSubset::codePoints(text))
                EXPECT_TRUE(face.hasGlyph(c)) << font << " lacks U+" << std::hex << unsigned(c);
        }
    }
}

// Each numeric bitmap font, at both scales, must load, name a page image beside its .fnt that
// opens, and keep every glyph rectangle inside that page with a positive advance.
TEST(GeneratedTreeTest, EveryBitmapFontLoadsItsCharactersInsideItsPage)
{
    for (const char* folder : {"sd/", "hd/"})
    {
        for (const std::string name : {"FontNumLove", "FontNum100", "FontNum101", "FontNum102", "FontNum103"})
        {
            const std::string path = kRoot + folder + name + ".fnt";
            engine::BMFontConfiguration* font = engine::BMFontConfiguration::create(path);
            ASSERT_NE(font, nullptr) << path;
            auto page = engine::RefPtr<engine::Image>::adopt(new engine::Image());
            ASSERT_TRUE(page->initWithImageFile(font->getAtlasName())) << font->getAtlasName();
            EXPECT_EQ(font->getAtlasName(), kRoot + folder + name + ".png");
            EXPECT_GT(font->getCommonHeight(), 0);
            for (const engine::BMFontCharacter& c : font->getCharacters())
            {
                EXPECT_LE(c.x + c.width, float(page->getWidth())) << name << " " << c.id;
                EXPECT_LE(c.y + c.height, float(page->getHeight())) << name << " " << c.id;
                EXPECT_GT(c.xAdvance, 0) << name << " " << c.id;
            }
            // Every font needs the ten digits. FontNumLove must also have '%', the others 'x'.
            const std::string characters = std::string("0123456789") + (name == "FontNumLove" ? "%" : "x");
            for (char c : characters)
                EXPECT_TRUE(font->getCharacterSet().count(uint32_t(c))) << folder << name << " lacks " << c;
        }
    }
}

// The scroll bar images are built in as base64 text. Each must decode to an image 12 pixels wide,
// 6 rows for the cap and 1 for the body.
TEST(GeneratedTreeTest, ScrollBarImagesDecodeAtTheirSizes)
{
    const struct
    {
        const char* base64;
        int width;
        int height;
    } images[] = {{engine::ui::kScrollViewBarCapBase64, 12, 6}, {engine::ui::kScrollViewBarBodyBase64, 12, 1}};
    for (const auto& expected : images)
    {
        unsigned char* bytes = nullptr;
        const int length = engine::base64Decode(reinterpret_cast<const unsigned char*>(expected.base64),
                                                unsigned(std::strlen(expected.base64)), &bytes);
        ASSERT_GT(length, 0);
        auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
        EXPECT_TRUE(image->initWithImageData(bytes, length));
        // The decoded buffer is released right after initWithImageData, before the size ASSERTs
        // that could return early.
        free(bytes);
        ASSERT_EQ(image->getWidth(), expected.width);
        ASSERT_EQ(image->getHeight(), expected.height);
        // White; the bottom row opaque; the cap's top corners clear and its top middle partly covered.
        // An image without transparency decodes to three bytes a pixel.
        const unsigned char* p = image->getData();
        // Bytes per pixel come from the data length. A 12 by 6 RGBA image holds 288 bytes, and
        // 288/72 = 4; an RGB one holds 216, giving 3.
        const int stride = int(image->getDataLen() / (expected.width * expected.height));
        ASSERT_TRUE(stride == 3 || stride == 4);
        // Without an alpha channel every pixel counts as fully opaque.
        const auto alpha = [&](int x, int y) { return stride == 3 ? 255 : int(p[(y * expected.width + x) * 4 + 3]); };
        for (int i = 0; i < expected.width * expected.height; ++i)
            EXPECT_EQ(p[i * stride], alpha(i % expected.width, i / expected.width)) << "not white";
        for (int x = 0; x < expected.width; ++x)
            EXPECT_EQ(alpha(x, expected.height - 1), 255) << x;
        // Only the cap is 6 rows high, so only it gets the shape checks. Columns 1 and 10 of row 3
        // mirror each other across the 12-pixel width, so their alpha must match.
        if (expected.height == 6)
        {
            EXPECT_EQ(alpha(0, 0), 0);
            EXPECT_EQ(alpha(11, 0), 0);
            EXPECT_GT(alpha(5, 0), 0);
            EXPECT_LT(alpha(5, 0), 255);
            EXPECT_EQ(alpha(1, 3), alpha(10, 3));
        }
    }
}

using GeneratedSheetsTest = test::SheetDrawFixture;

// Every frame and alias of every sheet, drawn from its packed page, matches its cell of the folder's contact
// sheet, the picture as it was drawn.
TEST_F(GeneratedSheetsTest, EveryFrameDrawsAsItsContactSheetCell)
{
    // Scale 1 uses the sd folder and scale 2 the hd folder. Each has its own contact image and a
    // plist index whose "cells" map a frame name to its rect string in that image.
    for (int scale : {1, 2})
    {
        const std::string folder = scale == 1 ? "sd" : "hd";
        const engine::ValueMap index = readPlist(kRoot + "contact/" + folder + ".plist");
        ASSERT_FALSE(index.empty()) << folder;
        const engine::ValueMap& cells = index.at("cells").asValueMap();
        auto contact = engine::RefPtr<engine::Image>::adopt(new engine::Image());
        ASSERT_TRUE(contact->initWithImageFile(kRoot + "contact/" + folder + ".png"));

        useScale(scale, kRoot + folder + "/");
        std::vector<std::pair<std::string, std::string>> toDraw; // name to draw, frame its cell belongs to
        for (const content::Sheet& sheet : content::sheets())
        {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet.plist);
            for (const content::Picture& frame : sheet.frames)
                toDraw.emplace_back(frame.name, frame.name);
            // An alias is drawn under its own name but compared with its frame's cell, so the
            // contact index needs no cell per alias.
            for (const auto& [alias, frame] : sheet.aliases)
                toDraw.emplace_back(alias, frame);
        }
        size_t next = 0;
        while (next < toDraw.size())
        {
            // As many frames as fit the target, in rows.
            std::vector<Placed> batch;
            std::vector<engine::Rect> sources;
            // Frames go left to right with 2-pixel gaps, wrapping 2 pixels below the row's tallest
            // frame. On a target 256 wide, cells 100, 100 and 60 wide sit at x 0 and 102; the
            // third would end at 264, so it starts a new row at x 0.
            int x = 0, y = 0, rowHeight = 0;
            for (; next < toDraw.size(); ++next)
            {
                ASSERT_TRUE(cells.count(toDraw[next].second)) << toDraw[next].second;
                const engine::Rect cell = rectFromString(cells.at(toDraw[next].second).asString());
                const int w = int(cell.size.width), h = int(cell.size.height);
                if (x + w > kSize)
                {
                    x = 0;
                    y += rowHeight + 2;
                    rowHeight = 0;
                }
                // A frame that would pass the bottom ends the batch without advancing next, so it
                // opens the following batch at the top left.
                if (y + h > kSize)
                    break;
                batch.push_back({toDraw[next].first, x, y});
                sources.push_back(cell);
                x += w + 2;
                rowHeight = std::max(rowHeight, h);
            }
            // An empty batch means the first frame of a batch did not fit even alone. Without this
            // stop the while loop would never advance.
            ASSERT_FALSE(batch.empty()) << "a frame larger than the target";
            const std::vector<uint8_t> drawn = draw(batch);
            for (size_t i = 0; i < batch.size(); ++i)
            {
                // Compares the block drawn at the layout position with the same-sized block at the
                // cell's origin in the contact image.
                EXPECT_TRUE(sameBlock(drawn, batch[i].x, batch[i].y, *contact, int(sources[i].origin.x),
                                      int(sources[i].origin.y), int(sources[i].size.width),
                                      int(sources[i].size.height)))
                    << batch[i].frame << " in " << folder;
            }
        }
    }
}

TEST_F(GeneratedSheetsTest, EveryParticlePlistGivesATexturedSystem)
{
    test::LogCapture log;
    for (int scale : {1, 2})
    {
        useScale(scale, kRoot + (scale == 1 ? "sd/" : "hd/"));
        // The scale folder is searched before the root, so a file present in both is taken from
        // the scale folder.
        engine::FileUtils::getInstance()->setSearchPaths({kRoot + (scale == 1 ? "sd/" : "hd/"), kRoot});
        for (const std::string name : {"Bubble.plist", "radian.plist", "rise.plist", "Explosion.plist", "speed.plist",
                                       "moto.plist", "warp.plist", "awa.plist", "light.plist", "Love.plist"})
        {
            engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(name);
            ASSERT_NE(system, nullptr) << name;
            EXPECT_NE(system->getTexture(), nullptr) << name;
            EXPECT_GT(system->getTotalParticles(), 0) << name;
        }
        // The hearts come from the plist itself.
        const engine::ValueMap love = readPlist(kRoot + "Love.plist");
        // An empty textureFileName with textureImageData present means the texture is inlined in
        // the plist.
        EXPECT_EQ(love.at("textureFileName").asString(), "");
        EXPECT_FALSE(love.at("textureImageData").asString().empty());
    }
    // gtest builds the streamed message only when the check fails, so front() is read only when
    // the list is not empty.
    EXPECT_TRUE(log.problems().empty()) << log.problems().front();
}

// The downloadable item sheet the content-sync tests serve: format 2, named as the download is stored, its
// texture found from the plist's own name.
TEST_F(GeneratedSheetsTest, DownloadableItemSheetLoadsUnderItsStoredName)
{
    const std::string fixtures = std::string(GAME_CONTENT_FIXTURES_DIR) + "/";
    const std::string bundle = engine::FileUtils::getBundleIdentifier();
    for (int scale : {1, 2})
    {
        // A stored download is named by the bundle identifier, a dot and the sheet name, with -hd
        // for scale 2. The names are built the same way here.
        const std::string stem = bundle + (scale == 1 ? ".ItemIcon_ItemSheet" : ".ItemIcon_ItemSheet-hd");
        const engine::ValueMap plist = readPlist(fixtures + stem + ".plist");
        ASSERT_FALSE(plist.empty()) << stem;
        EXPECT_EQ(plist.at("metadata").asValueMap().at("format").asInt(), 2);
        useScale(scale, fixtures);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(stem + ".plist");
        // The expected frames come from the game's own list for ItemIcon_ItemSheet.plist, so each
        // of them must be in the downloaded sheet.
        for (const content::Sheet& sheet : content::sheets())
        {
            if (sheet.plist != "ItemIcon_ItemSheet.plist")
                continue;
            for (const content::Picture& frame : sheet.frames)
            {
                engine::SpriteFrame* loaded = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame.name);
                ASSERT_NE(loaded, nullptr) << frame.name;
                EXPECT_NE(loaded->getTexture(), nullptr) << frame.name;
                // The same listed width is expected at both scales, so the hd sheet must report
                // the frame at that width too.
                EXPECT_FLOAT_EQ(loaded->getOriginalSize().width, float(frame.width)) << frame.name;
            }
        }
    }
}
