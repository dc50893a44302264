/*
 * Creates animation frames that hold a retained sprite frame, a delay in units and user data.
 */
#include "engine/renderer/AnimationFrame.h"

#include "engine/core/Create.h"
#include "engine/renderer/SpriteFrame.h"

#include <new>

namespace engine
{

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    // A null sprite frame yields no frame at all rather than an empty one.
    if (!spriteFrame)
        return nullptr;
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame)
        return nullptr;
    frame->setSpriteFrame(spriteFrame);
    frame->m_delayUnits = delayUnits;
    frame->m_userInfo = userInfo;
    return finishCreate(frame, true);
}

AnimationFrame::~AnimationFrame() = default;

void AnimationFrame::setSpriteFrame(SpriteFrame* spriteFrame)
{
    // Setting the frame already held returns without touching the holder.
    if (spriteFrame == m_spriteFrame.get())
        return;
    m_spriteFrame.reset(spriteFrame);
}

} // namespace engine
