#pragma once

#include "engine/scene/Director.h"

namespace engine
{

/// The Director driven by the platform's frame driver: while invalid
/// (animation stopped) main-loop steps draw nothing.
class DisplayLinkDirector : public Director
{
public:
    DisplayLinkDirector() = default;

    void mainLoop() override;
    void setAnimationInterval(float interval) override;
    void startAnimation() override;
    void stopAnimation() override;

    bool isInvalid() const { return m_invalid; }

private:
    bool m_invalid = false;
};

} // namespace engine
