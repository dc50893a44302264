/*
 * Loads one named face from a font collection for cairo drawing and for glyph checks. Two FreeType
 * libraries each open the same face: the drawing one is handed to cairo, which frees it through a
 * destroy callback, and the checking one stays here behind a mutex. get keeps one static instance
 * per weight, built on first request. Text is decoded from UTF-8 before lookup, and requireGlyphs
 * logs and throws ArtError naming the first code point the face lacks.
 */
#include "game/content/art/TextFace.h"

#include "engine/core/Log.h"

#include "game/content/art/ArtError.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <mutex>
#include <vector>

namespace content::art
{

namespace
{

constexpr const char* kBoldPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr const char* kRegularPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::vector<char32_t> decodeUtf8(const std::string& text)
{
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size())
    {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the trailing byte count: 110xxxxx gives 1, 1110xxxx gives
        // 2, 11110xxx gives 3. A continuation or other byte gives -1; 0xE4, for example, gives 2.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A bad lead byte or a sequence cut off at the end gives U+FFFD and advances one byte, so
        // decoding resumes at the next byte.
        if (extra < 0 || i + extra >= text.size())
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for one trailing byte, 0x0F for two,
        // 0x07 for three.
        char32_t code = extra == 0 ? c : (c & (0x3F >> extra));
        bool valid = true;
        for (int k = 1; k <= extra; ++k)
        {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid)
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += extra + 1;
    }
    return out;
}

// Carries the drawing library and face to cairo's destroy callback, which frees both.
struct DrawOwner
{
    FT_Library library;
    FT_Face face;
};

// Only picks which error message the constructor reports.
bool fileReadable(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file)
    {
        std::fclose(file);
    }
    return file != nullptr;
}

/// Index of the face named `family`/`style` in the collection, or -1.
int findFace(FT_Library library, const std::string& path, const std::string& family, const std::string& style)
{
    FT_Face probe = nullptr;
    // FreeType's face index -1 opens the file just to report how many faces it holds.
    if (FT_New_Face(library, path.c_str(), -1, &probe) != 0)
    {
        return -1;
    }
    FT_Long count = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long i = 0; i < count; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), i, &face) != 0)
        {
            continue;
        }
        // A face with no family or style name never matches.
        bool match = face->family_name && face->style_name && family == face->family_name && style == face->style_name;
        FT_Done_Face(face);
        if (match)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

struct TextFace::Impl
{
    std::string path;
    int index = -1;
    // Cairo locks the drawing face itself and frees it with its own library once its caches let
    // go; glyph checks use a second face under our lock.
    FT_Library drawLibrary = nullptr;
    FT_Face drawFace = nullptr;
    FT_Library checkLibrary = nullptr;
    FT_Face checkFace = nullptr;
    mutable std::mutex checkMutex;
    cairo_font_face_t* cairoFace = nullptr;
};

const TextFace& TextFace::get(FontWeight weight)
{
    if (weight == FontWeight::Bold)
    {
        // Function-local statics are initialised once even with concurrent callers; if
        // construction throws, the next call tries again.
        static const TextFace bold(kBoldPath, kFamily, "Bold");
        return bold;
    }
    static const TextFace regular(kRegularPath, kFamily, "Regular");
    return regular;
}

TextFace::TextFace(const std::string& path, const std::string& family, const std::string& style)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->path = path;
    // Two libraries: the drawing one passes to cairo with its face, while the checking one stays
    // owned here.
    if (FT_Init_FreeType(&m_impl->drawLibrary) != 0 || FT_Init_FreeType(&m_impl->checkLibrary) != 0)
    {
        throw ArtError("Art: FreeType could not start");
    }
    m_impl->index = findFace(m_impl->checkLibrary, path, family, style);
    if (m_impl->index < 0 || FT_New_Face(m_impl->checkLibrary, path.c_str(), m_impl->index, &m_impl->checkFace) != 0 ||
        FT_New_Face(m_impl->drawLibrary, path.c_str(), m_impl->index, &m_impl->drawFace) != 0)
    {
        // The install hint appears only when no face was found and the file cannot be opened;
        // otherwise the collection lacks the requested face.
        std::string message = m_impl->index < 0 && !fileReadable(path)
                                  ? "Art: cannot open the font collection " + path + " (install fonts-noto-cjk)"
                                  : "Art: " + path + " holds no face \"" + family + "\" " + style;
        if (m_impl->checkFace)
        {
            FT_Done_Face(m_impl->checkFace);
        }
        FT_Done_FreeType(m_impl->checkLibrary);
        FT_Done_FreeType(m_impl->drawLibrary);
        engine::logError("%s", message.c_str());
        throw ArtError(message);
    }
    // The Unicode charmap lets FT_Get_Char_Index take decoded code points directly.
    FT_Select_Charmap(m_impl->drawFace, FT_ENCODING_UNICODE);
    FT_Select_Charmap(m_impl->checkFace, FT_ENCODING_UNICODE);
    m_impl->cairoFace = cairo_ft_font_face_create_for_ft_face(m_impl->drawFace, FT_LOAD_NO_HINTING);
    // A single key for the whole process; its address names the user-data slot.
    static cairo_user_data_key_t ownerKey;
    auto* owned = new DrawOwner{m_impl->drawLibrary, m_impl->drawFace};
    cairo_font_face_set_user_data(m_impl->cairoFace, &ownerKey, owned,
                                  [](void* data)
                                  {
                                      auto* owner = static_cast<DrawOwner*>(data);
                                      FT_Done_Face(owner->face);
                                      FT_Done_FreeType(owner->library);
                                      delete owner;
                                  });
}

TextFace::~TextFace()
{
    // Only releases this reference to the cairo face. The drawing face and its library are freed
    // by the callback once cairo drops its last reference; the checking pair is freed here
    // directly.
    cairo_font_face_destroy(m_impl->cairoFace);
    FT_Done_Face(m_impl->checkFace);
    FT_Done_FreeType(m_impl->checkLibrary);
}

cairo_font_face_t* TextFace::cairoFace() const
{
    return m_impl->cairoFace;
}

char32_t TextFace::firstMissing(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_impl->checkMutex);
    for (char32_t c : decodeUtf8(text))
    {
        // Spaces and newlines are skipped, so a face without them can still pass.
        if (c == U' ' || c == U'\n')
        {
            continue;
        }
        // A decoding failure counts as missing, so any U+FFFD in the text also fails. The result
        // is 0 when every character is found.
        if (c == 0xFFFD || FT_Get_Char_Index(m_impl->checkFace, c) == 0)
        {
            return c;
        }
    }
    return 0;
}

void TextFace::requireGlyphs(const std::string& text) const
{
    char32_t missing = firstMissing(text);
    if (missing == 0)
    {
        return;
    }
    char code[16];
    // Formats at least four hex digits: 0x41 becomes "U+0041".
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
    engine::logError("Art: the font has no glyph for %s in \"%s\"", code, text.c_str());
    throw ArtError(std::string("Art: the font has no glyph for ") + code + " in \"" + text + "\"");
}

const std::string& TextFace::path() const
{
    return m_impl->path;
}

int TextFace::faceIndex() const
{
    return m_impl->index;
}

} // namespace content::art
