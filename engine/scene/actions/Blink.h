#pragma once

#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Blinks the node: each blink is hidden for its first half and shown for its
/// second. Stopping restores the visibility the node had at start.
class Blink : public ActionInterval
{
public:
    /// A negative count is taken as 0 (with a log line).
    static Blink* create(float duration, int blinks);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int m_times = 0;
    bool m_originalState = true;
};

} // namespace engine
