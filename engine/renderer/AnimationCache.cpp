#include "engine/renderer/AnimationCache.h"

#include "engine/renderer/Animation.h"

#include <new>
#include <utility>

namespace engine
{

AnimationCache* AnimationCache::s_instance = nullptr;

AnimationCache* AnimationCache::getInstance()
{
    if (!s_instance)
        s_instance = new (std::nothrow) AnimationCache();
    return s_instance;
}

void AnimationCache::destroyInstance()
{
    if (s_instance)
    {
        // Drops the instance's own reference, after the pointer is cleared.
        RefPtr<AnimationCache>::adopt(std::exchange(s_instance, nullptr));
    }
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
    m_animations[name].reset(animation);
}

void AnimationCache::removeAnimation(const std::string& name)
{
    auto found = m_animations.find(name);
    if (found == m_animations.end())
        return;
    m_animations.erase(found);
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second.get();
}

} // namespace engine
