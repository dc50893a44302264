#pragma once

namespace engine
{
namespace experimental
{

/// A rectangle: left, bottom, width, height. Fractions of a frame buffer for
/// a camera that draws into one; pixels for the default viewport.
struct Viewport
{
    Viewport() = default;
    Viewport(float l, float b, float w, float h) : left(l), bottom(b), width(w), height(h) {}

    float left = 0.0f;
    float bottom = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

} // namespace experimental
} // namespace engine
