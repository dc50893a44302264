#pragma once

#include "engine/scene/actions/ActionInterval.h"

#include <cstdint>

namespace engine
{

/// Fades the node's opacity to a value (0 to 255).
class FadeTo : public ActionInterval
{
public:
    static FadeTo* create(float duration, uint8_t opacity);

    /// The opacity the node had at start.
    uint8_t getFromOpacity() const { return m_fromOpacity; }

    FadeTo* clone() const override;
    /// None: null.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    bool initWithDuration(float duration, uint8_t opacity);

    uint8_t m_toOpacity = 0;
    uint8_t m_fromOpacity = 0;
};

} // namespace engine
