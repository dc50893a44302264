/*
 * Builds a fade transition. On enter, a colour layer of alpha 0 is added over both scenes and runs
 * a fade in, the scene swap, a fade out and finish, in that order. On exit, the layer's actions
 * stop and the layer is removed.
 */
#include "engine/scene/TransitionFade.h"

#include "engine/core/Create.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/FadeIn.h"
#include "engine/scene/actions/FadeOut.h"
#include "engine/scene/actions/Sequence.h"

#include <new>

namespace engine
{

TransitionFade* TransitionFade::create(float duration, Scene* incoming, const Color3B& color)
{
    auto* transition = new (std::nothrow) TransitionFade();
    return finishCreate(transition, transition && transition->initWithDuration(duration, incoming, color));
}

TransitionFade* TransitionFade::create(float duration, Scene* incoming)
{
    return create(duration, incoming, Color3B::BLACK);
}

bool TransitionFade::initWithDuration(float duration, Scene* incoming, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(duration, incoming))
        return false;
    m_color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();

    // Alpha 0: invisible at first, covering the whole window.
    LayerColor* layer = LayerColor::create(m_color);
    // The incoming scene stays hidden until hideOutShowIn runs under the fully opaque layer.
    m_inScene->setVisible(false);
    addChild(layer, 2, kFadeTag);
    Node* fade = getChildByTag(kFadeTag);

    // With a duration of 2, this gives a 1-second fade in, the swap, a 1-second fade out, and then
    // finish schedules the hand-over.
    auto* sequence = Sequence::create(FadeIn::create(m_duration / 2), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(m_duration / 2), CallFunc::create([this] { finish(); }), nullptr);
    fade->runAction(sequence);
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    // Left before the fade ended (a reset), its sequence would keep the layer alive.
    if (Node* fade = getChildByTag(kFadeTag))
        fade->stopAllActions();
    removeChildByTag(kFadeTag, false);
}

} // namespace engine
