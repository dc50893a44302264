/*
 * When the registered Director is destroyed, its registration is cleared.
 */
#include "engine/renderer/DirectorProtocol.h"

namespace engine
{

DirectorProtocol::~DirectorProtocol()
{
    if (s_registered == this)
        s_registered = nullptr;
}

} // namespace engine
