#pragma once

#include "engine/scene/actions/ActionInterval.h"

#include <string>

namespace engine
{

class ActionTweenDelegate;

/// Feeds a named float running from one value to another to its target,
/// which must be an ActionTweenDelegate; another target is left alone (with
/// a log line at start).
class ActionTween : public ActionInterval
{
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    /// The same tween from `to` back to `from`.
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::string m_key;
    float m_from = 0.0f;
    float m_to = 0.0f;
    float m_delta = 0.0f;
    ActionTweenDelegate* m_delegate = nullptr; // the target, when it takes tween values
};

} // namespace engine
