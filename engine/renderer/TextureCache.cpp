#include "engine/renderer/TextureCache.h"

namespace engine
{

void TextureCache::waitForQuit()
{
}

} // namespace engine
