#pragma once

#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/scene/TransitionScene.h"

namespace engine
{

/// The screen fades to a colour over the first half of the duration, the
/// scenes swap while it is covered, and the colour fades away over the second
/// half. The colour layer is the transition's child (z 2, tag `kFadeTag`)
/// while the fade runs.
class TransitionFade : public TransitionScene
{
public:
    static constexpr int kFadeTag = static_cast<int>(0xFADEFADEu);

    /// Null, with a log line, when the incoming scene is missing or is the
    /// running scene. The two-argument form fades through black.
    static TransitionFade* create(float duration, Scene* incoming, const Color3B& color);
    static TransitionFade* create(float duration, Scene* incoming);

    bool initWithDuration(float duration, Scene* incoming, const Color3B& color);

    void onEnter() override;
    void onExit() override;

    const Color4B& getFadeColor() const { return m_color; }

protected:
    TransitionFade() = default;

    Color4B m_color{0, 0, 0, 0};
};

} // namespace engine
