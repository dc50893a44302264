#pragma once

#include "engine/core/Value.h"

#include "game/content/Raster.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace content
{

/// One overview picture of a folder: every sheet frame at its own pixels, untrimmed and named, in a grid per
/// sheet, then small views of the image files and the font pages. The frame cells are exact copies of the
/// pictures (nothing drawn over them), so they double as the reference for drawing the packed frames back;
/// `index` says where each one lies.
class ContactSheet
{
public:
    /// `labelFace` draws the names; borrowed, kept alive by the caller until `render`.
    ContactSheet(int scale, cairo_font_face_t* labelFace);

    /// Starts a new titled block on a new row.
    void addSection(const std::string& title);
    /// A frame at its own size; its rectangle goes into the index.
    void addCell(const std::string& name, const Raster& pixels);
    /// An image shrunk (never enlarged) to fit a small box; not indexed.
    void addThumbnail(const std::string& name, const Raster& pixels);

    Raster render() const;
    /// {"cells": {frame name: "{{x,y},{w,h}}"}, "scale": scale}, pixels, y from the top.
    engine::ValueMap index() const;

private:
    struct Item
    {
        enum class Kind
        {
            Title,
            Cell,
            Thumbnail,
        };
        Kind kind = Kind::Cell;
        std::string name;
        Raster pixels;
        PixelRect box;
    };

    void place(Item item, int width, int height);
    int labelWidth(const std::string& text) const;

    int m_scale;
    cairo_font_face_t* m_labelFace;
    int m_width;
    int m_cursorX;
    int m_cursorY;
    int m_rowHeight = 0;
    std::vector<Item> m_items;
};

} // namespace content
