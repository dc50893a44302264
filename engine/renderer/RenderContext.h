#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"

#include <cstdint>

namespace engine
{

class Renderer;
class TextureCache;

/// What the renderer library needs from whoever drives it: the frame being
/// drawn (matrices, time, camera, visible rect) and the long-lived services
/// (the renderer, the texture cache, the content scale). The driver (the
/// Director's frame, or a test) fills one in and hands it down; nothing here
/// reaches back up into the scene library.
///
/// A default-built context means identity matrices, time 0, no camera, no
/// renderer and scale 1: what the renderer uses with no driver at all.
struct RenderContext
{
    /// The renderer commands report their draws to; group commands take their
    /// queue ids from its manager. May be null.
    Renderer* renderer = nullptr;
    /// Where sprite frames load textures by file name. May be null.
    TextureCache* textureCache = nullptr;
    /// Pixels per point; textures report their size in points with it.
    float contentScaleFactor = 1.0f;

    /// Projection of the pass: the visiting camera's view-projection.
    Mat4 projection;
    /// Model-view for the built-in uniforms when a caller gives none.
    Mat4 modelView;
    /// Frames drawn before this one, and seconds per frame: the time uniforms.
    uint32_t frame = 0;
    float animationInterval = 0.0f;

    /// The visible part of the design resolution, in points.
    Rect visibleRect;
    /// The window in points: the target of projectToWindow.
    Size windowSize;
    /// Whether a camera is visiting, and whether it is the running scene's
    /// default camera (the only one for which nodes are culled).
    bool hasCamera = false;
    bool isDefaultCamera = false;
    /// The visiting camera's view matrix (world to eye).
    Mat4 cameraView;

    /// Seconds of animation so far.
    float getTime() const { return static_cast<float>(frame) * animationInterval; }
    /// Distance in front of the visiting camera of `transform`'s origin.
    /// False, with `depth` untouched, without a camera.
    bool getDepthInView(const Mat4& transform, float* depth) const;
    /// `worldPoint` through the projection, in window points, origin bottom
    /// left; far off screen for a point in the eye's plane.
    Vec2 projectToWindow(const Vec3& worldPoint) const;

    /// The context of the innermost live Scope on this thread, else the
    /// default one.
    static const RenderContext& current();
    /// Replaces the default context (the Director keeps it in step with its
    /// renderer, texture cache and scale; a default-built one forgets them).
    static void setDefault(const RenderContext& context);

    /// Makes a context current on this thread for the scope's life; scopes
    /// nest. The context must outlive the scope.
    class Scope
    {
    public:
        explicit Scope(const RenderContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const RenderContext* m_previous;
    };
};

} // namespace engine
