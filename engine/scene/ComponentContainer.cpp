#include "engine/scene/ComponentContainer.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <utility>
#include <vector>

namespace engine
{

namespace
{

// Components may add or remove components (or all of them) from inside their
// hooks, so a pass walks a retained copy of the list, not the map itself.
template <class Call> void forEachComponent(const std::map<std::string, RefPtr<Component>>& components, Call call)
{
    std::vector<RefPtr<Component>> snapshot;
    snapshot.reserve(components.size());
    for (const auto& entry : components)
        snapshot.emplace_back(entry.second);
    for (const RefPtr<Component>& component : snapshot)
        call(component.get());
}

} // namespace

ComponentContainer::ComponentContainer(Node* owner) : m_owner(owner) {}

ComponentContainer::~ComponentContainer()
{
    if (!m_components)
        return;
    for (auto& entry : *m_components)
    {
        // The owner is going away; a component kept elsewhere must not point at it.
        entry.second->setOwner(nullptr);
        entry.second = nullptr;
    }
}

Component* ComponentContainer::get(const std::string& name) const
{
    if (!m_components)
        return nullptr;
    const auto found = m_components->find(name);
    return found == m_components->end() ? nullptr : found->second.get();
}

bool ComponentContainer::add(Component* component)
{
    if (!component)
        return false;
    if (!m_components)
        m_components = std::make_unique<Map>();
    if (m_components->count(component->getName()) != 0)
        return false;
    component->setOwner(m_owner);
    component->m_heardEnter = false;
    // It hears its owner's next exit even though it missed the enter.
    component->m_owesExit = m_owner && m_owner->isEntered();
    m_components->emplace(component->getName(), RefPtr<Component>(component));
    component->onAdd();
    return true;
}

void ComponentContainer::removeEntry(Map::iterator entry)
{
    const RefPtr<Component> component = std::move(entry->second);
    m_components->erase(entry);
    component->onRemove();
    component->setOwner(nullptr);
    component->m_heardEnter = false;
}

bool ComponentContainer::remove(const std::string& name)
{
    if (!m_components)
        return false;
    const auto found = m_components->find(name);
    if (found == m_components->end())
        return false;
    removeEntry(found);
    return true;
}

bool ComponentContainer::remove(Component* component)
{
    if (!m_components)
        return false;
    for (auto entry = m_components->begin(); entry != m_components->end(); ++entry)
    {
        if (entry->second.get() == component)
        {
            removeEntry(entry);
            return true;
        }
    }
    return false;
}

void ComponentContainer::removeAll()
{
    if (!m_components)
        return;
    // Taken out first: a hook that adds a component starts a fresh map.
    const std::unique_ptr<Map> components = std::move(m_components);
    for (auto& entry : *components)
    {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->m_heardEnter = false;
    }
    for (auto& entry : *components)
        entry.second = nullptr;
    if (m_owner)
        m_owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta)
{
    if (!m_components)
        return;
    const RefPtr<Node> owner(m_owner);
    forEachComponent(*m_components, [delta](Component* component) { component->update(delta); });
}

void ComponentContainer::onEnter()
{
    tellComponents(true);
}

void ComponentContainer::onExit()
{
    tellComponents(false);
}

void ComponentContainer::tellComponents(bool enter)
{
    if (!m_components)
        return;
    const RefPtr<Node> owner(m_owner);
    forEachComponent(*m_components,
                     [this, enter](Component* component)
                     {
                         // Only while the owner's enter (exit) stands, and to a component still its own that
                         // has not heard it.
                         if (!m_owner || m_owner->isEntered() != enter || component->getOwner() != m_owner)
                             return;
                         const bool due =
                             enter ? !component->m_heardEnter : component->m_heardEnter || component->m_owesExit;
                         if (!due)
                             return;
                         component->m_heardEnter = enter;
                         component->m_owesExit = false;
                         if (enter)
                             component->onEnter();
                         else
                             component->onExit();
                     });
}

bool ComponentContainer::isEmpty() const
{
    return !m_components || m_components->empty();
}

} // namespace engine
