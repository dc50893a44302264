#pragma once

#include "engine/text/Font.h"

#include <string>

namespace engine
{

class Texture2D;

/// A font cut from one image in equal cells holding consecutive character codes, left to right, top to
/// bottom. Main thread only.
class FontCharMap : public Font
{
public:
    /// From a property list naming the image ("textureFilename", beside the list) and the numbers
    /// ("itemWidth", "itemHeight", "firstChar"). Autoreleased; null when the list or image cannot be read or
    /// an item size is below 1.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& imageFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    /// A new atlas with one definition per whole cell of the image.
    FontAtlas* createFontAtlas() override;
    /// No kerning: always empty.
    std::vector<int> getHorizontalKerningForTextUTF16(const std::u16string& text) const override;

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* m_texture = nullptr; // the atlas retains it
    int m_mapStartChar = 0;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
};

} // namespace engine
