#pragma once

#include "engine/scene/Scene.h"

namespace engine
{

/// A scene that plays between two others. The Director leaves the exit of
/// the outgoing scene and the entry of the incoming one to it.
class TransitionScene : public Scene
{
protected:
    TransitionScene() = default;
};

} // namespace engine
