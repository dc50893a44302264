#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine
{

class Renderer;

/// The Director's three matrix stacks.
enum class MatrixStackType
{
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

/// What the renderer asks of the Director, which lives in engine/scene.
///
/// The Director registers itself here when it is built, so that GL programs
/// and the state cache reach its matrix stacks, frame count and event
/// dispatcher, and render commands reach the renderer and the camera being
/// visited, without the renderer depending on the scene library. Without a
/// registered Director the renderer works with identity matrices, time 0, no
/// event listeners, no group commands and no camera.
class DirectorProtocol
{
public:
    virtual ~DirectorProtocol();

    /// Top of the given stack.
    virtual const Mat4& getMatrix(MatrixStackType type) = 0;
    /// Leaves one identity matrix on each stack.
    virtual void resetMatrixStack() = 0;
    virtual uint32_t getTotalFrames() const = 0;
    /// Seconds between frames.
    virtual float getAnimationInterval() const = 0;
    /// Pixels per point; textures report their size in points with it.
    virtual float getContentScaleFactor() const { return 1.0f; }

    /// Calls `callback` whenever the custom event `eventName` is dispatched,
    /// at the given fixed priority. Returns an id for
    /// `removeCustomEventListener`, 0 when the listener could not be added.
    virtual uint32_t addCustomEventListener(const std::string& eventName, int fixedPriority,
                                            std::function<void()> callback) = 0;
    /// Removes a listener added above; 0 and unknown ids are ignored.
    virtual void removeCustomEventListener(uint32_t listenerId) = 0;

    /// The renderer the Director owns, or null.
    virtual Renderer* getRenderer() const = 0;
    /// Distance in front of the camera being visited of `transform`'s origin.
    /// False, with `depth` untouched, when no camera is being visited.
    virtual bool getVisitingCameraDepth(const Mat4& transform, float* depth) const = 0;
    /// Whether the camera being visited is the running scene's default
    /// camera, the only one for which nodes are culled.
    virtual bool isDefaultCameraVisiting() const = 0;
    /// The visible part of the design resolution, in points.
    virtual Rect getVisibleRect() const = 0;
    /// `worldPoint` through the visiting camera, in window points with the
    /// origin at the bottom left.
    virtual Vec2 projectToWindow(const Vec3& worldPoint) const = 0;

    /// The registered Director, or null.
    static DirectorProtocol* getRegisteredInstance() { return s_registered; }

protected:
    DirectorProtocol() = default;
    /// Makes `director` the one the renderer talks to (null forgets it).
    static void registerInstance(DirectorProtocol* director) { s_registered = director; }

private:
    static inline DirectorProtocol* s_registered = nullptr;
};

} // namespace engine
