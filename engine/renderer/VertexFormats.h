#pragma once

#include "engine/core/Color4B.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"

namespace engine
{

/// A texture coordinate.
struct Tex2F
{
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float pu, float pv) : u(pu), v(pv) {}
};

/// The 24-byte vertex of the renderer's GL buffers: position (bytes 0-11),
/// colour (12-15), texture coordinate (16-23).
struct V3F_C4B_T2F
{
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

/// Four vertices in the order top-left, bottom-left, top-right, bottom-right.
/// Default-constructed, every vertex is zero.
struct V3F_C4B_T2F_Quad
{
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

/// The 20-byte vertex of draw nodes and progress timers.
struct V2F_C4B_T2F
{
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// GL reads these arrays as raw bytes: no padding may sneak in.
static_assert(sizeof(Tex2F) == 8, "Tex2F must be two floats");
static_assert(sizeof(V3F_C4B_T2F) == 24, "V3F_C4B_T2F must be 24 bytes");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "V3F_C4B_T2F_Quad must be 96 bytes");
static_assert(sizeof(V2F_C4B_T2F) == 20, "V2F_C4B_T2F must be 20 bytes");

} // namespace engine
