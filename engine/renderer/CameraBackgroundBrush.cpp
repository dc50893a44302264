/*
 * Provides the base brush, which draws nothing, and a factory that returns a depth brush.
 */
#include "engine/renderer/CameraBackgroundBrush.h"

#include "engine/renderer/CameraBackgroundDepthBrush.h"
#include "engine/renderer/GLProgramState.h"

namespace engine
{

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth)
{
    return CameraBackgroundDepthBrush::create(depth);
}

void CameraBackgroundBrush::drawBackground(Camera*) {}

} // namespace engine
