#pragma once

#include "engine/core/Value.h"

#include "game/content/Raster.h"

#include <string>
#include <vector>

namespace content
{

/// One sprite sheet at one scale: its frames trimmed, packed on one power-of-two page with padding and edge
/// extrusion, and the property list that describes them.
class SpriteSheetPage
{
public:
    /// Gap between two packed frames, and the repeated edge around each, in pixels.
    static constexpr int kPadding = 2;
    static constexpr int kExtrusion = 1;
    /// Largest page side.
    static constexpr int kMaxSide = 4096;

    /// A frame as drawn, before packing.
    struct Input
    {
        std::string name;
        Raster pixels;
        /// False for tiles and bars: kept whole and upright.
        bool trimmable = true;
        std::vector<std::string> aliases;
    };

    /// A packed frame, in pixels.
    struct Frame
    {
        std::string name;
        std::vector<std::string> aliases;
        int sourceWidth = 0;
        int sourceHeight = 0;
        /// The kept part of the picture, in its own pixels (y from the top).
        PixelRect trim;
        /// Top-left corner of the stored region on the page; the region is trim height x trim width when rotated.
        int x = 0;
        int y = 0;
        /// Stored turned 90 degrees clockwise.
        bool rotated = false;

        /// Offset of the kept part's centre from the picture's centre, y up.
        double offsetX() const;
        double offsetY() const;
    };

    /// Packs `inputs`. False, with `error` naming the sheet, when they do not fit one page of kMaxSide.
    bool build(const std::string& sheetName, std::vector<Input> inputs, std::string& error);

    const Raster& getPage() const { return m_page; }
    const std::vector<Frame>& getFrames() const { return m_frames; }

    /// The property list: format 3 (spriteSize, spriteOffset, spriteSourceSize, textureRect, textureRotated,
    /// aliases) or format 2 (frame, offset, rotated, sourceColorRect, sourceSize). `textureFileName` is left out
    /// when empty, so the loader takes the plist's own name with ".png".
    engine::ValueMap toPlist(int format, const std::string& textureFileName) const;

    /// The frame as its picture was drawn: the page region turned back upright, placed in a transparent
    /// picture-sized image at its trim position.
    Raster untrimmedFrame(const Frame& frame) const;

private:
    Raster m_page;
    std::vector<Frame> m_frames;
};

} // namespace content
