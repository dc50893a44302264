/*
 * Builds a character set and cuts a font face down to it with HarfBuzz. `baseCharacters` gathers
 * printable ASCII, the Unicode forms of chosen rows of two-byte EUC character sets (converted with
 * iconv), and fixed Unicode ranges. `codePoints` decodes UTF-8 by way of UTF-16 and joins
 * surrogate pairs. `subset` loads the font file, keeps only the given code points in the face at
 * `index`, and copies the resulting font bytes into `out`, setting `error` on each failure it
 * detects.
 */
#include "game/content/FontSubset.h"

#include "engine/core/StringUtils.h"

#include <hb-subset.h>
#include <hb.h>
#include <iconv.h>

#include <memory>

namespace content
{

namespace
{

/// Rows `firstRow`..`lastRow` (1-based, 94 cells each) of a two-byte EUC character set ("GB2312", "EUC-JP")
/// as Unicode.
void addEucRows(const char* charset, int firstRow, int lastRow, std::set<char32_t>& out)
{
    // If iconv lacks the character set, nothing is added for these rows.
    iconv_t convert = iconv_open("UTF-8", charset);
    if (convert == iconv_t(-1))
        return;
    for (int row = firstRow; row <= lastRow; ++row)
    {
        for (int cell = 1; cell <= 94; ++cell)
        {
            // Both bytes are offset by 0xA0, so row 16, cell 1 becomes the bytes 0xB0 0xA1.
            char in[2] = {char(0xA0 + row), char(0xA0 + cell)};
            char utf8[8] = {};
            char* inPointer = in;
            char* outPointer = utf8;
            size_t inLeft = 2;
            size_t outLeft = sizeof utf8;
            // Resets the converter's state before each cell, so a failed cell does not affect the
            // next one.
            iconv(convert, nullptr, nullptr, nullptr, nullptr);
            if (iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1))
                continue; // an empty cell
            // The converted length is the buffer size minus what iconv left unused.
            for (char32_t code : FontSubset::codePoints(std::string(utf8, sizeof utf8 - outLeft)))
                out.insert(code);
        }
    }
    iconv_close(convert);
}

} // namespace

std::set<char32_t> FontSubset::baseCharacters()
{
    std::set<char32_t> characters;
    // Printable ASCII, 0x20 through 0x7E.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        characters.insert(c);
    addEucRows("GB2312", 1, 9, characters);   // symbols, full-width forms, kana, Greek, Cyrillic, box drawing
    addEucRows("GB2312", 16, 87, characters); // hanzi, both levels: the creatures' cries use rare ones
    // The level-1 kanji: some of the game's texts are Japanese.
    addEucRows("EUC-JP", 16, 47, characters);
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x3000, 0x303F}, // CJK symbols and punctuation
        {0x3040, 0x30FF}, // hiragana and katakana
        {0xFF00, 0xFFEF}, // half- and full-width forms
        {0x2010, 0x2027}, // dashes, quotes, ellipsis
    };
    // Both ends of each range are included; the set drops code points already added by the EUC
    // rows.
    for (const auto& [first, last] : ranges)
    {
        for (char32_t c = first; c <= last; ++c)
            characters.insert(c);
    }
    return characters;
}

std::vector<char32_t> FontSubset::codePoints(const std::string& text)
{
    std::vector<char32_t> out;
    std::u16string utf16;
    // Text that is not valid UTF-8 yields a single U+FFFD for the whole string.
    if (!engine::StringUtils::UTF8ToUTF16(text, utf16))
    {
        out.push_back(0xFFFD);
        return out;
    }
    for (size_t i = 0; i < utf16.size(); ++i)
    {
        const char16_t unit = utf16[i];
        // A high surrogate followed by a low one forms one code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is
        // passed through as it is.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000)
        {
            out.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
            ++i;
        }
        else
        {
            out.push_back(unit);
        }
    }
    return out;
}

bool FontSubset::subset(const std::string& path, int index, const std::set<char32_t>& characters,
                        std::vector<uint8_t>& out, std::string& error)
{
    std::unique_ptr<hb_blob_t, void (*)(hb_blob_t*)> blob(hb_blob_create_from_file_or_fail(path.c_str()),
                                                          &hb_blob_destroy);
    if (!blob)
    {
        error = "cannot read " + path;
        return false;
    }
    std::unique_ptr<hb_face_t, void (*)(hb_face_t*)> face(hb_face_create(blob.get(), unsigned(index)),
                                                          &hb_face_destroy);
    // HarfBuzz gives an empty face rather than null for an index the file lacks, so the missing
    // face is detected by its zero glyph count.
    if (hb_face_get_glyph_count(face.get()) == 0)
    {
        error = "no face " + std::to_string(index) + " in " + path;
        return false;
    }
    std::unique_ptr<hb_subset_input_t, void (*)(hb_subset_input_t*)> input(hb_subset_input_create_or_fail(),
                                                                           &hb_subset_input_destroy);
    if (!input)
    {
        error = "out of memory";
        return false;
    }
    // The set belongs to `input`; it is filled with every requested code point before subsetting.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters)
        hb_set_add(unicodes, hb_codepoint_t(c));
    std::unique_ptr<hb_face_t, void (*)(hb_face_t*)> result(hb_subset_or_fail(face.get(), input.get()),
                                                            &hb_face_destroy);
    if (!result)
    {
        error = "HarfBuzz could not subset face " + std::to_string(index) + " of " + path;
        return false;
    }
    // A reference to the subset face's bytes, released once they are copied into `out`.
    std::unique_ptr<hb_blob_t, void (*)(hb_blob_t*)> bytes(hb_face_reference_blob(result.get()), &hb_blob_destroy);
    unsigned int length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    out.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
    // A subset with zero bytes returns false with `error` left as it was.
    return length > 0;
}

} // namespace content
