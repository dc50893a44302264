#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/core/FontDefinition.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Size.h"
#include "engine/renderer/BlendProtocol.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Node.h"
#include "engine/text/FontAtlasCache.h"
#include "engine/text/TTFConfig.h"

#include <map>
#include <string>
#include <vector>

namespace engine
{

class EventListenerCustom;
class FontAtlas;
class LabelLetter;
class Sprite;
class SpriteBatchNode;
class Texture2D;

enum class LabelEffect
{
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ALL = 4,
};

/// Text drawn from a shared font atlas (TrueType, ".fnt" bitmap font or character map): laid out in lines
/// (wrapped by word or by character), aligned in its box, drawn as one quad per letter, one draw per atlas
/// page, optionally with an outline, a glow (TrueType only) or a drop shadow. Bitmap-font and character-map
/// labels without shadow go through the renderer's quad batching, so labels of one font share a draw call.
/// Or system-font text: the whole text drawn once into a texture by the device and shown by one sprite
/// (with a second sprite for the shadow). Main thread only.
class Label : public Node, public LabelProtocol, public BlendProtocol
{
public:
    enum class LabelType
    {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        STRING_TEXTURE = 3,
    };

    /// One per UTF-16 code unit of the text.
    struct LetterInfo
    {
        char16_t utf16Char = 0;
        bool valid = false;
        /// Top-left corner of the quad relative to the line origin, before alignment, points.
        float positionX = 0.0f;
        float positionY = 0.0f;
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    static Label* create();
    /// A label drawn with a system font or one of the game's fonts (see SystemFontRasterizer for the lookup).
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size(0.0f, 0.0f),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    /// Null when the font file does not exist, the atlas cannot be made or the size is not a usable int.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size(0.0f, 0.0f),
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    /// Null when the ".fnt" file or its page image cannot be loaded. `imageOffset` (pixels) moves every glyph
    /// rectangle on the page image.
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   const TextHAlignment& hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    ~Label() override;
    std::string getDescription() const override;

    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
    void updateColor() override;
    /// Also for the system-font text and shadow sprites.
    void setGlobalZOrder(float globalZOrder) override;
    using Node::setCameraMask;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

    /// False (and a reset label) when the atlas cannot be made.
    virtual bool setTTFConfig(const TTFConfig& config);
    virtual const TTFConfig& getTTFConfig() const { return m_fontConfig; }

    /// False (and a reset label) when the font or its page image cannot be loaded.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return m_bmFontPath; }
    /// Character maps: an image cut in cells of `itemWidth` x `itemHeight` pixels holding consecutive codes
    /// from `startCharMap` on, or a property list naming them. False (and a reset label) on failure.
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);

    /// The next content update draws the text with this font (and gives back a font atlas held).
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return m_systemFont; }
    /// Points.
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return m_systemFontSize; }
    virtual void requestSystemFontRefresh() { m_systemFontDirty = true; }
    /// System font, size, alignments, box, colour, and the stroke and shadow when enabled.
    virtual void setFontDefinition(const FontDefinition& definition);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_utf8Text; }

    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_textColor; }

    /// Colour and offset (points); the blur radius has no effect.
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 128),
                              const Size& offset = Size(2.0f, -2.0f), int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    /// The outline or glow colour while one is on.
    const Color4F& getEffectColor() const { return m_effectColorF; }
    /// Glow, then outline, then shadow.
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);

    virtual void updateContent();
    /// The sprite of letter `index`, made on first request (a child of the label); the same sprite later.
    /// Null outside the text, for letters without a definition, line feeds and carriage returns.
    virtual Sprite* getLetter(int index);

    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return m_labelDimensions; }
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return m_maxLineWidth; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    /// Atlas pixels.
    void setLineHeight(float height);
    float getLineHeight() const { return m_lineHeight; }

    /// The box the drawn glyphs cover, in the label's own space (points); the content box for system-font
    /// text; an empty rectangle at the origin when nothing is drawn.
    Rect getTextBounds() const;

    int getStringLength();
    int getStringNumLines();
    LabelType getLabelType() const { return m_currentLabelType; }
    LabelEffect getLabelEffectType() const { return m_currentLabelEffect; }
    FontAtlas* getFontAtlas() const { return m_fontAtlas.get(); }
    bool isShadowEnabled() const { return m_shadowEnabled; }
    const std::vector<RefPtr<SpriteBatchNode>>& getBatchNodes() const { return m_batchNodes; }
    /// A system-font label's text sprite and shadow sprite (not children); null when there is none.
    Sprite* getTextSprite() const { return m_textSprite.get(); }
    Sprite* getShadowSprite() const { return m_shadowNode.get(); }
    /// Only the first `getStringLength()` entries belong to the current text.
    const std::vector<LetterInfo>& getLetterInfos() const { return m_lettersInfo; }

protected:
    Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);

    void reset();
    /// Takes over the reference the cache lookup gave.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual bool alignText();
    virtual void updateShaderProgram();

private:
    void releaseBatchNodes();
    void giveBackAtlas();
    void computeAlignmentOffsets();
    struct BreakMark;
    BreakMark breakMark(int index, float rightEdge, float longestLine) const;
    /// Where a line that overflows at letter `index` breaks: `marks.size()` before `index`, an earlier mark
    /// (`marks` hold this line's places to break, the first its start), or -1 for nowhere (it hangs). `hung`
    /// says whether the line already hangs a mark, and is left saying it.
    int kinsokuBreak(const std::vector<BreakMark>& marks, int index, bool& hung) const;
    /// Takes the layout back to `mark`: the letter to go on from and the line's ink as they were there.
    void rewindTo(const BreakMark& mark, int& index, float& rightEdge, float& longestLine);
    void multilineTextWrapByChar();
    void multilineTextWrapByWord();
    /// Places letter `index` at pen x / line y; false when it has no usable definition.
    bool recordLetter(int index, float penX, float lineY, int lineIndex, float& rightEdge);
    /// Ends the line (its width kept) and starts the next one at the pen's left.
    void startLine(float& rightEdge, int& lineIndex, float& penX, float& lineY);
    void closeLayout(float longestLine);
    void updateQuads();
    void onDraw(const Mat4& transform);
    void drawAtlases();
    void setUniformColor(int location, const Color4F& color);
    void updateLetterSprites();
    void placeLetterSprite(int index, LabelLetter* letter);
    /// Takes an atlas of another type than TrueType; false (and a reset label) for null.
    bool setAtlasOfType(FontAtlas* atlas, LabelType type);
    void onPurgeAtlas(void* atlas);
    void onResetAtlas(void* atlas);
    void giveUpAtlasForSystemFont();
    /// What the text renderer is handed for the current text (points).
    FontDefinition systemFontDefinition() const;
    void createSpriteForSystemFont(const FontDefinition& definition);
    void createShadowSpriteForSystemFont(const FontDefinition& definition);
    /// A retained sprite on `texture` with the label's camera mask, global z, blend function and colour.
    RefPtr<Sprite> makeSystemFontSprite(Texture2D* texture);

    // text
    std::string m_utf8Text;
    std::u16string m_utf16Text;
    int m_lengthOfString = 0;

    // font
    LabelType m_currentLabelType = LabelType::STRING_TEXTURE;
    TTFConfig m_fontConfig;
    std::string m_bmFontPath;
    FontAtlasReference m_fontAtlas;
    std::string m_systemFont = "Helvetica";
    float m_systemFontSize = 12.0f;
    bool m_systemFontDirty = false;
    float m_outlineSize = 0.0f; // system-font stroke, points

    // layout inputs
    float m_maxLineWidth = 0.0f;
    float m_labelWidth = 0.0f;
    float m_labelHeight = 0.0f;
    Size m_labelDimensions;
    TextHAlignment m_hAlignment = TextHAlignment::LEFT;
    TextVAlignment m_vAlignment = TextVAlignment::TOP;
    float m_lineHeight = 0.0f;
    float m_additionalKerning = 0.0f;
    bool m_lineBreakWithoutSpaces = false;
    std::vector<int> m_horizontalKernings;

    // layout results
    std::vector<LetterInfo> m_lettersInfo;
    int m_numberOfLines = 0;
    std::vector<float> m_linesWidth;
    std::vector<float> m_linesOffsetX;
    float m_letterOffsetY = 0.0f;
    float m_textDesiredHeight = 0.0f;
    float m_tailoredTopY = 0.0f;
    float m_tailoredBottomY = 0.0f;
    float m_highestTop = 0.0f;
    float m_lowestBottom = 0.0f;
    bool m_contentDirty = false;

    // drawing
    std::vector<RefPtr<SpriteBatchNode>> m_batchNodes;
    RefPtr<Sprite> m_reusedLetter;
    std::map<int, LabelLetter*> m_letters; // children of the label
    /// After a purge: the atlas given back, only compared with the reset event's data.
    const void* m_purgedAtlas = nullptr;
    RefPtr<Sprite> m_textSprite;
    RefPtr<Sprite> m_shadowNode;
    EventListenerCustom* m_purgeListener = nullptr; // held by the event dispatcher
    EventListenerCustom* m_resetListener = nullptr;

    // effects
    LabelEffect m_currentLabelEffect = LabelEffect::NORMAL;
    Color4F m_effectColorF = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    Color4B m_textColor = Color4B(255, 255, 255, 255);
    Color4F m_textColorF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    int m_uniformEffectColor = -1;
    int m_uniformTextColor = -1;
    bool m_useDistanceField = false;
    bool m_useA8Shader = false;
    bool m_shadowEnabled = false;
    bool m_shadowDirty = false;
    Size m_shadowOffset;
    Color4F m_shadowColor4F;
    Color3B m_shadowColor3B;
    uint8_t m_shadowOpacity = 0;
    Mat4 m_shadowTransform;

    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_blendFuncDirty = false;
    bool m_opacityModifyRGB = false;
    bool m_insideBounds = true;

    CustomCommand m_customCommand;
    QuadCommand m_quadCommand;
};

} // namespace engine
