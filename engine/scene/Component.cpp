/*
 * Forwards a component's lifecycle and update hooks to the script engine as component events, but
 * only when the script type captured at construction equals kScriptTypeWithComponentEvents;
 * otherwise every hook does nothing.
 */
#include "engine/scene/Component.h"

#include "engine/core/Create.h"
#include "engine/core/ScriptEngineManager.h"

#include <new>

namespace engine
{

namespace
{

constexpr int kScriptTypeWithComponentEvents = 2;

} // namespace

Component* Component::create()
{
    auto* component = new (std::nothrow) Component();
    return finishCreate(component, component && component->init());
}

Component::Component()
{
    // Read once here; with no manager it stays 0 and no event is ever sent.
    if (ScriptEngineManager* manager = ScriptEngineManager::getInstance())
        m_scriptType = manager->getScriptType();
}

bool Component::init()
{
    return true;
}

void Component::sendScriptEvent(int action)
{
    if (m_scriptType != kScriptTypeWithComponentEvents)
        return;
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    ScriptEngineProtocol* engine = manager ? manager->getScriptEngine() : nullptr;
    if (!engine)
        return;
    // Both point at locals, so the event is valid only for the duration of sendEvent.
    BasicScriptData data{this, &action};
    ScriptEvent event{ScriptEventType::Component, &data};
    engine->sendEvent(&event);
}

void Component::onEnter()
{
    sendScriptEvent(static_cast<int>(ComponentScriptAction::Enter));
}

void Component::onExit()
{
    sendScriptEvent(static_cast<int>(ComponentScriptAction::Exit));
}

void Component::onAdd()
{
    sendScriptEvent(static_cast<int>(ComponentScriptAction::Add));
}

void Component::onRemove()
{
    sendScriptEvent(static_cast<int>(ComponentScriptAction::Remove));
}

void Component::update(float)
{
    sendScriptEvent(static_cast<int>(ComponentScriptAction::Update));
}

bool Component::serialize(void*)
{
    // Nothing is written; success is reported.
    return true;
}

} // namespace engine
