#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Texture2D.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Font;
class FontFreeType;

/// Where a letter lies on its page and how it is placed and advanced.
struct FontLetterDefinition
{
    /// Left and top edge on the page, points (pages are addressed from the top).
    float U = 0.0f;
    float V = 0.0f;
    /// Cell size, points.
    float width = 0.0f;
    float height = 0.0f;
    /// Offset of the cell from the pen and of its top below the line top, atlas pixels.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int textureID = 0;
    /// The letter can be laid out: it has pixels, or at least an advance.
    bool validDefinition = false;
    /// Pen advance, atlas pixels.
    int xAdvance = 0;
};

/// The glyph store labels draw from: page textures and a letter definition for every UTF-16 code unit it
/// knows.
///
/// Atlases of other fonts are filled once by their font. A TrueType atlas starts with one empty page and
/// renders glyphs on demand into 512 x 512 pages, row by row, left to right, one pixel between cells;
/// only the current page keeps a CPU copy, and each call uploads only the rows it touched. A glyph too
/// big for a page keeps its advance and takes no space. Retains its font and pages. Main thread only.
class FontAtlas : public Ref
{
public:
    static constexpr int PageWidth = 512;
    static constexpr int PageHeight = 512;

    /// Retains `font`. A TrueType font gets its first page at once.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    void addLetterDefinition(char16_t codeUnit, const FontLetterDefinition& definition);
    /// False for an unknown code unit; otherwise copies the definition out and returns its valid flag.
    bool getLetterDefinitionForChar(char16_t codeUnit, FontLetterDefinition& outDefinition) const;

    /// Retains `texture` as page `page`.
    void addTexture(Texture2D* texture, int page);
    /// Null for an unknown page.
    Texture2D* getTexture(int page) const;
    const std::map<int, RefPtr<Texture2D>>& getTextures() const { return m_pages; }

    void setLineHeight(float lineHeight) { m_lineHeight = lineHeight; }
    /// Atlas pixels.
    float getLineHeight() const { return m_lineHeight; }
    Font* getFont() const { return m_font.get(); }

    /// Renders the glyphs of `text` not seen before into the pages and uploads the rows touched. False for
    /// atlases of other fonts and when nothing is new.
    bool prepareLetterDefinitions(const std::u16string& text);

private:
    /// The code the font is asked for, in its character map's encoding; 0 when there is none.
    uint32_t mapCodeUnit(char16_t codeUnit);
    uint32_t gb2312Code(char16_t codeUnit);
    /// Places one glyph; `startY` is the first row not uploaded yet, `drawn` whether rows wait for upload.
    void renderGlyph(char16_t codeUnit, uint32_t code, int& startY, bool& drawn);
    void uploadRows(int fromY, int toY);
    void openPage();

    RefPtr<Font> m_font;
    FontFreeType* m_fontFreeType = nullptr;
    std::map<int, RefPtr<Texture2D>> m_pages;
    std::unordered_map<char16_t, FontLetterDefinition> m_letterDefinitions;
    float m_lineHeight = 0.0f;
    int m_fontAscender = 0;

    int m_currentPage = 0;
    float m_currentPageOrigX = 0.0f;
    float m_currentPageOrigY = 0.0f;
    int m_currentRowHeight = 0;
    int m_letterPadding = 0;
    int m_letterEdgeExtend = 0;
    std::vector<unsigned char> m_currentPageData;
    Texture2D::PixelFormat m_pixelFormat = Texture2D::PixelFormat::A8;
    bool m_antialiasEnabled = true;
    /// iconv handle for GB2312 fonts; null until first needed, (void*)-1 when it cannot be opened.
    void* m_iconv = nullptr;
};

} // namespace engine
