#pragma once

#include "engine/scene/LayerColor.h"

namespace engine
{

/// A colour layer whose corners blend from the start colour (the node's
/// colour) to the end colour along a direction. With compressed
/// interpolation the corners reach the pure colours whatever the direction.
class LayerGradient : public LayerColor
{
public:
    /// Opaque black to opaque black, downwards.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    ~LayerGradient() override;
    /// "<LayerGradient | Tag = N>".
    std::string getDescription() const override;
    bool init() override;

    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector = Vec2(0.0f, -1.0f));

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return m_realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return m_endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return m_startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return m_endOpacity; }
    /// From the start colour towards the end colour; (0, 0) keeps one colour.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return m_alongVector; }
    void setCompressedInterpolation(bool compress);
    bool isCompressedInterpolation() const { return m_compressedInterpolation; }

protected:
    LayerGradient();

    void updateColor() override;

private:
    Color3B m_endColor = Color3B::BLACK;
    uint8_t m_startOpacity = 255;
    uint8_t m_endOpacity = 255;
    Vec2 m_alongVector = Vec2(0.0f, -1.0f);
    bool m_compressedInterpolation = true;
};

} // namespace engine
