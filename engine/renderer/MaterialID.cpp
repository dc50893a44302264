#include "engine/renderer/MaterialID.h"

#include <xxhash.h>

namespace engine
{
namespace detail
{

uint32_t materialID(uint32_t programName, uint32_t textureName, const BlendFunc& blend)
{
    // Hashed as bytes, so the byte order is fixed explicitly rather than taken from the host.
    const uint32_t words[4] = {programName, textureName, blend.src, blend.dst};
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i)
    {
        bytes[4 * i + 0] = static_cast<unsigned char>(words[i]);
        bytes[4 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
        bytes[4 * i + 2] = static_cast<unsigned char>(words[i] >> 16);
        bytes[4 * i + 3] = static_cast<unsigned char>(words[i] >> 24);
    }
    return XXH32(bytes, sizeof(bytes), 0);
}

} // namespace detail
} // namespace engine
