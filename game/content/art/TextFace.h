#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace content::art
{

enum class FontWeight
{
    Bold,
    Regular,
};

/// The face text on art is drawn with: Noto Sans CJK SC taken out of its collection by family and
/// style name (never fontconfig, never a guessed index), unhinted. One per weight, made on first
/// use and kept for the program's life; safe to use from several threads.
class TextFace
{
public:
    /// The family the game's faces are taken out of the Noto CJK collections by.
    static constexpr const char* kFamily = "Noto Sans CJK SC";

    /// The shared face of `weight`. Throws ArtError when the collection or its SC face is missing.
    static const TextFace& get(FontWeight weight);

    /// Opens the face named `family`/`style` in the font file or collection at `path`; throws
    /// ArtError when there is none.
    TextFace(const std::string& path, const std::string& family, const std::string& style);
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    /// A cairo face with hinting off; borrowed, lives as long as this.
    cairo_font_face_t* cairoFace() const;

    /// The first character of the UTF-8 `text` the face has no glyph for, or 0 when it has them all.
    /// Invalid UTF-8 counts as U+FFFD.
    char32_t firstMissing(const std::string& text) const;

    /// Throws ArtError naming `text` and the character when a glyph is missing.
    void requireGlyphs(const std::string& text) const;

    const std::string& path() const;
    int faceIndex() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace content::art
