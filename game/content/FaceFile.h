#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace content
{

/// One face of a font file or collection, opened through FreeType: for coverage checks, bitmap-font glyphs
/// and labels on overview pictures.
class FaceFile
{
public:
    /// Opens face `index` of the file; check `isOpen`.
    FaceFile(const std::string& path, int index);
    ~FaceFile();
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;

    /// The index of the face whose family name is `family` and style name `style` in the file, -1 when there
    /// is none (or the file cannot be read).
    static int findFace(const std::string& path, const std::string& family, const std::string& style);

    bool isOpen() const;
    bool hasGlyph(char32_t code) const;
    /// The face for cairo, hinting off; lives as long as this object.
    cairo_font_face_t* cairoFace() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace content
