#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <cstdint>

namespace engine
{

class Camera;
class CameraBackgroundDepthBrush;
class GLProgramState;

/// Clears a camera's background before the camera's pass. The base brush
/// clears nothing.
class CameraBackgroundBrush : public Ref
{
public:
    enum class BrushType : int32_t
    {
        NONE = 0,
        DEPTH = 1,
    };

    /// A depth brush resetting the depth buffer to `depth`; autoreleased, null on failure.
    static CameraBackgroundDepthBrush* createDepthBrush(float depth);

    CameraBackgroundBrush() = default;
    ~CameraBackgroundBrush() override = default;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    /// Draws directly with GL, outside the renderer's queues and statistics.
    virtual void drawBackground(Camera* camera);
    virtual bool init() { return true; }

    GLProgramState* getGLProgramState() const { return m_glProgramState.get(); }

protected:
    RefPtr<GLProgramState> m_glProgramState;
};

} // namespace engine
