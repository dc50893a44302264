#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"

namespace engine
{

class SpriteFrame;

/// One step of an animation: a sprite frame shown for a number of delay
/// units. The sprite frame is retained.
class AnimationFrame : public Ref
{
public:
    /// Autoreleased; null when `spriteFrame` is null.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo = ValueMap());

    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return m_spriteFrame.get(); }
    void setSpriteFrame(SpriteFrame* spriteFrame);
    float getDelayUnits() const { return m_delayUnits; }
    void setDelayUnits(float delayUnits) { m_delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return m_userInfo; }

private:
    AnimationFrame() = default;

    RefPtr<SpriteFrame> m_spriteFrame;
    float m_delayUnits = 0.0f;
    ValueMap m_userInfo;
};

} // namespace engine
