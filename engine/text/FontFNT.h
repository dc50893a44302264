#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/Font.h"

#include <string>

namespace engine
{

class Texture2D;

/// A bitmap font: a ".fnt" description with its page image. The parsed configurations are cached per
/// process (`purgeCachedData` empties that cache). Main thread only.
class FontFNT : public Font
{
public:
    /// Autoreleased; null when the ".fnt" file cannot be parsed or its page image cannot be loaded.
    /// `imageOffset` (pixels) moves every glyph rectangle on the page.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);

    /// Empties the process-wide cache of parsed configurations.
    static void purgeCachedData();
    static int getCachedConfigurationCount();

    /// A new atlas of every character of page 0, keyed by the ids' low 16 bits; null when the font has no
    /// characters or no line height, or its page image is gone. Glyphs outside the page are dropped (logged).
    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string& text) const override;

    BMFontConfiguration* getConfiguration() const { return m_configuration.get(); }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    RefPtr<BMFontConfiguration> m_configuration;
    /// Points.
    Vec2 m_imageOffset;
};

} // namespace engine
