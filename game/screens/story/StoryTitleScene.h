#pragma once

#include "engine/core/LiveInstance.h"
#include "engine/scene/Layer.h"

namespace engine
{
class LayerColor;
class Scene;
} // namespace engine

/// The chapter title card before a chapter's opening: the card of the saved chapter is revealed from white
/// while the music fades out, held, covered with white again, and the opening starts. Takes no input.
/// Main thread only.
class StoryTitleScene : public engine::Layer, public engine::LiveInstance<StoryTitleScene, engine::LiveFrom::MakeLive>
{
public:
    /// A new scene holding a new card, which becomes the live instance.
    static engine::Scene* createScene();
    /// Autoreleased; null when it cannot initialise.
    static StoryTitleScene* create();

    ~StoryTitleScene() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    /// Covers the card with white, then the opening of the chapter follows.
    void onTitle(float dt);

private:
    StoryTitleScene() = default;

    engine::LayerColor* m_whiteLayer = nullptr;
};
