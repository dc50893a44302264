#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

/// One character of a bitmap font: where it lies on the page image and how it is placed.
struct BMFontCharacter
{
    uint32_t id = 0;
    /// Pixels of the page image.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// A parsed ".fnt" bitmap font, text or binary ("BMF") form.
///
/// Only page 0 is used: its image is the atlas image, characters of other pages are dropped (logged).
/// Kerning pairs are keyed by both ids' low 16 bits. Parsed configurations are cached per path until
/// `purgeCache`. Main thread only.
class BMFontConfiguration : public Ref
{
public:
    /// Parses `fntFile`; autoreleased, or null when the file is missing, empty or starts with a 0 byte.
    static BMFontConfiguration* create(const std::string& fntFile);
    /// Parses bytes already read; `fntFile` resolves the page image's name. Null as for `create`.
    static BMFontConfiguration* createWithData(const unsigned char* bytes, size_t size, const std::string& fntFile);

    /// The cached configuration of `fntFile`, parsed and cached on first use; null when it cannot be parsed.
    static BMFontConfiguration* load(const std::string& fntFile);
    /// Releases every cached configuration.
    static void purgeCache();
    static size_t getCacheSize();

    static uint32_t kerningKey(uint32_t first, uint32_t second) { return (first << 16) | (second & 0xffffu); }

    /// In file order; an id may appear twice (the later one wins in an atlas).
    const std::vector<BMFontCharacter>& getCharacters() const { return m_characters; }
    const std::set<uint32_t>& getCharacterSet() const { return m_characterSet; }
    const std::unordered_map<uint32_t, int>& getKerning() const { return m_kerning; }
    int getCommonHeight() const { return m_commonHeight; }
    const BMFontPadding& getPadding() const { return m_padding; }
    /// Full path of the page image; empty when the file names none.
    const std::string& getAtlasName() const { return m_atlasName; }

private:
    BMFontConfiguration() = default;

    bool parseText(const char* bytes, size_t size, const std::string& fntFile);
    bool parseBinary(const unsigned char* bytes, size_t size, const std::string& fntFile);
    void parseTextLine(const std::string& line, const std::string& fntFile);
    void addCharacter(const BMFontCharacter& character, int page);
    void setPageName(const std::string& name, const std::string& fntFile);

    std::vector<BMFontCharacter> m_characters;
    std::set<uint32_t> m_characterSet;
    std::unordered_map<uint32_t, int> m_kerning;
    int m_commonHeight = 0;
    BMFontPadding m_padding;
    std::string m_atlasName;
    bool m_hasPage = false;
    int m_droppedCharacters = 0;
};

} // namespace engine
