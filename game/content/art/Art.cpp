#include "game/content/art/Art.h"

#include "game/content/art/Backgrounds.h"

#include <utility>

namespace content
{

namespace
{

void append(std::vector<Picture>& to, std::vector<Picture> from)
{
    for (Picture& p : from)
    {
        to.push_back(std::move(p));
    }
}

} // namespace

std::vector<Picture> imageFiles()
{
    std::vector<Picture> files;
    append(files, art::backgroundFiles());
    return files;
}

std::vector<Sheet> sheets()
{
    Sheet ui{"UI.plist", "UI.png", art::backgroundTiles(), {}};
    return {ui};
}

std::vector<std::string> pixelSizedImages()
{
    return {"scrollbar_vertical.png"};
}

} // namespace content
