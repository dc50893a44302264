#include "engine/text/FontFreeType.h"

#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine
{

namespace
{
FT_Library s_library = nullptr;
bool s_freeTypeOpen = false;
} // namespace

bool FontFreeType::initFreeType()
{
    if (s_freeTypeOpen)
        return true;
    const FT_Error error = FT_Init_FreeType(&s_library);
    if (error)
    {
        logError("FontFreeType: FreeType failed to start (error %d)", error);
        s_library = nullptr;
        return false;
    }
    s_freeTypeOpen = true;
    return true;
}

void FontFreeType::shutdownFreeType()
{
    if (!s_freeTypeOpen)
        return;
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    s_freeTypeOpen = false;
}

bool FontFreeType::isFreeTypeOpen()
{
    return s_freeTypeOpen;
}

} // namespace engine
