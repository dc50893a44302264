#pragma once

namespace content::art
{

/// A colour with components in 0..1.
struct Rgb
{
    double r = 0;
    double g = 0;
    double b = 0;
};

constexpr Rgb rgb(int r, int g, int b)
{
    return Rgb{r / 255.0, g / 255.0, b / 255.0};
}

/// Blends `a` toward `b` by `t` (0 gives a, 1 gives b).
constexpr Rgb mix(Rgb a, Rgb b, double t)
{
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb lighter(Rgb c, double t)
{
    return mix(c, Rgb{1, 1, 1}, t);
}

constexpr Rgb darker(Rgb c, double t)
{
    return mix(c, Rgb{0, 0, 0}, t);
}

/// The game's colours: the first eight are the ones its screens use in code, the rest are built around them.
namespace palette
{
constexpr Rgb pink = rgb(248, 82, 145);
constexpr Rgb outlineBlue = rgb(0, 131, 215);
constexpr Rgb yellow = rgb(255, 243, 46);
constexpr Rgb amber = rgb(252, 177, 25);
constexpr Rgb gold = rgb(248, 200, 11);
constexpr Rgb settingsBlue = rgb(35, 143, 221);
constexpr Rgb galleryPink = rgb(255, 193, 218);
constexpr Rgb slate = rgb(52, 65, 87);

constexpr Rgb white = rgb(255, 255, 255);
constexpr Rgb cream = rgb(255, 249, 236);
constexpr Rgb ink = rgb(58, 44, 60);
constexpr Rgb sky = rgb(140, 214, 246);
constexpr Rgb aqua = rgb(72, 196, 226);
constexpr Rgb sea = rgb(20, 120, 190);
constexpr Rgb deepSea = rgb(12, 40, 92);
constexpr Rgb mint = rgb(96, 214, 170);
constexpr Rgb lavender = rgb(168, 140, 232);
constexpr Rgb violet = rgb(124, 82, 206);
constexpr Rgb coral = rgb(255, 124, 110);
constexpr Rgb peach = rgb(255, 200, 160);
constexpr Rgb skin = rgb(255, 224, 204);
constexpr Rgb wood = rgb(196, 138, 92);
constexpr Rgb grey = rgb(150, 158, 172);
constexpr Rgb red = rgb(232, 64, 72);
constexpr Rgb green = rgb(86, 190, 92);
} // namespace palette

/// The colour of each rarity 1-4 (common, rare, super rare, super super rare).
constexpr Rgb rarityColour(int rarity)
{
    return rarity <= 1   ? palette::grey
           : rarity == 2 ? palette::outlineBlue
           : rarity == 3 ? palette::violet
                         : palette::gold;
}

} // namespace content::art
