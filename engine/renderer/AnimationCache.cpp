/*
 * Keeps one lazily created, shared map from names to retained animations. getInstance makes the
 * map on demand and destroyInstance drops it, so the next getInstance builds an empty one.
 */
#include "engine/renderer/AnimationCache.h"

#include "engine/renderer/Animation.h"

#include <new>

namespace engine
{

StaticRefPtr<AnimationCache> AnimationCache::s_instance;

AnimationCache* AnimationCache::getInstance()
{
    // With nothrow allocation, a failed allocation leaves the slot empty. Null is then returned,
    // and the next call tries again.
    if (!s_instance)
        s_instance.adopt(new (std::nothrow) AnimationCache());
    return s_instance.get();
}

void AnimationCache::destroyInstance()
{
    // The slot is cleared before the instance goes.
    s_instance.reset();
}

AnimationCache::AnimationCache()
{
    m_animations.max_load_factor(1.0f);
}

AnimationCache::~AnimationCache() = default;

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (!animation)
        return;
    // operator[] inserts an empty holder for a new name, and reset then stores the animation
    // there. A second add under the same name replaces the first.
    m_animations[name].reset(animation);
}

void AnimationCache::removeAnimation(const std::string& name)
{
    auto found = m_animations.find(name);
    if (found == m_animations.end())
        return;
    // Erasing the entry drops the cache's hold on that animation; an unknown name is ignored.
    m_animations.erase(found);
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second.get();
}

} // namespace engine
