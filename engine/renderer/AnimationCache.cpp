#include "engine/renderer/AnimationCache.h"

#include "engine/renderer/Animation.h"

#include <new>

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
        AnimationCache* instance = s_instance;
        s_instance = nullptr;
        instance->release();
    }
}

AnimationCache::AnimationCache()
{
    m_animations.max_load_factor(1.0f);
}

AnimationCache::~AnimationCache()
{
    for (auto& entry : m_animations)
        entry.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (!animation)
        return;
    animation->retain();
    auto found = m_animations.find(name);
    if (found != m_animations.end())
    {
        found->second->release();
        found->second = animation;
    }
    else
    {
        m_animations.emplace(name, animation);
    }
}

void AnimationCache::removeAnimation(const std::string& name)
{
    auto found = m_animations.find(name);
    if (found == m_animations.end())
        return;
    found->second->release();
    m_animations.erase(found);
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second;
}

} // namespace engine
