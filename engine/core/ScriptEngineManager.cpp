/*
 * Keeps a singleton that is created on first use and holds an optional script engine, and forwards
 * object destruction and node events to that engine. Every hook checks first that an engine is
 * registered. Node events are wrapped as a Node-type ScriptEvent whose data points at the node and
 * at the action number.
 */
#include "engine/core/ScriptEngineManager.h"

#include "engine/core/Ref.h"

#include <new>

namespace engine
{

namespace
{
ScriptEngineManager* s_manager = nullptr;
} // namespace

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    if (!s_manager)
        s_manager = new (std::nothrow) ScriptEngineManager();
    return s_manager;
}

void ScriptEngineManager::destroyInstance()
{
    delete s_manager;
    s_manager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    delete m_engine;
}

void ScriptEngineManager::onRefDestroyed(Ref* object)
{
    if (!s_manager || !s_manager->m_engine)
        return;
    ScriptEngineProtocol* engine = s_manager->m_engine;
    if (object->getScriptId() != 0 || engine->getScriptType() == 2)
        engine->removeScriptObjectByObject(object);
}

int ScriptEngineManager::getScriptType() const
{
    return m_engine ? m_engine->getScriptType() : 0;
}

bool ScriptEngineManager::sendNodeEventOrClearCalledFromScript(Node* node, int action)
{
    if (!m_engine)
        return false;
    if (m_engine->isCalledFromScript())
    {
        // The flag is consumed: one call from script suppresses one event, and the next call sends
        // normally.
        m_engine->setCalledFromScript(false);
        return false;
    }
    return sendEventTo(node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventIfNotCalledFromScript(Node* node, int action)
{
    if (!m_engine || m_engine->isCalledFromScript())
        return false;
    return sendEventTo(node, action) != 0;
}

void ScriptEngineManager::sendNodeEvent(Node* node, int action)
{
    if (m_engine)
        sendEventTo(node, action);
}

int ScriptEngineManager::sendEventTo(Node* node, int action)
{
    // value points at the local `action`, so the engine can read it only during sendEvent.
    BasicScriptData data{node, &action};
    ScriptEvent event{ScriptEventType::Node, &data};
    return m_engine->sendEvent(&event);
}

} // namespace engine
