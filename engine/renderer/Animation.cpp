/*
 * Builds Animation objects and appends frames to them, keeping m_totalDelayUnits equal to the sum
 * of the delay units of the frames added. create allocates without throwing and hands the result
 * to finishCreate. createWithSpriteFrames sets the delay per unit and the loop count, then wraps
 * each sprite frame in an AnimationFrame of one delay unit.
 */
#include "engine/renderer/Animation.h"

#include "engine/core/Create.h"
#include "engine/renderer/SpriteFrame.h"

#include <new>

namespace engine
{

Animation* Animation::create()
{
    auto* animation = new (std::nothrow) Animation();
    return finishCreate(animation, true);
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    Animation* animation = create();
    // A failed allocation returns null before any field is set.
    if (!animation)
        return nullptr;
    animation->m_delayPerUnit = delayPerUnit;
    animation->m_loops = loops;
    for (SpriteFrame* frame : frames)
        animation->addSpriteFrame(frame);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    // Each sprite frame counts 1 unit, so three frames add 3 to the total.
    addFrame(AnimationFrame::create(frame, 1.0f));
}

void Animation::addFrame(AnimationFrame* frame)
{
    // A null frame, such as a failed AnimationFrame creation, is skipped and leaves the list and
    // the total unchanged.
    if (!frame)
        return;
    m_frames.pushBack(frame);
    m_totalDelayUnits += frame->getDelayUnits();
}

} // namespace engine
