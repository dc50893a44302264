#include "game/content/art/Art.h"

namespace content
{

// Filled in by the art catalogue.
std::vector<Picture> imageFiles()
{
    return {};
}

std::vector<Sheet> sheets()
{
    return {};
}

} // namespace content
