/*
 * Declares a float RGBA colour laid out as four floats, with converters from the byte colours,
 * exact equality in both directions and named constants.
 */
#pragma once

namespace engine
{

// Forward declarations keep this header free of the byte colour headers; the converting
// constructors live in the source file.
struct Color3B;
struct Color4B;

/// A colour with alpha as floats, nominally 0.0 to 1.0 per channel.
struct Color4F
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    /// Transparent black.
    constexpr Color4F() = default;
    // No clamping: values outside 0 to 1 are kept as given.
    constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    /// Each byte / 255, alpha 1.
    explicit Color4F(const Color3B& color);
    /// Each byte / 255.
    explicit Color4F(const Color4B& color);

    /// Exact comparison of the four floats.
    bool operator==(const Color4F& other) const;
    bool operator!=(const Color4F& other) const { return !(*this == other); }
    /// Each float equals exactly the byte / 255.0f.
    bool operator==(const Color4B& other) const;
    bool operator!=(const Color4B& other) const { return !(*this == other); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
// Green 0.5 times 255 is 127.5, which a Color4B conversion truncates to 127, the same as
// Color4B::ORANGE.
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

static_assert(sizeof(Color4F) == 4 * sizeof(float), "Color4F is handed to GL as four floats");

} // namespace engine
