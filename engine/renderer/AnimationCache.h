#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StaticRefPtr.h"

#include <string>
#include <unordered_map>

namespace engine
{

class Animation;

/// The process-wide registry of animations by name. The Director destroys it
/// when it resets. Engine thread only.
class AnimationCache : public Ref
{
public:
    /// The shared cache, created on first use; null when allocation fails.
    static AnimationCache* getInstance();
    /// Drops the shared cache and its animations; the next getInstance makes
    /// a fresh one.
    static void destroyInstance();

    ~AnimationCache() override;

    /// Stores and retains `animation` under `name`, replacing an earlier one.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    /// The animation stored under exactly `name`, or null. No reference is added.
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache();

    std::unordered_map<std::string, RefPtr<Animation>> m_animations;

    static StaticRefPtr<AnimationCache> s_instance;
};

} // namespace engine
