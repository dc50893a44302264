/*
 * Implements the context's camera math and the per-thread current-context stack. Each Scope saves
 * the previous pointer and restores it on destruction; current() falls back to a process-wide
 * default.
 */
#include "engine/renderer/RenderContext.h"

#include "engine/core/Vec4.h"

namespace engine
{

namespace
{
RenderContext s_default;
// Each thread has its own innermost scope, while s_default is one object shared by all threads.
thread_local const RenderContext* s_current = nullptr;
} // namespace

bool RenderContext::getDepthInView(const Mat4& transform, float* depth) const
{
    if (!hasCamera || !depth)
        return false;
    const float* v = cameraView.m;
    const float* t = transform.m;
    *depth = -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
    return true;
}

Vec2 RenderContext::projectToWindow(const Vec3& worldPoint) const
{
    Mat4 viewProjection = projection;
    // Without a camera, the context's modelView is folded into the projection.
    if (!hasCamera)
        viewProjection.multiply(modelView);
    Vec4 clip;
    viewProjection.transformVector(Vec4(worldPoint.x, worldPoint.y, worldPoint.z, 1.0f), &clip);
    // w = 0 means the point lies in the eye's plane, so a far off-screen point is returned instead
    // of dividing.
    if (clip.w == 0.0f)
        return Vec2(-1.0e9f, -1.0e9f);
    // Maps normalized coordinates -1..1 to 0..size: x/w = 0 on a width of 960 gives 480.
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * windowSize.width,
                (clip.y / clip.w + 1.0f) * 0.5f * windowSize.height);
}

const RenderContext& RenderContext::current()
{
    return s_current ? *s_current : s_default;
}

void RenderContext::setDefault(const RenderContext& context)
{
    s_default = context;
}

RenderContext::Scope::Scope(const RenderContext& context) : m_previous(s_current)
{
    s_current = &context;
}

RenderContext::Scope::~Scope()
{
    s_current = m_previous;
}

} // namespace engine
