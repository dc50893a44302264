#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>

namespace engine
{

class Node;

/// Base of everything that changes a node over time.
///
/// The ActionManager calls `startWithTarget` when the action is added, then
/// `step` once a frame until `isDone` reports true, then `stop`. Composite
/// actions drive their inner actions through `startWithTarget`, `update` and
/// `stop` directly. Neither target pointer is retained: the manager keeps the
/// target alive while the action runs.
class Action : public Ref, public Clonable
{
public:
    static const int INVALID_TAG = -1;

    ~Action() override = default;

    /// "<Action | Tag = N" (no closing bracket).
    virtual std::string getDescription() const;
    /// A new action with the same parameters, not started, autoreleased.
    Action* clone() const override;
    /// A new action running the other way, autoreleased; null when there is none.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    /// Clears the target; the start target stays.
    virtual void stop();
    /// Seconds since the last frame; called once a frame by the manager.
    virtual void step(float dt);
    /// Applies progress `t`, 0 at the start and 1 at the end.
    virtual void update(float t);

    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    /// The node given to the last `startWithTarget`, kept after `stop`.
    Node* getOriginalTarget() const { return m_originalTarget; }
    void setOriginalTarget(Node* target) { m_originalTarget = target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

protected:
    Action() = default;

    Node* m_originalTarget = nullptr;
    Node* m_target = nullptr;
    int m_tag = INVALID_TAG;
    uint32_t m_flags = 0;
};

} // namespace engine
