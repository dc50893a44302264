/*
 * Packs one sprite sheet's frames onto a single page. build sorts the inputs by name and trims
 * each to its opaque bounds. It asks MaxRectsPacker to place boxes enlarged for extrusion and
 * padding, then copies each crop onto the page, turned when the packer rotated it, and extrudes
 * its edges. Each Frame records the trim, the page position and the rotation. toPlist and
 * untrimmedFrame read that record, so they reflect the last successful build.
 */
#include "game/content/SpriteSheetPage.h"

#include "game/content/MaxRectsPacker.h"
#include "game/content/PlistText.h"

#include <algorithm>

namespace content
{

// For a picture 100 wide with trim x 10 and width 60: 10 + 30 - 50 = -10, so the kept part's
// centre lies 10 px left of the picture's centre.
double SpriteSheetPage::Frame::offsetX() const
{
    return trim.x + trim.width / 2.0 - sourceWidth / 2.0;
}

// Flipped because trim.y counts from the top; with a source height of 100, trim y 0 and height 40,
// the result is 50 - 20 = 30, upward.
double SpriteSheetPage::Frame::offsetY() const
{
    return sourceHeight / 2.0 - (trim.y + trim.height / 2.0);
}

bool SpriteSheetPage::build(const std::string& sheetName, std::vector<Input> inputs, std::string& error)
{
    // Name order makes the packing independent of the order the catalogue lists frames in.
    std::stable_sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    std::vector<Raster> kept;
    std::vector<MaxRectsPacker::Item> items;
    m_frames.clear();
    for (Input& input : inputs)
    {
        Frame frame;
        frame.name = input.name;
        frame.aliases = input.aliases;
        frame.sourceWidth = input.pixels.getWidth();
        frame.sourceHeight = input.pixels.getHeight();
        frame.trim = {0, 0, frame.sourceWidth, frame.sourceHeight};
        if (input.trimmable)
        {
            frame.trim = input.pixels.opaqueBounds();
            // A wholly transparent picture keeps one pixel so the frame still has a region.
            if (frame.trim.width == 0)
                frame.trim = {0, 0, 1, 1};
        }
        kept.push_back(input.pixels.crop(frame.trim));
        // 2 * 1 + 2 = 4 px: one extruded pixel on each side plus the padding, so neighbouring
        // boxes leave a gap between the extruded edges.
        const int border = 2 * kExtrusion + kPadding;
        items.push_back({frame.trim.width + border, frame.trim.height + border, input.trimmable});
        m_frames.push_back(std::move(frame));
    }

    int width = 0;
    int height = 0;
    std::vector<MaxRectsPacker::Placement> placements;
    // The loop below reads placements[i] for m_frames[i], so it relies on the packer returning
    // placements in item order.
    if (!MaxRectsPacker::packPage(items, kMaxSide, width, height, placements))
    {
        error = sheetName + ": the frames do not fit one " + std::to_string(kMaxSide) + " x " +
                std::to_string(kMaxSide) + " page";
        return false;
    }
    m_page = Raster(width, height);
    for (size_t i = 0; i < m_frames.size(); ++i)
    {
        Frame& frame = m_frames[i];
        frame.rotated = placements[i].rotated;
        // The placement is the corner of the enlarged box; adding kExtrusion moves it in to where
        // the pixels begin, leaving a one-pixel ring for the extrusion.
        frame.x = placements[i].x + kExtrusion;
        frame.y = placements[i].y + kExtrusion;
        const Raster stored = frame.rotated ? kept[i].rotatedClockwise() : kept[i];
        m_page.blit(stored, frame.x, frame.y);
        // Fills the ring around the stored region with copies of its edge pixels, so sampling just
        // outside the frame picks up the frame's own colours.
        m_page.extrude({frame.x, frame.y, stored.getWidth(), stored.getHeight()});
    }
    return true;
}

engine::ValueMap SpriteSheetPage::toPlist(int format, const std::string& textureFileName) const
{
    engine::ValueMap frames;
    for (const Frame& frame : m_frames)
    {
        engine::ValueMap entry;
        const std::string offset = PlistText::point(frame.offsetX(), frame.offsetY());
        const std::string sourceSize = PlistText::size(frame.sourceWidth, frame.sourceHeight);
        // Any format other than 3 is written with the format-2 keys.
        if (format == 3)
        {
            engine::ValueVector aliases;
            for (const std::string& alias : frame.aliases)
                aliases.emplace_back(alias);
            entry["aliases"] = std::move(aliases);
            entry["spriteOffset"] = offset;
            entry["spriteSize"] = PlistText::size(frame.trim.width, frame.trim.height);
            entry["spriteSourceSize"] = sourceSize;
            entry["textureRect"] = PlistText::rect(frame.x, frame.y, frame.trim.width, frame.trim.height);
            entry["textureRotated"] = frame.rotated;
        }
        else
        {
            entry["frame"] = PlistText::rect(frame.x, frame.y, frame.trim.width, frame.trim.height);
            entry["offset"] = offset;
            entry["rotated"] = frame.rotated;
            entry["sourceColorRect"] = PlistText::rect(frame.trim.x, frame.trim.y, frame.trim.width, frame.trim.height);
            entry["sourceSize"] = sourceSize;
        }
        // A later frame with the same name replaces the earlier entry.
        frames[frame.name] = std::move(entry);
    }
    engine::ValueMap metadata;
    metadata["format"] = format;
    metadata["size"] = PlistText::size(m_page.getWidth(), m_page.getHeight());
    if (!textureFileName.empty())
    {
        metadata["textureFileName"] = textureFileName;
        metadata["realTextureFileName"] = textureFileName;
    }
    engine::ValueMap root;
    root["frames"] = std::move(frames);
    root["metadata"] = std::move(metadata);
    return root;
}

Raster SpriteSheetPage::untrimmedFrame(const Frame& frame) const
{
    // A rotated frame is stored with its sides swapped: a 30 x 50 trim takes up 50 x 30 on the
    // page.
    const int storedWidth = frame.rotated ? frame.trim.height : frame.trim.width;
    const int storedHeight = frame.rotated ? frame.trim.width : frame.trim.height;
    Raster stored = m_page.crop({frame.x, frame.y, storedWidth, storedHeight});
    if (frame.rotated)
    {
        // Three clockwise turns undo one.
        stored = stored.rotatedClockwise().rotatedClockwise().rotatedClockwise();
    }
    Raster out(frame.sourceWidth, frame.sourceHeight);
    out.blit(stored, frame.trim.x, frame.trim.y);
    return out;
}

} // namespace content
