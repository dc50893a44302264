#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/renderer/AnimationFrame.h"

namespace engine
{

class SpriteFrame;

/// An ordered list of animation frames; frame n is element n. Each frame
/// lasts its delay units times the delay per unit (seconds).
class Animation : public Ref
{
public:
    static Animation* create();
    /// One frame per sprite frame, one delay unit each; null frames are skipped.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f,
                                             unsigned int loops = 1);

    /// Appends `frame` for one delay unit.
    void addSpriteFrame(SpriteFrame* frame);
    void addFrame(AnimationFrame* frame);

    const Vector<AnimationFrame*>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { m_delayPerUnit = delayPerUnit; }
    float getTotalDelayUnits() const { return m_totalDelayUnits; }
    /// Seconds.
    float getDuration() const { return m_totalDelayUnits * m_delayPerUnit; }
    unsigned int getLoops() const { return m_loops; }
    void setLoops(unsigned int loops) { m_loops = loops; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }

private:
    Animation() = default;

    Vector<AnimationFrame*> m_frames;
    float m_totalDelayUnits = 0.0f;
    float m_delayPerUnit = 0.0f;
    unsigned int m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

} // namespace engine
