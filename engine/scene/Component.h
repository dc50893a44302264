#pragma once

#include "engine/core/Ref.h"

#include <string>

namespace engine
{

class Node;

/// A named piece of behaviour attached to a node without subclassing it.
///
/// The node's ComponentContainer files the component under its name, retains
/// it and sets its owner (not retained) while it is attached. The component
/// then hears its owner's enter and exit and, while the owner has its
/// per-frame update scheduled, its updates. All hooks do nothing here.
class Component : public Ref
{
public:
    static Component* create();

    ~Component() override = default;

    /// Derived components call this from their own init and set their name there.
    virtual bool init();
    virtual void onEnter();
    virtual void onExit();
    /// Called once the container has filed the component and set its owner.
    virtual void onAdd();
    /// Called before the container clears the owner and releases the component.
    virtual void onRemove();
    virtual void update(float delta);
    /// Returns true and does nothing.
    virtual bool serialize(void* data);
    /// Stored and reported only.
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }

    /// The node whose container holds this component; null while detached.
    Node* getOwner() const { return m_owner; }
    void setOwner(Node* owner) { m_owner = owner; }
    const std::string& getName() const { return m_name; }
    /// Renaming an attached component does not re-file it in its container.
    void setName(const std::string& name) { m_name = name; }

protected:
    Component();

private:
    // The container tells it its owner's enter and exit alternately.
    friend class ComponentContainer;

    // Forwards a component event to a registered script engine of type 2.
    void sendScriptEvent(int action);

    Node* m_owner = nullptr;
    std::string m_name;
    bool m_enabled = true;
    int m_scriptType = 0;
    bool m_heardEnter = false; // its owner's enter, since it heard the owner's exit or joined the container
    bool m_owesExit = false;   // joined while its owner was entered, and has heard nothing since
};

} // namespace engine
