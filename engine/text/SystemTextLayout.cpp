/*
 * Breaks a code-point string into lines for text whose per-code-point advances the caller
 * supplies. Each line feed ends a paragraph, and each paragraph is split into words: a run of
 * characters that are neither spaces nor CJK, or a single space or CJK character. breakParagraph
 * fills lines greedily, breaks a word by character when it is wider than a whole line, then moves
 * the break earlier while the kinsoku rules forbid it. Lines hold code-point ranges into the
 * original text.
 */
#include "engine/text/SystemTextLayout.h"

#include "engine/core/StringUtils.h"

#include <algorithm>

namespace engine
{

namespace
{

// Only the basic plane is checked; code points above it are never spaces.
bool isSpace(char32_t ch)
{
    return ch < 0x10000 && StringUtils::isUnicodeSpace(static_cast<char16_t>(ch));
}

bool isCJK(char32_t ch)
{
    // Above the basic plane only the ideograph extensions are used as text here.
    return ch < 0x10000 ? StringUtils::isCJKUnicode(static_cast<char16_t>(ch)) : ch >= 0x20000;
}

struct Word
{
    size_t start;
    size_t end;
    float width;
    bool space;
};

// Example: "ab 中c" splits into "ab", " ", "中" and "c", each with the sum of its advances.
std::vector<Word> splitWords(const std::u32string& text, const std::vector<float>& advances, size_t start, size_t end)
{
    std::vector<Word> words;
    size_t i = start;
    while (i < end)
    {
        size_t j = i + 1;
        if (!isSpace(text[i]) && !isCJK(text[i]))
        {
            while (j < end && !isSpace(text[j]) && !isCJK(text[j]))
                ++j;
        }
        float width = 0.0f;
        for (size_t k = i; k < j; ++k)
            width += advances[k];
        words.push_back({i, j, width, isSpace(text[i])});
        i = j;
    }
    return words;
}

// Splits the word at `index` after as many characters as fit in `room` (at least one).
void breakWordByCharacter(std::vector<Word>& words, size_t index, const std::vector<float>& advances, float room)
{
    Word& word = words[index];
    size_t cut = word.start + 1;
    float width = advances[word.start];
    while (cut < word.end && width + advances[cut] <= room)
        width += advances[cut++];
    if (cut == word.end)
        return;
    Word rest{cut, word.end, word.width - width, false};
    word.end = cut;
    word.width = width;
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(index) + 1, rest);
}

// Spaces at the end of a wrapped line hang past the box and do not count.
float lineWidth(const std::vector<Word>& words, size_t first, size_t last, bool wrapped)
{
    while (wrapped && last > first && words[last - 1].space)
        --last;
    float width = 0.0f;
    for (size_t k = first; k < last; ++k)
        width += words[k].width;
    return width;
}

// An empty paragraph still yields one empty line at its start, so blank lines between line feeds
// keep their place.
void breakParagraph(const std::u32string& text, const std::vector<float>& advances, size_t start, size_t end,
                    float maxWidth, std::vector<SystemTextLayout::Line>& lines)
{
    std::vector<Word> words = splitWords(text, advances, start, end);
    if (words.empty())
    {
        lines.push_back({start, start, 0.0f});
        return;
    }
    size_t first = 0;
    while (first < words.size())
    {
        size_t next = first;
        float x = 0.0f;
        while (next < words.size())
        {
            Word& word = words[next];
            // Spaces are always taken, since they hang past the box; with maxWidth at or below 0
            // every word fits and nothing wraps.
            if (maxWidth <= 0.0f || word.space || x + word.width <= maxWidth)
            {
                x += word.width;
                ++next;
                continue;
            }
            // A word wider than a whole line is split, and its first part fills this line.
            if (next == first)
            {
                breakWordByCharacter(words, next, advances, maxWidth);
                x += words[next].width;
                ++next;
            }
            break;
        }
        if (next < words.size())
        {
            // Kinsoku: give the line's last words to the next line while the break is not allowed.
            auto forbidden = [&](size_t at)
            {
                return SystemTextLayout::mayNotStartLine(text[words[at].start]) ||
                       SystemTextLayout::mayNotEndLine(text[words[at - 1].end - 1]);
            };
            size_t at = next;
            // Never backs up past first+1, so the line keeps at least one word.
            while (at > first + 1 && forbidden(at))
                --at;
            if (!forbidden(at))
            {
                next = at;
            }
            else
            {
                // No earlier break: one closing mark hangs past the box; a run of them breaks after it.
                if (SystemTextLayout::mayNotStartLine(text[words[next].start]))
                {
                    breakWordByCharacter(words, next, advances, 0.0f);
                    ++next;
                }
            }
        }
        // Trailing spaces are left out of the width only for lines that wrapped, not for a
        // paragraph's last line.
        lines.push_back({words[first].start, words[next - 1].end, lineWidth(words, first, next, next < words.size())});
        first = next;
    }
}

} // namespace

bool SystemTextLayout::mayNotStartLine(char32_t ch)
{
    // The static strings are built once, on the first call.
    static const std::u32string closing = U"、。，．：；！？）］｝」』】〕〉》〗〙’”ー…‥・";
    static const std::u32string smallKana =
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ";
    return closing.find(ch) != std::u32string::npos || smallKana.find(ch) != std::u32string::npos;
}

bool SystemTextLayout::mayNotEndLine(char32_t ch)
{
    static const std::u32string opening = U"（［｛「『【〔〈《〖〘‘“";
    return opening.find(ch) != std::u32string::npos;
}

std::vector<SystemTextLayout::Line> SystemTextLayout::breakLines(const std::u32string& text,
                                                                 const std::vector<float>& advances, float maxWidth)
{
    std::vector<Line> lines;
    size_t start = 0;
    // Running to i == size closes the last paragraph, so "a\n" gives two lines and empty text
    // gives one empty line.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || text[i] == U'\n')
        {
            breakParagraph(text, advances, start, i, maxWidth, lines);
            start = i + 1;
        }
    }
    return lines;
}

} // namespace engine
