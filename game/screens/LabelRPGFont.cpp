/*
 * Implements the paged typewriter label. update, once scheduled, shows the current page as a
 * growing prefix. nextPage first completes a page being typed, then advances and calls
 * pageCallback, or calls finishCallback after the last page. Keyword colours are rebuilt from the
 * whole current page when the text is reset with rebuildKeywords or a keyword is added. They are
 * kept as a map from letter index to colour, and updateColor paints them into the glyph quads
 * after the base class has coloured them. The interval and step are read on every update, so a
 * change applies from the next frame.
 */
#include "game/screens/LabelRPGFont.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/FontAtlas.h"

#include <algorithm>
#include <new>

namespace
{

// Counts UTF-16 units, the unit both the colour map and the typing step use: "aé" gives 2, and one
// character outside the BMP gives 2 on its own.
int utf16Units(const std::string& utf8)
{
    std::u16string utf16;
    engine::StringUtils::UTF8ToUTF16(utf8, utf16);
    return static_cast<int>(utf16.size());
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

// Vertical alignment is always TOP; only the horizontal alignment is chosen.
LabelRPGFont::LabelRPGFont(engine::TextHAlignment alignment) : engine::Label(alignment, engine::TextVAlignment::TOP) {}

LabelRPGFont::~LabelRPGFont() = default;

LabelRPGFont* LabelRPGFont::create(const std::string& fontFile, const std::string& text,
                                   const engine::TextHAlignment& alignment, int maxLineWidth)
{
    return createWithPages(fontFile, {text}, alignment, maxLineWidth);
}

LabelRPGFont* LabelRPGFont::createWithPages(const std::string& fontFile, const std::vector<std::string>& pages,
                                            const engine::TextHAlignment& alignment, int maxLineWidth)
{
    return engine::finishCreate(new (std::nothrow) LabelRPGFont(alignment),
                                [&](LabelRPGFont* label)
                                {
                                    // Font size 14 with dynamic glyphs. A font that fails here
                                    // makes the lambda return false, and create then yields null.
                                    if (!label->setTTFConfig(engine::TTFConfig(
                                            fontFile, 14, engine::GlyphCollection::DYNAMIC, nullptr, false, 0)))
                                        return false;
                                    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
                                    label->setPages(pages);
                                    return true;
                                });
}

void LabelRPGFont::setPages(const std::vector<std::string>& pages)
{
    // Pace and the finished flag are reset before the pages are stored, so a reused label types at
    // the defaults.
    m_typingInterval = 5;
    m_typingStep = 1;
    m_finished = false;
    setPageList(pages);
}

void LabelRPGFont::setPageList(const std::vector<std::string>& pages)
{
    m_pages = pages;
    m_currentPage = 0;
    // Empty text with a rebuild, so the keyword colours already match the first page before any
    // letter is typed.
    setTypingString("", true);
}

const std::string* LabelRPGFont::currentPageText() const
{
    return m_currentPage < m_pages.size() ? &m_pages[m_currentPage] : nullptr;
}

void LabelRPGFont::startTyping()
{
    // Unscheduling first keeps repeated calls to a single update.
    unscheduleUpdate();
    if (m_typingStep == 0)
    {
        showAll();
        return;
    }
    m_finished = false;
    scheduleUpdate();
}

void LabelRPGFont::showAll()
{
    // A finished page is left as it is, so a second call does not set the text again.
    if (m_finished)
        return;
    const std::string* page = currentPageText();
    if (!page)
        return;
    m_finished = true;
    unscheduleUpdate();
    // No rebuild here: the colours computed when the page started still apply by index.
    setTypingString(*page, false);
}

void LabelRPGFont::setTypingString(const std::string& text, bool rebuildKeywords)
{
    setString(text);
    if (!rebuildKeywords)
        return;
    // The new text is laid out before the colours are rebuilt, since updateColor reads the letter
    // infos.
    updateContent();
    m_finished = false;
    if (const std::string* page = currentPageText())
        applyKeyWords(*page);
}

void LabelRPGFont::nextPage()
{
    // Once past the last page nothing happens, so finishCallback fires only once per page list.
    if (m_currentPage >= m_pages.size())
        return;
    if (!m_finished)
    {
        showAll();
        return;
    }
    // The index may become the page count here, and that value stays as the end marker.
    ++m_currentPage;
    if (m_currentPage < m_pages.size())
    {
        setTypingString("", true);
        if (pageCallback)
            pageCallback(static_cast<int>(m_currentPage));
        startTyping();
        return;
    }
    if (finishCallback)
        finishCallback(this);
}

void LabelRPGFont::addKeyWord(const std::string& keyword, engine::Color3B color)
{
    // Only a keyword that is exactly one line feed is refused; applyKeyWords strips line feeds
    // from the page, so a keyword containing one never matches.
    if (keyword == "\n")
    {
        engine::logWarning("LabelRPGFont addKeyWord() keyword is newline character!!!");
        return;
    }
    // Duplicates are kept. Where matches overlap, a later entry's colour overwrites an earlier
    // one's, because applyKeyWords walks the list in order.
    m_keywords.push_back({keyword, color});
    if (const std::string* page = currentPageText())
        applyKeyWords(*page);
}

void LabelRPGFont::removeKeyWord(const std::string& keyword)
{
    auto it = std::find_if(m_keywords.begin(), m_keywords.end(),
                           [&keyword](const KeywordDataSet& entry) { return entry.keyword == keyword; });
    // Only the first entry with that keyword is removed.
    if (it != m_keywords.end())
        m_keywords.erase(it);
}

void LabelRPGFont::clearKeyWords()
{
    m_keywords.clear();
}

std::string LabelRPGFont::replaceChars(const std::string& text, const std::string& chars,
                                       const std::string& replacement)
{
    if (chars.empty())
        return text;
    std::string result;
    size_t from = 0;
    // Matches are replaced left to right without overlapping: replaceChars("a\nb\n", "\n", "")
    // gives "ab".
    for (size_t hit = text.find(chars); hit != std::string::npos; hit = text.find(chars, from))
    {
        result.append(text, from, hit - from);
        result += replacement;
        from = hit + chars.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

void LabelRPGFont::applyKeyWords(const std::string& pageText)
{
    // Line feeds are removed so that the indices computed here match updateColor's count, which
    // skips them too.
    const std::string text = replaceChars(pageText, "\n", "");
    if (text.empty())
        return;
    m_keywordColours.clear();
    for (const KeywordDataSet& entry : m_keywords)
    {
        // An empty keyword would match everywhere without moving on.
        if (entry.keyword.empty())
            continue;
        const int len16 = utf16Units(entry.keyword);
        for (size_t p = text.find(entry.keyword); p != std::string::npos;
             p = text.find(entry.keyword, p + entry.keyword.size()))
        {
            // The byte offset becomes a UTF-16 index by converting the prefix. In "日本x" the "x" is
            // at byte 6 but at index 2.
            const long prefix16 = utf16Units(text.substr(0, p));
            for (int k = 0; k < len16; ++k)
                m_keywordColours[prefix16 + k] = entry.color;
        }
    }
    // The letters are repainted with the new map straight away.
    updateColor();
}

void LabelRPGFont::update(float /*delta*/)
{
    if (m_typingStep == 0)
    {
        showAll();
        return;
    }
    const std::string* page = currentPageText();
    if (!page)
    {
        unscheduleUpdate();
        return;
    }
    std::u16string page16;
    engine::StringUtils::UTF8ToUTF16(*page, page16);
    const int n = static_cast<int>(page16.size());
    // When the shown length reaches the page's length, the page is done and the update stops.
    const int shown = getStringLength();
    if (n <= shown)
    {
        m_finished = true;
        unscheduleUpdate();
        return;
    }
    const uint32_t interval = static_cast<uint32_t>(std::max(m_typingInterval, 1));
    // With interval 5 a step lands only on frames whose total count is a multiple of 5, so the
    // first step can come sooner than 5 frames after startTyping.
    if (engine::Director::getInstance()->getTotalFrames() % interval != 0)
        return;
    // A step below 1 counts as 1, and the result is capped at the page length: with 10 units
    // shown, step 3 and 12 units in the page, count is 12.
    int count = std::min(shown + std::max(m_typingStep, 1), n);
    // A character outside the BMP is shown whole: a prefix ending between its two units has no UTF-8 form.
    if (count < n && isHighSurrogate(page16[count - 1]))
        ++count;
    std::string prefix;
    engine::StringUtils::UTF16ToUTF8(page16.substr(0, count), prefix);
    // The prefix is set without a rebuild, so the colours of the page stay in place.
    setTypingString(prefix, false);
}

void LabelRPGFont::updateColor()
{
    // The base class colours the letters first; the keyword quads are then overwritten.
    engine::Label::updateColor();
    engine::FontAtlas* fontAtlas = getFontAtlas();
    if (m_keywordColours.empty() || !fontAtlas || getBatchNodes().empty())
        return;
    const uint8_t opacity = getDisplayedOpacity();
    const bool premultiply = isOpacityModifyRGB();
    const std::vector<LetterInfo>& infos = getLetterInfos();
    // Only the letters laid out for the shown prefix are visited.
    const int length = std::min(getStringLength(), static_cast<int>(infos.size()));
    // Each letter is found through its own glyph's atlas page and quad, and numbered like the colour map:
    // by its place in the text with line feeds left out, whether or not it has a quad.
    long pageIndex = 0;
    for (int i = 0; i < length; ++i)
    {
        const LetterInfo& info = infos[i];
        if (info.utf16Char == u'\n')
            continue;
        const long index = pageIndex++;
        auto found = m_keywordColours.find(index);
        if (found == m_keywordColours.end() || !info.valid || info.atlasIndex < 0)
            continue;
        engine::FontLetterDefinition def;
        if (!fontAtlas->getLetterDefinitionForChar(info.utf16Char, def) || def.textureID < 0 ||
            def.textureID >= static_cast<int>(getBatchNodes().size()))
            continue;
        engine::TextureAtlas* atlas = getBatchNodes()[def.textureID]->getTextureAtlas();
        if (info.atlasIndex >= atlas->getTotalQuads())
            continue;
        engine::Color4B color(found->second.r, found->second.g, found->second.b, 255);
        // With premultiplied alpha the opacity scales each channel: a value of 200 at opacity 128
        // gives 200*128/255 = 100.
        if (premultiply)
        {
            color.r = static_cast<uint8_t>(color.r * opacity / 255);
            color.g = static_cast<uint8_t>(color.g * opacity / 255);
            color.b = static_cast<uint8_t>(color.b * opacity / 255);
        }
        // The quad is copied, given the colour on all four corners and written back with
        // updateQuad.
        engine::V3F_C4B_T2F_Quad quad = atlas->getQuads()[info.atlasIndex];
        quad.bl.colors = color;
        quad.br.colors = color;
        quad.tl.colors = color;
        quad.tr.colors = color;
        atlas->updateQuad(quad, info.atlasIndex);
    }
}
