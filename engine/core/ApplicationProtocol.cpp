/*
 * Gives the application interface its destructor, which ties two engine-wide singletons to the
 * application object's lifetime.
 */
#include "engine/core/ApplicationProtocol.h"

#include "engine/core/PoolManager.h"
#include "engine/core/ScriptEngineManager.h"

namespace engine
{

ApplicationProtocol::~ApplicationProtocol()
{
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

} // namespace engine
