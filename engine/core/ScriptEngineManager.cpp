#include "engine/core/ScriptEngineManager.h"

#include "engine/core/Ref.h"

namespace engine
{

void ScriptEngineManager::onRefDestroyed(Ref*)
{
    // Nothing assigns script ids and no engine is registered: nothing to drop.
}

void ScriptEngineManager::destroyInstance()
{
}

} // namespace engine
