#pragma once

#include "engine/core/Color3B.h"

#include <cstdint>

namespace engine
{

struct Color4F;

/// A colour with alpha, 0-255 per channel; four bytes, as in GL vertices.
struct Color4B
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    /// Transparent black.
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    /// Opaque: alpha 255.
    constexpr explicit Color4B(const Color3B& color) : r(color.r), g(color.g), b(color.b), a(255) {}
    /// Each channel is the float times 255 truncated toward zero; the low 8
    /// bits of that int become the byte (1.0 gives 255, 0.999 gives 254).
    explicit Color4B(const Color4F& color);

    bool operator==(const Color4B& other) const;
    bool operator!=(const Color4B& other) const { return !(*this == other); }
    /// Each byte equals the int the float times 255 truncates to.
    bool operator==(const Color4F& other) const;
    bool operator!=(const Color4F& other) const { return !(*this == other); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

static_assert(sizeof(Color4B) == 4, "Color4B is a GL vertex colour");

} // namespace engine
