#pragma once

#include <cstdint>

namespace engine
{

/// A GL blend-function pair: source and destination factors (GL enums, kept
/// as plain integers so this header needs no GL).
struct BlendFunc
{
    uint32_t src = 1; // GL_ONE
    uint32_t dst = 0; // GL_ZERO

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
    /// By src, then dst: lets blend functions key ordered containers.
    bool operator<(const BlendFunc& other) const { return src < other.src || (src == other.src && dst < other.dst); }

    /// {GL_ONE, GL_ZERO}: the source replaces the destination.
    static const BlendFunc DISABLE;
    /// {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}: for premultiplied-alpha textures.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    /// {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}: for straight-alpha textures.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    /// {GL_SRC_ALPHA, GL_ONE}.
    static const BlendFunc ADDITIVE;
};

inline constexpr BlendFunc BlendFunc::DISABLE{1u, 0u};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1u, 0x0303u};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302u, 0x0303u};
inline constexpr BlendFunc BlendFunc::ADDITIVE{0x0302u, 1u};

} // namespace engine
