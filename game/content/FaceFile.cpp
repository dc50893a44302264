/*
 * Opens one face of a font file with FreeType and lends it to cairo on demand. All faces share a
 * single FreeType library created on first use. `cairoFace` wraps the FreeType face lazily and
 * attaches a destroy callback, so that cairo closes the face when its last reference goes. From
 * then on the destructor only drops this object's cairo reference; before that, it closes the
 * FreeType face directly. `findFace` opens each face of a collection in turn to match names,
 * without keeping any of them.
 */
#include "game/content/FaceFile.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace content
{

namespace
{

// One library for the program's life: cairo may keep a face in its caches after we let go of it.
FT_Library freeTypeLibrary()
{
    // The library is initialised once. If that fails, `nullptr` is stored, and every constructor
    // and `findFace` then give an unopened result.
    static FT_Library shared = []
    {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return shared;
}

// Only the key's address identifies the user data.
const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face)
{
    FT_Done_Face(static_cast<FT_Face>(face));
}

} // namespace

struct FaceFile::Impl
{
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};

FaceFile::FaceFile(const std::string& path, int index) : m_impl(std::make_unique<Impl>())
{
    // A negative index, such as -1 from `findFace`, leaves the face unopened.
    if (index < 0 || !freeTypeLibrary())
        return;
    if (FT_New_Face(freeTypeLibrary(), path.c_str(), index, &m_impl->face) != 0)
        m_impl->face = nullptr;
}

FaceFile::~FaceFile()
{
    // Once cairo has the face, it closes it when its last reference goes.
    if (m_impl->cairoFace)
        cairo_font_face_destroy(m_impl->cairoFace);
    else if (m_impl->face)
        FT_Done_Face(m_impl->face);
}

int FaceFile::findFace(const std::string& path, const std::string& family, const std::string& style)
{
    if (!freeTypeLibrary())
        return -1;
    int found = -1;
    FT_Face face = nullptr;
    long count = 1;
    // The count starts at 1 and is replaced by the first opened face's `num_faces`. The loop stops
    // at the first match or at the first face that fails to open.
    for (long i = 0; i < count && found < 0; ++i)
    {
        if (FT_New_Face(freeTypeLibrary(), path.c_str(), i, &face) != 0)
            break;
        count = face->num_faces;
        if (face->family_name && face->style_name && family == face->family_name && style == face->style_name)
            found = int(i);
        FT_Done_Face(face);
    }
    return found;
}

bool FaceFile::isOpen() const
{
    return m_impl->face != nullptr;
}

bool FaceFile::hasGlyph(char32_t code) const
{
    return m_impl->face && FT_Get_Char_Index(m_impl->face, FT_ULong(code)) != 0;
}

cairo_font_face_t* FaceFile::cairoFace() const
{
    if (!m_impl->cairoFace && m_impl->face)
    {
        // Cairo does not close an FT_Face it was given, so the user data below ties `FT_Done_Face`
        // to the cairo face's destruction.
        m_impl->cairoFace = cairo_ft_font_face_create_for_ft_face(m_impl->face, FT_LOAD_NO_HINTING);
        if (cairo_font_face_set_user_data(m_impl->cairoFace, &kFaceKey, m_impl->face, &doneFace) !=
            CAIRO_STATUS_SUCCESS)
        {
            // If the user data cannot be attached, the cairo face is dropped and `cairoFace` stays
            // null. The FreeType face then remains this object's own, and the destructor closes
            // it.
            cairo_font_face_destroy(m_impl->cairoFace);
            m_impl->cairoFace = nullptr;
        }
    }
    return m_impl->cairoFace;
}

} // namespace content
