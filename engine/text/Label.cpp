/*
 * Lays out and draws text in one of two ways. Font-atlas labels (TTF, BMFont, char map) turn each
 * UTF-16 unit into a LetterInfo and write one quad per visible letter into a SpriteBatchNode per
 * atlas page. System-font labels render the whole string into one texture, shown by a text sprite
 * and an optional shadow sprite. Setters only mark content dirty, and `updateContent` is run
 * lazily from `getContentSize`, `getLetter`, `getStringNumLines` and `visit`. It runs word or
 * character wrapping, then `closeLayout`, alignment offsets, quads, colour and cached letter
 * sprites, in that order. Letter sprites point into batch-node quads, so `releaseBatchNodes`
 * unhooks them before pages go, and purge/reset events drop and re-acquire a TTF atlas.
 */
#include "engine/text/Label.h"

#include "engine/core/Create.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventCustom.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/Font.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasCache.h"
#include "engine/text/LabelLetter.h"
#include "engine/text/SystemTextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine
{

using StringUtils::isCJKUnicode;
using StringUtils::isUnicodeSpace;
using StringUtils::UTF8ToUTF16;

namespace
{

// Layout keeps pen positions in atlas pixels and divides by this factor to get node-space
// positions.
float contentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

// Only '\n' breaks a line; callers test '\r' separately and never lay it out as a letter.
bool isLineFeed(char16_t ch)
{
    return ch == u'\n';
}

// Length in UTF-16 units of the word starting at `start`, which must be inside the text. A CJK
// character, line feed or space is a word of one unit. Any other run goes up to the next of these.
// Example: in "ab cd", start 0 gives 2 and start 2 (the space) gives 1.
int wordLength(const std::u16string& text, size_t start)
{
    const char16_t first = text[start];
    if (isCJKUnicode(first) || isLineFeed(first) || isUnicodeSpace(first))
        return 1;
    size_t end = start + 1;
    while (end < text.size() && !isLineFeed(text[end]) && !isUnicodeSpace(text[end]) && !isCJKUnicode(text[end]))
        ++end;
    return static_cast<int>(end - start);
}

} // namespace

// An empty label with the default alignments, passed through `finishCreate` like every other
// factory.
Label* Label::create()
{
    Label* label = new Label();
    return finishCreate(label, true);
}

// The font size is truncated to an int for the TTF config, so 12.7 asks for a size-12 atlas.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // The size becomes an int; a size outside int would make that conversion undefined.
    if (!std::isfinite(fontSize) || fontSize >= 2147483648.0f || fontSize <= -2147483649.0f)
    {
        logWarning("Label: font size %g refused", static_cast<double>(fontSize));
        return nullptr;
    }
    // The label is built before the font is checked, so a failed font deletes it directly rather
    // than through `finishCreate`.
    Label* label = new Label(hAlignment, vAlignment);
    // The file check comes first, so no atlas lookup is tried for a missing path. A failed
    // `setTTFConfig` has already reset the label.
    if (!FileUtils::getInstance()->isFileExist(fontFilePath) ||
        !label->setTTFConfig(TTFConfig(fontFilePath, static_cast<int>(fontSize))))
    {
        delete label;
        return nullptr;
    }
    // Dimensions and text only mark content dirty; layout waits until the size is asked for or the
    // label is visited.
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return finishCreate(label, true);
}

// No font check here. Name and size only mark the system font dirty, and the texture is rendered
// at the first `updateContent`.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Label* label = new Label(hAlignment, vAlignment);
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return finishCreate(label, true);
}

// Vertical alignment is always TOP for BMFont labels.
Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, const TextHAlignment& hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    Label* label = new Label(hAlignment, TextVAlignment::TOP);
    if (!label->setBMFontFilePath(bmfontPath, imageOffset))
    {
        delete label;
        return nullptr;
    }
    // Takes effect because a new label has width 0; `setMaxLineWidth` ignores calls while a fixed
    // width is set.
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return finishCreate(label, true);
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // `reset` sets LEFT/TOP alignments, so it must run before the requested alignments are stored.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // The listeners capture `this`, which is why the destructor removes them. Without a dispatcher
    // no listener is made and atlas purges go unnoticed.
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
    {
        m_purgeListener = EventListenerCustom::create("__engine_PURGE_FONTATLAS", [this](EventCustom* event)
                                                      { onPurgeAtlas(event->getUserData()); });
        dispatcher->addEventListenerWithFixedPriority(m_purgeListener, 1);
        m_resetListener = EventListenerCustom::create("__engine_RESET_FONTATLAS", [this](EventCustom* event)
                                                      { onResetAtlas(event->getUserData()); });
        dispatcher->addEventListenerWithFixedPriority(m_resetListener, 2);
    }
}

Label::~Label()
{
    // Children are letter sprites only on atlas labels. Batch nodes go before the atlas because
    // their pages are the atlas's textures.
    if (m_fontAtlas)
        removeAllChildrenWithCleanup(true);
    releaseBatchNodes();
    giveBackAtlas();
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
    {
        if (m_purgeListener)
            dispatcher->removeEventListener(m_purgeListener);
        if (m_resetListener)
            dispatcher->removeEventListener(m_resetListener);
    }
}

void Label::onPurgeAtlas(void* atlas)
{
    // Only a TTF label reacts, and only to the atlas it holds.
    if (!m_fontAtlas || m_currentLabelType != LabelType::TTF || atlas != m_fontAtlas.get())
        return;
    releaseBatchNodes();
    // No reference is held past this point: keep the address only to recognise the reset.
    m_purgedAtlas = m_fontAtlas.get();
    giveBackAtlas();
}

void Label::onResetAtlas(void* atlas)
{
    // Only the atlas this label lost earlier counts. Clearing the marker first lets the next
    // layout run normally.
    if (!m_purgedAtlas || m_currentLabelType != LabelType::TTF || atlas != m_purgedAtlas)
        return;
    m_purgedAtlas = nullptr;
    // Re-applying the stored config fetches a new atlas from the cache and marks content dirty.
    setTTFConfig(m_fontConfig);
    // The first `getLetter` call lays the text out again. `updateLetterSprites` then rebinds every
    // kept letter to the new batch nodes, and later calls just return the cached sprite.
    for (auto& entry : m_letters)
        getLetter(entry.first);
}

void Label::removeChild(Node* child, bool cleanup)
{
    // Drops the index entry so a later `getLetter` builds a new sprite instead of returning one no
    // longer in the tree.
    for (auto it = m_letters.begin(); it != m_letters.end(); ++it)
    {
        if (it->second == child)
        {
            m_letters.erase(it);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    // The map is cleared after the base class has removed the children, so it never names detached
    // sprites.
    Node::removeAllChildrenWithCleanup(cleanup);
    m_letters.clear();
}

Sprite* Label::getLetter(int index)
{
    // System-font labels have no per-letter sprites. A pending system-font change would switch to
    // that path at the next layout.
    if (m_systemFontDirty || m_currentLabelType == LabelType::STRING_TEXTURE)
        return nullptr;
    if (m_contentDirty)
        updateContent();
    // Letters with no atlas definition or outside the laid-out length have no sprite.
    if (m_textSprite || !m_fontAtlas || index < 0 || index >= m_lengthOfString || !m_lettersInfo[index].valid)
        return nullptr;
    auto found = m_letters.find(index);
    // A letter sprite is made once per index and reused until it is removed or the string gets
    // shorter.
    if (found != m_letters.end() && found->second)
        return found->second;
    FontLetterDefinition def;
    m_fontAtlas->getLetterDefinitionForChar(m_lettersInfo[index].utf16Char, def);
    LabelLetter* letter = nullptr;
    // A zero-sized glyph (a space, say) or a page without a batch node gets an empty letter. It
    // still has a position but no quad.
    if (def.width > 0.0f && def.height > 0.0f && def.textureID >= 0 &&
        def.textureID < static_cast<int>(m_batchNodes.size()))
    {
        letter = LabelLetter::createWithTexture(m_fontAtlas->getTexture(def.textureID),
                                                Rect(def.U, def.V, def.width, def.height));
    }
    else
    {
        letter = LabelLetter::createEmpty();
    }
    if (!letter)
        return nullptr;
    // Binds the sprite to its quad and places it before it joins the tree, so it never appears at
    // the origin.
    placeLetterSprite(index, letter);
    letter->setOpacity(getOpacity());
    addChild(letter);
    m_letters[index] = letter;
    return letter;
}

void Label::placeLetterSprite(int index, LabelLetter* letter)
{
    // A letter edits its quad through the batch node of its page. `atlasIndex` is -1 for letters
    // `updateQuads` skipped (clipped, zero-sized or over page capacity); those get no quad, so
    // moving them changes nothing drawn.
    const LetterInfo& info = m_lettersInfo[index];
    FontLetterDefinition def;
    m_fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
    const bool hasQuad = def.width > 0.0f && def.height > 0.0f && def.textureID >= 0 &&
                         def.textureID < static_cast<int>(m_batchNodes.size()) && info.atlasIndex >= 0;
    if (hasQuad)
    {
        letter->setTexture(m_fontAtlas->getTexture(def.textureID));
        letter->setTextureRect(Rect(def.U, def.V, def.width, def.height), false, Size(def.width, def.height));
        letter->setLetterQuad(m_batchNodes[def.textureID]->getTextureAtlas(), info.atlasIndex);
    }
    else
    {
        letter->setLetterQuad(nullptr, -1);
    }
    // Positions are letter centres: left edge plus half the width plus the line's alignment
    // offset. Example: positionX 10, width 8, line offset 5 gives x 19. Vertically the top
    // (positionY plus `m_letterOffsetY`) moves down by half the height.
    const float offsetX =
        info.lineIndex < static_cast<int>(m_linesOffsetX.size()) ? m_linesOffsetX[info.lineIndex] : 0.0f;
    letter->setPosition(
        Vec2(info.positionX + def.width / 2.0f + offsetX, info.positionY - def.height / 2.0f + m_letterOffsetY));
}

void Label::updateLetterSprites()
{
    // Runs after every atlas layout so cached letters follow the new quads.
    for (auto it = m_letters.begin(); it != m_letters.end();)
    {
        LabelLetter* letter = it->second;
        // Letters past the new length are erased from the map before removal. `Node::removeChild`
        // is called directly because the override would search the map again.
        if (it->first >= m_lengthOfString)
        {
            it = m_letters.erase(it);
            Node::removeChild(letter, true);
            continue;
        }
        placeLetterSprite(it->first, letter);
        letter->updateColor();
        ++it;
    }
}

std::string Label::getDescription() const
{
    // The UTF-8 text is appended after the closing '>' of the formatted part.
    return StringUtils::format("<Label | Tag = %d, Label = >", getTag()) + m_utf8Text;
}

void Label::releaseBatchNodes()
{
    // Letter sprites (and the reusable one) point into the batch nodes' quads: a letter kept by an action would
    // otherwise write into a freed atlas on the next frame.
    for (auto& entry : m_letters)
    {
        entry.second->setTexture(static_cast<Texture2D*>(nullptr));
        entry.second->setLetterQuad(nullptr, -1);
    }
    // The reused letter writes quads only during `updateQuads`; detaching it keeps it from holding
    // a page that is about to go.
    if (m_reusedLetter)
        m_reusedLetter->setBatchNode(nullptr);
    // Dropping the RefPtrs releases the label's hold on each batch node.
    m_batchNodes.clear();
}

void Label::giveBackAtlas()
{
    // Ends this label's hold on its atlas. `setFontAtlas` keeps one cache reference per label,
    // handing back the extra one on a repeated lookup.
    m_fontAtlas.reset();
}

void Label::reset()
{
    // The sprites are dropped first. `removeAllChildrenWithCleanup` empties `m_letters` before
    // `releaseBatchNodes` walks it, and clearing `m_reusedLetter` means that walk skips it.
    m_textSprite = nullptr;
    m_shadowNode = nullptr;
    removeAllChildrenWithCleanup(true);
    m_reusedLetter = nullptr;
    releaseBatchNodes();
    m_lettersInfo.clear();
    giveBackAtlas();

    // A reset label falls back to the system-font path with default font and size, and nothing is
    // dirty because there is no text.
    m_currentLabelType = LabelType::STRING_TEXTURE;
    m_currentLabelEffect = LabelEffect::NORMAL;
    m_contentDirty = false;
    m_numberOfLines = 0;
    m_lengthOfString = 0;
    m_utf8Text.clear();
    m_utf16Text.clear();
    m_fontConfig = TTFConfig();
    m_bmFontPath.clear();
    m_outlineSize = 0.0f;
    m_systemFontDirty = false;
    m_systemFont = "Helvetica";
    m_systemFontSize = 12.0f;
    m_horizontalKernings.clear();
    m_additionalKerning = 0.0f;
    m_lineHeight = 0.0f;
    m_lineBreakWithoutSpaces = false;
    m_maxLineWidth = 0.0f;
    m_labelDimensions = Size(0.0f, 0.0f);
    m_labelWidth = 0.0f;
    m_labelHeight = 0.0f;
    m_hAlignment = TextHAlignment::LEFT;
    m_vAlignment = TextVAlignment::TOP;
    m_effectColorF = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    m_textColor = Color4B(255, 255, 255, 255);
    m_textColorF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    setColor(Color3B::WHITE);
    m_blendFuncDirty = false;
    m_useDistanceField = false;
    m_useA8Shader = false;
    m_shadowDirty = false;
    m_shadowEnabled = false;
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    m_insideBounds = true;
    m_opacityModifyRGB = false;
}

bool Label::setTTFConfig(const TTFConfig& config)
{
    // A failed lookup resets the whole label (text, font and effects), not just the font.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (!atlas)
    {
        reset();
        return false;
    }
    m_systemFontDirty = false;
    m_currentLabelType = LabelType::TTF;
    // Atlas first, config second. A repeated lookup of the same atlas only gives back the extra
    // reference and keeps the layout.
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    m_fontConfig = config;
    // Outlined atlases draw with the outline shader. Example: outlineSize 2 with
    // distanceFieldEnabled true is stored with the distance field off and shader
    // "ShaderLabelOutline".
    if (m_fontConfig.outlineSize > 0)
    {
        m_fontConfig.distanceFieldEnabled = false;
        m_useDistanceField = false;
        m_useA8Shader = false;
        m_currentLabelEffect = LabelEffect::OUTLINE;
    }
    else
    {
        m_currentLabelEffect = LabelEffect::NORMAL;
    }
    // `setFontAtlas` chooses no shader for TTF labels, so it is chosen here once the effect is
    // known.
    updateShaderProgram();
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!setAtlasOfType(atlas, LabelType::BMFONT))
        return false;
    // The path is kept only on success; a failure has already reset the label.
    m_bmFontPath = bmfontFilePath;
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return setAtlasOfType(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap),
                          LabelType::CHARMAP);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return setAtlasOfType(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap),
                          LabelType::CHARMAP);
}

bool Label::setCharMap(const std::string& plistFile)
{
    return setAtlasOfType(FontAtlasCache::getFontAtlasCharMap(plistFile), LabelType::CHARMAP);
}

// Shared by BMFont and char-map atlases. Neither uses a distance field nor the A8 shader, and a
// null atlas resets the label.
bool Label::setAtlasOfType(FontAtlas* atlas, LabelType type)
{
    if (!atlas)
    {
        reset();
        return false;
    }
    m_currentLabelType = type;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    // The cache returned another reference to the atlas already held. It goes back at once, so the
    // label holds exactly one and the layout stays valid.
    if (atlas == m_fontAtlas.get())
    {
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    // Old batch nodes go before the old atlas whose pages they draw.
    releaseBatchNodes();
    giveBackAtlas();
    m_fontAtlas.reset(atlas);
    if (!m_reusedLetter)
    {
        // One sprite shared by all letters to build quads. Top-left anchor makes the positions in
        // `updateQuads` letter top-left corners.
        m_reusedLetter.reset(Sprite::create());
        m_reusedLetter->setOpacityModifyRGB(m_opacityModifyRGB);
        m_reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
    }
    // The atlas's line height replaces any value set by `setLineHeight`.
    m_lineHeight = m_fontAtlas->getLineHeight();
    m_contentDirty = true;
    m_useDistanceField = distanceFieldEnabled;
    m_useA8Shader = useA8Shader;
    // Bitmap atlases support no outline or glow, so the effect returns to NORMAL here. TTF callers
    // set the effect and shader themselves.
    if (m_currentLabelType != LabelType::TTF)
    {
        m_currentLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setString(const std::string& text)
{
    // The same text keeps the current layout.
    if (text == m_utf8Text)
        return;
    m_utf8Text = text;
    m_contentDirty = true;
    std::u16string utf16;
    // Text that is not valid UTF-8 keeps the previous UTF-16 text here. `updateContent` converts
    // again and clears it then.
    if (UTF8ToUTF16(text, utf16))
        m_utf16Text = std::move(utf16);
}

int Label::getStringLength()
{
    // Counts UTF-16 units of the current text without laying it out, so a character outside the
    // BMP counts 2.
    m_lengthOfString = static_cast<int>(m_utf16Text.length());
    return m_lengthOfString;
}

int Label::getStringNumLines()
{
    if (m_contentDirty)
        updateContent();
    return m_numberOfLines;
}

void Label::setDimensions(float width, float height)
{
    // Width doubles as the wrap width. A positive height turns on clipping in `updateQuads`, and 0
    // in either lets layout choose that side.
    if (height == m_labelHeight && width == m_labelWidth)
        return;
    m_labelWidth = width;
    m_labelHeight = height;
    m_labelDimensions = Size(width, height);
    m_maxLineWidth = width;
    m_contentDirty = true;
}

void Label::setMaxLineWidth(float maxLineWidth)
{
    // Only used while no fixed width is set; a fixed width already wraps.
    if (m_labelWidth == 0.0f && m_maxLineWidth != maxLineWidth)
    {
        m_maxLineWidth = maxLineWidth;
        m_contentDirty = true;
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == m_hAlignment && vAlignment == m_vAlignment)
        return;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_contentDirty = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace == m_lineBreakWithoutSpaces)
        return;
    m_lineBreakWithoutSpaces = breakWithoutSpace;
    m_contentDirty = true;
}

void Label::setLineHeight(float height)
{
    // The next atlas change overwrites this with the atlas's own line height.
    if (height == m_lineHeight)
        return;
    m_lineHeight = height;
    m_contentDirty = true;
}

void Label::setTextColor(const Color4B& color)
{
    // Only a system-font texture has the colour baked in and needs rendering again. Atlas labels
    // pass the colour as a uniform in `onDraw`.
    if (m_currentLabelType == LabelType::STRING_TEXTURE && !(m_textColor == color))
        m_contentDirty = true;
    m_textColor = color;
    m_textColorF = Color4F(color);
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    m_blendFunc = blendFunc;
    // The flag makes system-font sprites made later take this blend function. Note that
    // `alignText` replaces `m_blendFunc` with the batch node's when it adds pages.
    m_blendFuncDirty = true;
    if (m_textSprite)
    {
        m_textSprite->setBlendFunc(blendFunc);
        if (m_shadowNode)
            m_shadowNode->setBlendFunc(blendFunc);
    }
}

void Label::setGlobalZOrder(float globalZOrder)
{
    // The text and shadow sprites are visited from `draw`, not as children, so they get z order
    // and camera mask only by this forwarding.
    Node::setGlobalZOrder(globalZOrder);
    if (m_textSprite)
        m_textSprite->setGlobalZOrder(globalZOrder);
    if (m_shadowNode)
        m_shadowNode->setGlobalZOrder(globalZOrder);
}

void Label::setCameraMask(uint16_t mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (m_textSprite)
        m_textSprite->setCameraMask(mask, applyChildren);
    if (m_shadowNode)
        m_shadowNode->setCameraMask(mask, applyChildren);
}

void Label::setSystemFontName(const std::string& systemFont)
{
    // Even on an atlas label this marks the system font dirty, which at the next layout drops the
    // atlas and renders the string as a texture.
    if (systemFont == m_systemFont)
        return;
    m_systemFont = systemFont;
    m_systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (fontSize == m_systemFontSize)
        return;
    m_systemFontSize = fontSize;
    m_systemFontDirty = true;
}

void Label::setFontDefinition(const FontDefinition& definition)
{
    // Each field goes through its setter, so only changed values dirty the label.
    setSystemFontName(definition.fontName);
    setSystemFontSize(static_cast<float>(definition.fontSize));
    setAlignment(definition.alignment, definition.vertAlignment);
    setDimensions(definition.dimensions.width, definition.dimensions.height);
    setTextColor(Color4B(definition.fontFillColor.r, definition.fontFillColor.g, definition.fontFillColor.b,
                         definition.fontAlpha));
    // Stroke size is truncated to int. A stroke of 0.6 passes the test here but reaches
    // `enableOutline` as 0.
    if (definition.stroke.strokeEnabled && definition.stroke.strokeSize > 0.0f)
    {
        const FontStroke& stroke = definition.stroke;
        enableOutline(Color4B(stroke.strokeColor.r, stroke.strokeColor.g, stroke.strokeColor.b, stroke.strokeAlpha),
                      static_cast<int>(stroke.strokeSize));
    }
    if (definition.shadow.shadowEnabled)
    {
        const FontShadow& shadow = definition.shadow;
        // The shadow is always black, with opacity scaled from 0..1: 0.5 gives alpha 127. The blur
        // is passed on but `enableShadow` ignores it.
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(shadow.shadowOpacity * 255.0f)), shadow.shadowOffset,
                     static_cast<int>(shadow.shadowBlur));
    }
}

FontDefinition Label::systemFontDefinition() const
{
    // Builds the definition the system-font texture is rendered from.
    FontDefinition definition;
    definition.fontName = m_systemFont;
    // A size that is no number or outside int would make the conversion undefined; size 0 draws nothing.
    const bool usableSize =
        std::isfinite(m_systemFontSize) && m_systemFontSize > -2147483649.0f && m_systemFontSize < 2147483648.0f;
    definition.fontSize = usableSize ? static_cast<int32_t>(m_systemFontSize) : 0;
    definition.alignment = m_hAlignment;
    definition.vertAlignment = m_vAlignment;
    definition.dimensions = Size(m_labelWidth, m_labelHeight);
    definition.fontFillColor = Color3B(m_textColor.r, m_textColor.g, m_textColor.b);
    definition.fontAlpha = m_textColor.a;
    // The shadow is never baked into the text texture; `createShadowSpriteForSystemFont` draws it
    // as a separate sprite.
    definition.shadow.shadowEnabled = false;
    if (m_currentLabelEffect == LabelEffect::OUTLINE && m_outlineSize > 0.0f)
    {
        definition.stroke.strokeEnabled = true;
        definition.stroke.strokeSize = m_outlineSize;
        // Effect colour channels in 0..1 are truncated to bytes: 0.5 gives 127.
        definition.stroke.strokeColor =
            Color3B(static_cast<uint8_t>(m_effectColorF.r * 255.0f), static_cast<uint8_t>(m_effectColorF.g * 255.0f),
                    static_cast<uint8_t>(m_effectColorF.b * 255.0f));
        definition.stroke.strokeAlpha = static_cast<uint8_t>(m_effectColorF.a * 255.0f);
    }
    return definition;
}

RefPtr<Sprite> Label::makeSystemFontSprite(Texture2D* texture)
{
    // A null sprite is returned as is; callers test it.
    RefPtr<Sprite> sprite(Sprite::createWithTexture(texture));
    if (!sprite)
        return sprite;
    // Not a child of the label, so it copies camera mask, z order, displayed colour and opacity it
    // would otherwise not inherit.
    sprite->setCameraMask(getCameraMask());
    sprite->setGlobalZOrder(getGlobalZOrder());
    // Bottom-left anchor puts the texture's corner at the label's origin, matching the content
    // size set from it.
    sprite->setAnchorPoint(Vec2(0.0f, 0.0f));
    if (m_blendFuncDirty)
        sprite->setBlendFunc(m_blendFunc);
    sprite->updateDisplayedColor(getDisplayedColor());
    sprite->updateDisplayedOpacity(getDisplayedOpacity());
    return sprite;
}

void Label::createSpriteForSystemFont(const FontDefinition& definition)
{
    m_currentLabelType = LabelType::STRING_TEXTURE;
    // `adopt` takes the new texture's initial reference, so the RefPtr alone owns it until the
    // sprite holds it too.
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    // Nothing to show (empty text, nothing drawn): no sprite and no size.
    if (!texture->initWithString(m_utf8Text, definition))
    {
        setContentSize(Size(0.0f, 0.0f));
        return;
    }
    m_textSprite = makeSystemFontSprite(texture.get());
    if (m_textSprite)
        setContentSize(m_textSprite->getContentSize());
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& definition)
{
    if (!m_textSprite)
        return;
    RefPtr<Texture2D> texture;
    // With no stroke and the shadow in the text's own colour and alpha, the text texture is reused
    // rather than rendered again.
    const bool sameLook = !definition.stroke.strokeEnabled && definition.fontFillColor == m_shadowColor3B &&
                          definition.fontAlpha == m_shadowOpacity;
    if (sameLook)
    {
        texture.reset(m_textSprite->getTexture());
    }
    else
    {
        // Otherwise fill and stroke are rendered in the shadow colour, so an outlined text casts
        // an outlined shadow.
        FontDefinition shadowDefinition = definition;
        shadowDefinition.fontFillColor = m_shadowColor3B;
        shadowDefinition.fontAlpha = m_shadowOpacity;
        shadowDefinition.stroke.strokeColor = m_shadowColor3B;
        shadowDefinition.stroke.strokeAlpha = m_shadowOpacity;
        texture = RefPtr<Texture2D>::adopt(new Texture2D());
        // On a failed render no new shadow sprite is made.
        if (!texture->initWithString(m_utf8Text, shadowDefinition))
            return;
    }
    m_shadowNode = makeSystemFontSprite(texture.get());
    if (m_shadowNode)
        m_shadowNode->setPosition(Vec2(m_shadowOffset.width, m_shadowOffset.height));
}

void Label::giveUpAtlasForSystemFont()
{
    // Called when switching to the system-font path. Letters are unhooked before the atlas is
    // given back.
    if (!m_fontAtlas)
        return;
    releaseBatchNodes();
    giveBackAtlas();
}

const Size& Label::getContentSize() const
{
    // Const but lays out lazily through `const_cast`, so size queries always see the current text.
    if (m_contentDirty || m_systemFontDirty)
        const_cast<Label*>(this)->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    // Lays out first so the base bounding box uses the current size.
    getContentSize();
    return Node::getBoundingBox();
}

Rect Label::getTextBounds() const
{
    const Size& size = getContentSize();
    // System-font labels report their whole texture area, or an empty rect with no text.
    if (m_currentLabelType == LabelType::STRING_TEXTURE || !m_fontAtlas)
        return m_utf8Text.empty() ? Rect() : Rect(Vec2::ZERO, size);
    // Otherwise the union of the visible letter rects in label space, with the same vertical
    // clipping `updateQuads` applies. If no letter qualifies the result is the default Rect.
    bool any = false;
    Rect bounds;
    for (int index = 0; index < m_lengthOfString && index < static_cast<int>(m_lettersInfo.size()); ++index)
    {
        const LetterInfo& info = m_lettersInfo[index];
        FontLetterDefinition def;
        if (!info.valid || info.lineIndex >= static_cast<int>(m_linesOffsetX.size()) ||
            !m_fontAtlas->getLetterDefinitionForChar(info.utf16Char, def) || def.width <= 0.0f || def.height <= 0.0f)
            continue;
        float top = info.positionY + m_letterOffsetY;
        float bottom = top - def.height;
        // Only what the quads keep of letters outside a fixed height.
        if (m_labelHeight > 0.0f)
        {
            top = std::min(top, m_tailoredTopY);
            bottom = std::max(bottom, m_tailoredBottomY);
            if (top <= bottom)
                continue;
        }
        const Rect letter(info.positionX + m_linesOffsetX[info.lineIndex], bottom, def.width, top - bottom);
        bounds = any ? bounds.unionWithRect(letter) : letter;
        any = true;
    }
    return bounds;
}

void Label::updateContent()
{
    if (m_systemFontDirty)
    {
        // A pending system-font switch drops the atlas and any purge marker, so the branch below
        // renders the string.
        giveUpAtlasForSystemFont();
        m_purgedAtlas = nullptr;
        m_systemFontDirty = false;
    }
    // Sprites are rebuilt on every layout, and atlas labels end with none.
    m_textSprite = nullptr;
    m_shadowNode = nullptr;
    if (m_fontAtlas)
    {
        std::u16string utf16;
        if (UTF8ToUTF16(m_utf8Text, utf16))
        {
            m_utf16Text = std::move(utf16);
        }
        else
        {
            // Showing the previous text would be wrong; show nothing.
            logOnce("Label.invalidUtf8", LogLevel::Warning, "Label: text is not valid UTF-8, nothing shown");
            m_utf16Text.clear();
        }
        // Kerning comes from the atlas's font, one value per UTF-16 position, and the wrapping
        // code reads it by index.
        m_horizontalKernings = m_fontAtlas->getFont()->getHorizontalKerningForTextUTF16(m_utf16Text);
        alignText();
    }
    else if (!m_purgedAtlas)
    {
        const FontDefinition definition = systemFontDefinition();
        createSpriteForSystemFont(definition);
        if (m_shadowEnabled)
            createShadowSpriteForSystemFont(definition);
    }
    // Cleared even in the purged case, so the reset event must mark content dirty again.
    m_contentDirty = false;
}

bool Label::alignText()
{
    // Empty text lays out to zero size and zero length, so `draw` and `getLetter` do nothing.
    if (!m_fontAtlas || m_utf16Text.empty())
    {
        m_lengthOfString = 0;
        setContentSize(Size(0.0f, 0.0f));
        return true;
    }
    // Making definitions for the text may add atlas pages, so batch nodes are made after it.
    m_fontAtlas->prepareLetterDefinitions(m_utf16Text);
    const auto& pages = m_fontAtlas->getTextures();
    for (const auto& page : pages)
    {
        // Pages whose key is below the node count are taken to have their node already. Only new
        // pages get one.
        if (page.first < static_cast<int>(m_batchNodes.size()))
            continue;
        SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(page.second.get());
        if (!batchNode)
            break;
        // Premultiplied alpha and blend function follow the last page added.
        m_opacityModifyRGB = page.second->hasPremultipliedAlpha();
        m_blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0.0f, 1.0f));
        batchNode->setPosition(Vec2::ZERO);
        m_batchNodes.emplace_back(batchNode);
    }
    if (m_batchNodes.empty())
        return true;

    m_reusedLetter->setBatchNode(m_batchNodes[0].get());
    m_lengthOfString = 0;
    m_textDesiredHeight = 0.0f;
    m_linesWidth.clear();
    // Word wrap needs a positive width and breaks at spaces. Otherwise character wrap runs, and
    // with width 0 it breaks only at line feeds.
    if (m_maxLineWidth > 0.0f && !m_lineBreakWithoutSpaces)
        multilineTextWrapByWord();
    else
        multilineTextWrapByChar();
    // The order matters. Offsets need the size from `closeLayout`, quads need offsets, colours are
    // written into the quads, and letter sprites need the `atlasIndex` values set while quads are
    // made.
    computeAlignmentOffsets();
    updateQuads();
    updateColor();
    updateLetterSprites();
    return true;
}

bool Label::recordLetter(int index, float penX, float lineY, int lineIndex, float& rightEdge)
{
    // Read before the info vector grows. The vector grows on demand and only `reset` shrinks it,
    // so stale entries past the text length can remain.
    const char16_t ch = m_utf16Text[index];
    if (index >= static_cast<int>(m_lettersInfo.size()))
        m_lettersInfo.emplace_back();
    LetterInfo& info = m_lettersInfo[index];
    info.utf16Char = ch;
    // Each call starts the entry over as invalid with no quad, so a re-layout after a rewind
    // leaves nothing from before.
    info.valid = false;
    info.lineIndex = lineIndex;
    info.atlasIndex = -1;
    FontLetterDefinition def;
    // '\r', '\n' and characters without a definition stay invalid and leave `rightEdge` unchanged.
    // The false result tells the wrap loops not to advance the pen.
    if (ch == u'\r' || isLineFeed(ch) || !m_fontAtlas->getLetterDefinitionForChar(ch, def))
        return false;
    const float c = contentScale();
    info.valid = def.validDefinition;
    info.positionX = (penX + def.offsetX) / c;
    info.positionY = (lineY - def.offsetY) / c;
    rightEdge = info.positionX + def.width;
    // The extremes let `closeLayout` widen the clipping window for letters rising above the first
    // line or hanging below the last.
    m_highestTop = std::max(m_highestTop, info.positionY);
    m_lowestBottom = std::min(m_lowestBottom, info.positionY - def.height);
    return true;
}

void Label::startLine(float& rightEdge, int& lineIndex, float& penX, float& lineY)
{
    // The finished line's right edge becomes its width for alignment.
    m_linesWidth.push_back(rightEdge);
    rightEdge = 0.0f;
    ++lineIndex;
    penX = 0.0f;
    // Moves the baseline down in atlas pixels. Example: line height 24 gives the second line lineY
    // -24, or -12 in node space at factor 2.
    lineY -= m_lineHeight;
}

/// The layout state before a letter (character wrap) or a word (word wrap) where a line may break.
struct Label::BreakMark
{
    // The first letter after the break. The other fields are the layout values restored when a
    // line is rewound to this point.
    int index;
    float rightEdge;
    float longestLine;
    float highestTop;
    float lowestBottom;
};

Label::BreakMark Label::breakMark(int index, float rightEdge, float longestLine) const
{
    // Current top and bottom extremes are saved too, so rewinding forgets letters laid out after
    // the mark.
    return {index, rightEdge, longestLine, m_highestTop, m_lowestBottom};
}

int Label::kinsokuBreak(const std::vector<BreakMark>& marks, int index, bool& hung) const
{
    // Closing punctuation may not start a line nor opening punctuation end one: the break moves back to the
    // latest place it may go, which carries the letters after it over. The first mark is the line's start.
    auto allowed = [this](int at)
    {
        return !SystemTextLayout::mayNotStartLine(m_utf16Text[at]) &&
               !SystemTextLayout::mayNotEndLine(m_utf16Text[at - 1]);
    };
    // Returns `marks.size()` to break right at `index`, an index into `marks` to rewind to, or -1
    // to let the letter hang.
    int mark = -1;
    if (allowed(index))
    {
        mark = static_cast<int>(marks.size());
    }
    else
    {
        // Newest first. Stops before mark 0 because breaking at the line's start would leave it
        // empty. Every index tested has a letter before it, so `at - 1` stays in the text.
        for (size_t k = marks.size(); k-- > 1 && mark < 0;)
        {
            if (allowed(marks[k].index))
                mark = static_cast<int>(k);
        }
    }
    // With no earlier place one closing mark hangs past the width; a run of them breaks anyway, or a line of
    // question marks would never end.
    if (mark < 0 && hung)
        mark = static_cast<int>(marks.size());
    // Example: a line ending in three closing marks. The first overflows with no earlier place and
    // hangs, so `hung` becomes true; the second overflows too and breaks before itself.
    hung = mark < 0;
    return mark;
}

void Label::rewindTo(const BreakMark& mark, int& index, float& rightEdge, float& longestLine)
{
    // The wrap loop continues from the mark's index, so every letter after it is laid out again on
    // the new line.
    index = mark.index;
    rightEdge = mark.rightEdge;
    longestLine = mark.longestLine;
    m_highestTop = mark.highestTop;
    m_lowestBottom = mark.lowestBottom;
}

// Every known letter pushes a mark before itself, so a line may break before any letter the
// kinsoku rules allow.
void Label::multilineTextWrapByChar()
{
    const int count = static_cast<int>(m_utf16Text.length());
    const float c = contentScale();
    int lineIndex = 0;
    float penX = 0.0f;
    float lineY = 0.0f;
    float rightEdge = 0.0f;
    float longestLine = 0.0f;
    m_highestTop = 0.0f;
    m_lowestBottom = 0.0f;
    std::vector<BreakMark> marks;
    bool hung = false;
    int i = 0;
    while (i < count)
    {
        const char16_t ch = m_utf16Text[i];
        if (isLineFeed(ch))
        {
            // The line feed itself is recorded on the new line as an invalid letter; marks and
            // hanging start over.
            startLine(rightEdge, lineIndex, penX, lineY);
            recordLetter(i, penX, lineY, lineIndex, rightEdge);
            marks.clear();
            hung = false;
            ++i;
            continue;
        }
        FontLetterDefinition def;
        const bool known = ch != u'\r' && m_fontAtlas->getLetterDefinitionForChar(ch, def);
        // The test needs the pen past the line start, so a letter wider than the line still sits
        // on an empty line instead of breaking forever. Example: width 100, factor 1, pen 90,
        // width 15 gives 105 > 100, so it breaks.
        if (known && m_maxLineWidth > 0.0f && penX > 0.0f && (penX + def.offsetX) / c + def.width > m_maxLineWidth)
        {
            const int mark = kinsokuBreak(marks, i, hung);
            if (mark >= 0)
            {
                // With `mark == marks.size()` there is no rewind, and the same letter is tried
                // again on the new line.
                if (mark < static_cast<int>(marks.size()))
                    rewindTo(marks[mark], i, rightEdge, longestLine);
                startLine(rightEdge, lineIndex, penX, lineY);
                marks.clear();
                continue;
            }
        }
        if (known)
            marks.push_back(breakMark(i, rightEdge, longestLine));
        float letterRight = rightEdge;
        if (!recordLetter(i, penX, lineY, lineIndex, letterRight))
        {
            ++i;
            continue;
        }
        rightEdge = letterRight;
        // The kerning at i + 1 is the adjustment between this letter and the next, and it applies
        // to the pen.
        if (!m_horizontalKernings.empty() && i + 1 < count)
            penX += m_horizontalKernings[i + 1];
        penX += def.xAdvance + m_additionalKerning;
        longestLine = std::max(longestLine, rightEdge);
        ++i;
    }
    // The last line's width is pushed here. `m_lengthOfString` counts every UTF-16 unit, including
    // invalid ones.
    m_linesWidth.push_back(rightEdge);
    m_numberOfLines = lineIndex + 1;
    m_lengthOfString = count;
    closeLayout(longestLine);
}

// Words (from `wordLength`) are laid out with a scratch pen and kept only if they fit. A mark is
// pushed before each kept word, so lines break only at word starts.
void Label::multilineTextWrapByWord()
{
    const int count = static_cast<int>(m_utf16Text.length());
    const float c = contentScale();
    int lineIndex = 0;
    float penX = 0.0f;
    float lineY = 0.0f;
    float rightEdge = 0.0f;
    float longestLine = 0.0f;
    m_highestTop = 0.0f;
    m_lowestBottom = 0.0f;
    std::vector<BreakMark> marks;
    bool hung = false;
    int i = 0;
    while (i < count)
    {
        if (isLineFeed(m_utf16Text[i]))
        {
            startLine(rightEdge, lineIndex, penX, lineY);
            recordLetter(i, penX, lineY, lineIndex, rightEdge);
            marks.clear();
            hung = false;
            ++i;
            continue;
        }
        const int length = wordLength(m_utf16Text, i);
        // Taken before the word so that, once kept, a later break can move the whole word.
        const BreakMark before = breakMark(i, rightEdge, longestLine);
        float wordPenX = penX;
        float wordRight = rightEdge;
        bool broke = false;
        bool hangs = false;
        for (int k = i; k < i + length; ++k)
        {
            const char16_t ch = m_utf16Text[k];
            FontLetterDefinition def;
            // Unlayable units are recorded so their info entries read as invalid; they take no
            // width.
            if (ch == u'\r' || !m_fontAtlas->getLetterDefinitionForChar(ch, def))
            {
                recordLetter(k, wordPenX, lineY, lineIndex, wordRight);
                continue;
            }
            // Once the word hangs the rest is not tested. A word at a line's start (pen 0) is
            // never broken, even if wider than the line.
            if (!hangs && penX > 0.0f && (wordPenX + def.offsetX) / c + def.width > m_maxLineWidth)
            {
                // The word does not fit: it starts the next line whole, unless the break may not go before
                // it; then an earlier word goes too, or with no earlier place the word hangs past the width.
                const int mark = kinsokuBreak(marks, i, hung);
                hangs = mark < 0;
                if (!hangs)
                {
                    if (mark < static_cast<int>(marks.size()))
                        rewindTo(marks[mark], i, rightEdge, longestLine);
                    startLine(rightEdge, lineIndex, penX, lineY);
                    marks.clear();
                    broke = true;
                    break;
                }
            }
            // Letters recorded before a break are written again when the loop restarts at the word
            // on the next line.
            recordLetter(k, wordPenX, lineY, lineIndex, wordRight);
            if (!m_horizontalKernings.empty() && k + 1 < count)
                wordPenX += m_horizontalKernings[k + 1];
            wordPenX += def.xAdvance + m_additionalKerning;
        }
        // The word was not kept; the loop restarts at `i`, which may have been rewound to an
        // earlier word.
        if (broke)
            continue;
        marks.push_back(before);
        penX = wordPenX;
        rightEdge = wordRight;
        longestLine = std::max(longestLine, rightEdge);
        i += length;
    }
    m_linesWidth.push_back(rightEdge);
    m_numberOfLines = lineIndex + 1;
    m_lengthOfString = count;
    closeLayout(longestLine);
}

void Label::closeLayout(float longestLine)
{
    const float c = contentScale();
    // Layout height is the line count times line height in node space. Example: 3 lines, height
    // 24, factor 2 gives 36.
    m_textDesiredHeight = static_cast<float>(m_numberOfLines) * m_lineHeight / c;
    Size size(m_labelWidth, m_labelHeight);
    // A zero or negative dimension takes the laid-out extent, the widest line or the desired
    // height.
    if (size.width <= 0.0f)
        size.width = longestLine;
    if (size.height <= 0.0f)
        size.height = m_textDesiredHeight;
    setContentSize(size);
    // The clipping window for fixed heights, in label space. The top is raised by how far letters
    // rose above the first line, and the bottom lowered by how far they hung below the last.
    // Example: desired 36, lowest bottom -40 gives bottom -4.
    m_tailoredTopY = size.height;
    m_tailoredBottomY = 0.0f;
    if (m_highestTop > 0.0f)
        m_tailoredTopY = size.height + m_highestTop;
    if (m_lowestBottom < -m_textDesiredHeight)
        m_tailoredBottomY = m_textDesiredHeight + m_lowestBottom;
}

void Label::computeAlignmentOffsets()
{
    // The base size is read so `updateContent` is not entered again.
    const Size& size = Node::getContentSize();
    m_linesOffsetX.assign(m_numberOfLines, 0.0f);
    for (int line = 0; line < m_numberOfLines && line < static_cast<int>(m_linesWidth.size()); ++line)
    {
        // Example: width 100 and a line of 60 give offset 20 centred and 40 right-aligned. LEFT
        // keeps 0.
        if (m_hAlignment == TextHAlignment::CENTER)
            m_linesOffsetX[line] = (size.width - m_linesWidth[line]) * 0.5f;
        else if (m_hAlignment == TextHAlignment::RIGHT)
            m_linesOffsetX[line] = size.width - m_linesWidth[line];
    }
    // Letter positions run down from 0 at the text top. The offset puts that top at the box top,
    // centres the text, or sets its bottom at 0. Example: height 100, desired 36 gives 100, 68 and
    // 36.
    switch (m_vAlignment)
    {
    case TextVAlignment::TOP:
        m_letterOffsetY = size.height;
        break;
    case TextVAlignment::CENTER:
        m_letterOffsetY = (size.height + m_textDesiredHeight) * 0.5f;
        break;
    case TextVAlignment::BOTTOM:
        m_letterOffsetY = m_textDesiredHeight;
        break;
    }
}

void Label::updateQuads()
{
    // Every page is rebuilt from scratch, so each quad index is the count at insertion.
    for (const RefPtr<SpriteBatchNode>& batchNode : m_batchNodes)
        batchNode->getTextureAtlas()->removeAllQuads();
    for (int index = 0; index < m_lengthOfString; ++index)
    {
        LetterInfo& info = m_lettersInfo[index];
        if (!info.valid)
            continue;
        FontLetterDefinition def;
        m_fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
        Rect rect(def.U, def.V, def.width, def.height);
        float py = info.positionY + m_letterOffsetY;
        // Clipping to the tailored window. Cutting the top moves the texture rect down by the clip
        // and shrinks it. Example: top at 110, window top 100, height 20 gives clip 10, a rect 10
        // lower and height 10, drawn at 100.
        if (m_labelHeight > 0.0f)
        {
            if (py > m_tailoredTopY)
            {
                const float clip = py - m_tailoredTopY;
                rect.origin.y += clip;
                rect.size.height -= clip;
                py -= clip;
            }
            if (py - def.height < m_tailoredBottomY)
                rect.size.height = py < m_tailoredBottomY ? 0.0f : py - m_tailoredBottomY;
        }
        // Skipped letters keep `atlasIndex` -1 from `recordLetter`, so their sprites get no quad.
        if (rect.size.width <= 0.0f || rect.size.height <= 0.0f || def.textureID < 0 ||
            def.textureID >= static_cast<int>(m_batchNodes.size()))
            continue;
        SpriteBatchNode* batchNode = m_batchNodes[def.textureID].get();
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        if (atlas->getTotalQuads() >= TextureAtlas::MAX_CAPACITY)
        {
            // 16-bit indices address no more quads on one page.
            logOnce("Label.tooManyLetters", LogLevel::Warning,
                    "Label: more than %zd letters on one page, the rest are not drawn", TextureAtlas::MAX_CAPACITY);
            continue;
        }
        // The reused sprite turns rect and top-left position into a quad that is copied into the
        // page.
        m_reusedLetter->setTextureRect(rect, false, rect.size);
        m_reusedLetter->setPosition(Vec2(info.positionX + m_linesOffsetX[info.lineIndex], py));
        info.atlasIndex = static_cast<int>(atlas->getTotalQuads());
        batchNode->insertQuadFromSprite(m_reusedLetter.get(), info.atlasIndex);
    }
}

void Label::updateColor()
{
    if (m_batchNodes.empty())
        return;
    // Displayed colour and opacity include the parents'. Every vertex of every quad gets them.
    Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity());
    // For premultiplied pages the colour is scaled by alpha: r 200 at alpha 128 gives 100.
    if (m_opacityModifyRGB)
    {
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    for (const RefPtr<SpriteBatchNode>& batchNode : m_batchNodes)
    {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i)
        {
            // Each quad is copied and written back through the atlas rather than edited in place.
            V3F_C4B_T2F_Quad quad = quads[i];
            quad.bl.colors = color;
            quad.br.colors = color;
            quad.tl.colors = color;
            quad.tr.colors = color;
            atlas->updateQuad(quad, i);
        }
    }
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The sprites are not children, so displayed opacity and colour reach them only through these
    // overrides. The quads are recoloured after.
    Node::updateDisplayedOpacity(parentOpacity);
    if (m_textSprite)
    {
        m_textSprite->updateDisplayedOpacity(getDisplayedOpacity());
        if (m_shadowNode)
            m_shadowNode->updateDisplayedOpacity(getDisplayedOpacity());
    }
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (m_textSprite)
    {
        m_textSprite->updateDisplayedColor(getDisplayedColor());
        if (m_shadowNode)
            m_shadowNode->updateDisplayedColor(getDisplayedColor());
    }
    updateColor();
}

void Label::setOpacityModifyRGB(bool value)
{
    if (value == m_opacityModifyRGB)
        return;
    m_opacityModifyRGB = value;
    // `alignText` overwrites this from the page texture whenever it adds pages.
    updateColor();
}

void Label::updateShaderProgram()
{
    const char* name = nullptr;
    switch (m_currentLabelEffect)
    {
    case LabelEffect::NORMAL:
        // With a shadow, bitmap labels go through `onDraw`, which sets the transform itself.
        // Without one, the renderer transforms the quads.
        if (m_useDistanceField)
            name = "ShaderLabelDFNormal";
        else if (m_useA8Shader)
            name = "ShaderLabelNormal";
        else if (m_shadowEnabled)
            name = "ShaderPositionTextureColor";
        else
            name = "ShaderPositionTextureColor_noMVP";
        break;
    case LabelEffect::OUTLINE:
        name = "ShaderLabelOutline";
        break;
    case LabelEffect::GLOW:
        // Glow without a distance field leaves the current program and still looks up the
        // text-colour uniform.
        if (m_useDistanceField)
            name = "ShaderLabelDFGlow";
        break;
    // SHADOW and ALL are not drawing effects and change nothing here.
    default:
        return;
    }
    if (name)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(name));
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    const bool effectUniform = m_currentLabelEffect == LabelEffect::OUTLINE ||
                               (m_currentLabelEffect == LabelEffect::GLOW && m_useDistanceField);
    // A -1 location makes `setUniformColor` skip that uniform.
    m_uniformEffectColor = effectUniform ? program->getUniformLocation("u_effectColor") : -1;
    m_uniformTextColor = program->getUniformLocation("u_textColor");
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // A size of 0 or less is ignored unless an outline is already on.
    if (outlineSize <= 0 && m_currentLabelEffect != LabelEffect::OUTLINE)
        return;
    // Non-TTF labels only record colour and size. On system-font labels `systemFontDefinition`
    // turns them into a stroke at the next render.
    if (m_currentLabelType != LabelType::TTF)
    {
        const Color4F color(outlineColor);
        if (!(m_effectColorF == color) || m_outlineSize != static_cast<float>(outlineSize))
        {
            m_effectColorF = color;
            m_outlineSize = static_cast<float>(outlineSize);
            m_currentLabelEffect = LabelEffect::OUTLINE;
            m_contentDirty = true;
        }
        return;
    }
    // On TTF labels the colour always updates. A new outlined atlas is fetched only for a
    // different size of 1 or more; use `disableEffect` to remove it.
    m_effectColorF = Color4F(outlineColor);
    if (outlineSize >= 1 && outlineSize != m_fontConfig.outlineSize)
    {
        TTFConfig config = m_fontConfig;
        config.outlineSize = outlineSize;
        setTTFConfig(config);
    }
}

void Label::enableGlow(const Color4B& glowColor)
{
    // Glow needs a distance-field TTF atlas and is ignored for other label types.
    if (m_currentLabelType != LabelType::TTF)
        return;
    if (!m_fontConfig.distanceFieldEnabled)
    {
        // Fetching the distance-field atlas drops any outline, which could not be combined with
        // it.
        TTFConfig config = m_fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        m_contentDirty = true;
    }
    // Set after `setTTFConfig`, which sets the effect to NORMAL.
    m_currentLabelEffect = LabelEffect::GLOW;
    m_effectColorF = Color4F(glowColor);
    updateShaderProgram();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/)
{
    m_shadowEnabled = true;
    m_shadowDirty = true;
    const float c = contentScale();
    // Example: offset (2, -2) at factor 2 is stored as (4, -4).
    m_shadowOffset = Size(offset.width * c, offset.height * c);
    m_shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    m_shadowOpacity = shadowColor.a;
    // Only an already rendered system-font label changes its shadow now; others get one at the
    // next layout.
    if (!m_systemFontDirty && !m_contentDirty && m_textSprite)
    {
        const bool sameColor = static_cast<uint8_t>(m_shadowColor4F.r * 255.0f) == shadowColor.r &&
                               static_cast<uint8_t>(m_shadowColor4F.g * 255.0f) == shadowColor.g &&
                               static_cast<uint8_t>(m_shadowColor4F.b * 255.0f) == shadowColor.b;
        if (m_shadowNode && sameColor)
            m_shadowNode->setPosition(Vec2(m_shadowOffset.width, m_shadowOffset.height));
        else
            createShadowSpriteForSystemFont(systemFontDefinition());
    }
    m_shadowColor4F = Color4F(shadowColor);
    // A shadow moves bitmap labels to the custom-command path, which needs the program that takes
    // a transform.
    if (m_currentLabelType == LabelType::BMFONT || m_currentLabelType == LabelType::CHARMAP)
        updateShaderProgram();
}

void Label::disableEffect()
{
    disableEffect(LabelEffect::GLOW);
    disableEffect(LabelEffect::OUTLINE);
    disableEffect(LabelEffect::SHADOW);
}

void Label::disableEffect(LabelEffect effect)
{
    switch (effect)
    {
    case LabelEffect::OUTLINE:
        if (m_currentLabelEffect == LabelEffect::OUTLINE)
        {
            // TTF labels need an atlas without the outline. `setTTFConfig` also sets the effect
            // and shader.
            if (m_currentLabelType == LabelType::TTF)
            {
                TTFConfig config = m_fontConfig;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            m_currentLabelEffect = LabelEffect::NORMAL;
            // Non-TTF labels render the system-font texture again without the stroke.
            m_contentDirty = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (m_shadowEnabled)
        {
            m_shadowEnabled = false;
            m_shadowNode = nullptr;
        }
        // Back to the batched path, whose quads the renderer transforms itself.
        if (m_currentLabelType == LabelType::BMFONT || m_currentLabelType == LabelType::CHARMAP)
            updateShaderProgram();
        break;
    case LabelEffect::GLOW:
        // The atlas stays a distance-field one, so NORMAL chooses the distance-field normal
        // shader.
        if (m_currentLabelEffect == LabelEffect::GLOW)
        {
            m_currentLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
        }
        break;
    case LabelEffect::ALL:
        disableEffect(LabelEffect::SHADOW);
        disableEffect(LabelEffect::GLOW);
        disableEffect(LabelEffect::OUTLINE);
        break;
    default:
        break;
    }
}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Invisible labels and empty ones without children are skipped before any layout.
    if (!isVisible() || (m_utf8Text.empty() && getChildren().empty()))
        return;
    if (m_contentDirty || m_systemFontDirty)
        updateContent();
    // `m_shadowTransform` feeds the shadow pass in `onDraw`. Moving the node and putting it back
    // gives the same matrix with the offset position.
    if (m_shadowEnabled && !m_utf8Text.empty())
    {
        // The node's own transform with the position moved by the offset.
        const Vec2 position = getPosition();
        setPosition(Vec2(position.x + m_shadowOffset.width, position.y + m_shadowOffset.height));
        m_shadowTransform = parentTransform * getNodeToParentTransform();
        setPosition(position);
        m_shadowDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // System-font sprites are drawn in the label's space, shadow first so the text covers it.
    if (m_textSprite)
    {
        // The sprites sit at the label's origin (the shadow at its offset) in the label's space.
        if (m_shadowNode)
            m_shadowNode->visit(renderer, transform, flags);
        m_textSprite->visit(renderer, transform, flags);
        return;
    }
    if (m_batchNodes.empty() || m_lengthOfString < 1)
        return;
    Camera* visiting = Camera::getVisitingCamera();
    // The default camera's answer holds while neither the node, its size nor the camera changed.
    if (!visiting || visiting != Camera::getDefaultCamera() || (flags & FLAGS_DIRTY_MASK) != 0 ||
        visiting->isViewProjectionUpdated())
        m_insideBounds = renderer->checkVisibility(transform, Node::getContentSize());
    // A culled label still reports the skipped draw to the renderer.
    if (!m_insideBounds)
    {
        renderer->addCulledDraw(getGlobalZOrder(), flags);
        return;
    }
    // Only page 0 goes into the quad command; pages beyond it are not drawn on this path.
    if ((m_currentLabelType == LabelType::BMFONT || m_currentLabelType == LabelType::CHARMAP) && !m_shadowEnabled)
    {
        // The renderer transforms these quads itself and merges them with other quads of the same texture.
        for (auto& entry : m_letters)
            entry.second->updateTransform();
        TextureAtlas* atlas = m_batchNodes[0]->getTextureAtlas();
        m_quadCommand.init(getGlobalZOrder(), atlas->getTexture()->getName(), getGLProgramState(), m_blendFunc,
                           atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
        renderer->addCommand(&m_quadCommand);
        return;
    }
    m_customCommand.init(getGlobalZOrder(), transform, flags);
    // The transform is captured by value because the command runs after this frame's traversal.
    m_customCommand.func = [this, transform]() { onDraw(transform); };
    renderer->addCommand(&m_customCommand);
}

// Absent uniforms (location -1) are skipped, so a shader without one still draws.
void Label::setUniformColor(int location, const Color4F& color)
{
    if (location >= 0)
        getGLProgram()->setUniformLocationWith4f(location, color.r, color.g, color.b, color.a);
}

// One draw per page, each with its own texture.
void Label::drawAtlases()
{
    for (const RefPtr<SpriteBatchNode>& batchNode : m_batchNodes)
        batchNode->getTextureAtlas()->drawQuads();
}

void Label::onDraw(const Mat4& transform)
{
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    // Program and blend state are set here because a custom command draws directly.
    const RenderContext& context = RenderContext::current();
    program->use();
    GL::blendFunc(m_blendFunc.src, m_blendFunc.dst);
    for (auto& entry : m_letters)
        entry.second->updateTransform();
    // The shadow pass comes first, drawn with the offset transform so the text lands on top.
    if (m_shadowEnabled)
    {
        setUniformColor(m_uniformTextColor, m_shadowColor4F);
        if (m_currentLabelEffect == LabelEffect::OUTLINE || m_currentLabelEffect == LabelEffect::GLOW)
            setUniformColor(m_uniformEffectColor, m_shadowColor4F);
        program->setUniformsForBuiltins(context, m_shadowTransform);
        if (m_currentLabelType == LabelType::TTF)
        {
            drawAtlases();
        }
        else
        {
            // Without a text-colour uniform the quads themselves carry the shadow colour for this pass.
            const Color3B color = getColor();
            const uint8_t opacity = getOpacity();
            setOpacity(static_cast<uint8_t>(m_shadowColor4F.a * 255.0f));
            setColor(Color3B(static_cast<uint8_t>(m_shadowColor4F.r * 255.0f),
                             static_cast<uint8_t>(m_shadowColor4F.g * 255.0f),
                             static_cast<uint8_t>(m_shadowColor4F.b * 255.0f)));
            drawAtlases();
            setOpacity(opacity);
            setColor(color);
        }
    }
    program->setUniformsForBuiltins(context, transform);
    switch (m_currentLabelEffect)
    {
    // Draws once with the outline colour, then sets the outline alpha to 0 so the draw after the
    // switch lays the text without outline on top.
    case LabelEffect::OUTLINE:
        setUniformColor(m_uniformTextColor, m_textColorF);
        setUniformColor(m_uniformEffectColor, m_effectColorF);
        drawAtlases();
        setUniformColor(m_uniformEffectColor, Color4F(m_effectColorF.r, m_effectColorF.g, m_effectColorF.b, 0.0f));
        break;
    case LabelEffect::GLOW:
        // Glow draws once with both colours set.
        setUniformColor(m_uniformEffectColor, m_effectColorF);
        setUniformColor(m_uniformTextColor, m_textColorF);
        break;
    default:
        setUniformColor(m_uniformTextColor, m_textColorF);
        break;
    }
    drawAtlases();
}

} // namespace engine
