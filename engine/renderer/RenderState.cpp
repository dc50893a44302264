#include "engine/renderer/RenderState.h"

namespace engine
{

void RenderState::StateBlock::initialize()
{
}

void RenderState::StateBlock::terminate()
{
}

} // namespace engine
