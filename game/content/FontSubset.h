#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace content
{

/// Cuts a face down to the characters the game can show, with HarfBuzz's subsetter.
class FontSubset
{
public:
    /// What every game face keeps whatever the texts say: ASCII, GB2312 (symbols and both levels of hanzi), the
    /// JIS level-1 kanji, kana, CJK punctuation and the full-width forms.
    static std::set<char32_t> baseCharacters();

    /// The code points of UTF-8 `text` (invalid bytes give U+FFFD).
    static std::vector<char32_t> codePoints(const std::string& text);

    /// The font file of face `index` of `path` holding only `characters` (and what their glyphs need). False,
    /// with `error`, when the face cannot be read or subset.
    static bool subset(const std::string& path, int index, const std::set<char32_t>& characters,
                       std::vector<uint8_t>& out, std::string& error);
};

} // namespace content
