#pragma once

#include "engine/core/RefPtr.h"

#include <map>
#include <memory>
#include <string>

namespace engine
{

class Component;
class Node;

/// The per-node registry of components, created by the node's first
/// addComponent. It retains each component it holds, keeps names unique and
/// forwards the owner's enter, exit and update to every component (in an
/// order no caller may rely on). Each component hears enter and exit
/// alternately: the enter goes to those that have not heard it, while the
/// owner's enter stands (a component may take the owner out again), the exit
/// to those that heard the enter, while the owner's exit stands; one that
/// joins while its owner is entered hears the owner's next exit first.
class ComponentContainer
{
public:
    /// `owner` is not retained.
    explicit ComponentContainer(Node* owner);
    /// Releases the components still held, without onRemove; their owner is cleared.
    virtual ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    /// The component filed under `name`, or null.
    virtual Component* get(const std::string& name) const;
    /// Files `component` under its name and calls its onAdd. False, with
    /// nothing changed, when the name is taken or `component` is null.
    virtual bool add(Component* component);
    /// Whether a component was removed (onRemove, owner cleared, released).
    virtual bool remove(const std::string& name);
    virtual bool remove(Component* component);
    /// Removes every component and unschedules the owner's per-frame update.
    virtual void removeAll();
    /// Every component's update.
    virtual void visit(float delta);
    virtual void onEnter();
    virtual void onExit();

    bool isEmpty() const;

private:
    using Map = std::map<std::string, RefPtr<Component>>;
    void removeEntry(Map::iterator entry);
    /// The owner's enter (`enter`) or exit, to each component that is to hear it.
    void tellComponents(bool enter);

    std::unique_ptr<Map> m_components;
    Node* m_owner = nullptr;
};

} // namespace engine
