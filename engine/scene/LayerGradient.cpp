/*
 * Extends the colour layer with an end colour, a start and an end opacity, and a direction. Each
 * setter stores its value and reruns updateColor. That method first lets the base fill all four
 * corners with the start colour, then overwrites each corner with a blend of start and end,
 * weighted by where the corner lies along the direction. The start colour is the node's own
 * displayed colour, and the node's displayed opacity scales both opacities, so cascading from
 * parents reaches both ends of the gradient.
 */
#include "engine/scene/LayerGradient.h"

#include "engine/core/Create.h"
#include "engine/core/StringUtils.h"

#include <cmath>
#include <new>

namespace engine
{

LayerGradient* LayerGradient::create()
{
    auto* layer = new (std::nothrow) LayerGradient();
    return finishCreate(layer, layer && layer->init());
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    // With (0, -1) the end colour lands on the bottom corners and the start colour on the top
    // corners.
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    auto* layer = new (std::nothrow) LayerGradient();
    return finishCreate(layer, layer && layer->initWithColor(start, end, vector));
}

LayerGradient::LayerGradient() = default;
LayerGradient::~LayerGradient() = default;

std::string LayerGradient::getDescription() const
{
    return StringUtils::format("<LayerGradient | Tag = %d>", m_tag);
}

bool LayerGradient::init()
{
    // Both ends are opaque black, so the layer looks uniform until a colour changes.
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // These fields are set before the base init, because that init calls updateColor, which
    // dispatches to this class and reads them.
    m_endColor = Color3B(end.r, end.g, end.b);
    m_endOpacity = end.a;
    m_startOpacity = start.a;
    m_alongVector = vector;
    m_compressedInterpolation = true;
    // The start alpha is kept in m_startOpacity, so the node's own opacity starts at 255 and acts
    // as a multiplier on both ends.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setEndColor(const Color3B& color)
{
    m_endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity)
{
    m_startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity)
{
    m_endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector)
{
    m_alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compress)
{
    m_compressedInterpolation = compress;
    updateColor();
}

void LayerGradient::updateColor()
{
    // The base fills every corner with the start colour at the node's opacity. With a zero vector
    // the method returns here, so m_startOpacity and the end colour have no effect.
    LayerColor::updateColor();

    const float h = m_alongVector.length();
    if (h == 0.0f)
        return;

    const float c = 1.41421354f; // sqrt(2)
    // The vector is normalised. Compression scales it so that |u.x| + |u.y| = sqrt(2). For (0, -1)
    // the factor is sqrt(2), so the corner weights reach exactly 0 and 1. Without compression they
    // would stay between about 0.146 and 0.854. A diagonal already has a factor of 1.
    Vec2 u(m_alongVector.x / h, m_alongVector.y / h);
    if (m_compressedInterpolation)
    {
        const float factor = c / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * factor, u.y * factor);
    }

    // Both end alphas are multiplied by the node's displayed opacity, e.g. start 255 with node
    // opacity 128 gives about 0.502.
    const float opacity = m_displayedOpacity / 255.0f;
    const Color4F s(m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f, m_displayedColor.b / 255.0f,
                    m_startOpacity * opacity / 255.0f);
    const Color4F e(m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                    m_endOpacity * opacity / 255.0f);
    // t = 1 gives the start colour and t = 0 gives the end colour.
    auto mix = [&](float t)
    { return Color4F(e.r + (s.r - e.r) * t, e.g + (s.g - e.g) * t, e.b + (s.b - e.b) * t, e.a + (s.a - e.a) * t); };
    const float divisor = 2.82842708f; // 2 sqrt(2)
    // Corner weight t = (sqrt(2) ± u.x ± u.y) / (2 sqrt(2)). Example with compressed (0,
    // -sqrt(2)): corner 0 (bottom-left) gets t = 0, the end colour, and corner 2 (top-left) gets t
    // = 1, the start colour.
    m_squareColors[0] = mix((c + u.x + u.y) / divisor);
    m_squareColors[1] = mix((c - u.x + u.y) / divisor);
    m_squareColors[2] = mix((c + u.x - u.y) / divisor);
    m_squareColors[3] = mix((c - u.x - u.y) / divisor);
}

} // namespace engine
