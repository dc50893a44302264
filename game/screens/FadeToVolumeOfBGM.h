#pragma once

#include "engine/scene/actions/ActionInterval.h"

/// Fades the background music's volume to a target over the action's
/// duration, and pauses the music at the end when asked. Runs on any node;
/// the node is not touched. Starts from the volume the music has when the
/// action starts, so a fade started during another goes on from there.
class FadeToVolumeOfBGM : public engine::ActionInterval
{
public:
    /// Autoreleased; `duration` in seconds, `volume` 0..1.
    static FadeToVolumeOfBGM* create(float duration, float volume, bool pauseAtEnd);

    /// Neither cloned nor reversed: null.
    FadeToVolumeOfBGM* clone() const override;
    FadeToVolumeOfBGM* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    bool initWithDuration(float duration, float volume, bool pauseAtEnd);

    float m_targetVolume = 0.0f;
    float m_startVolume = 0.0f;
    bool m_pauseAtEnd = false;
};
