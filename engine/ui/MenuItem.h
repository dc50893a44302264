#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine
{

/// A tappable entry of a Menu. The menu selects it while a finger is on it and
/// activates it when the finger lifts there; activation calls the callback
/// with the item. Main thread only.
class MenuItem : public Node
{
public:
    using Callback = std::function<void(Ref*)>;

    ~MenuItem() override;

    std::string getDescription() const override;

    /// Calls the callback with this item when enabled and a callback is set.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return m_selected; }

    /// Replaces the callback; an empty one makes activation do nothing.
    void setCallback(const Callback& callback) { m_callback = callback; }

protected:
    MenuItem() = default;
    /// Anchor (0.5, 0.5), the callback, enabled, not selected.
    bool initWithCallback(const Callback& callback);

    bool m_selected = false;
    bool m_enabled = false;
    Callback m_callback;
};

} // namespace engine
