#pragma once

#include "engine/core/Rect.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexFormats.h"
#include "engine/scene/particles/ParticleSystem.h"

#include <memory>
#include <string>

namespace engine
{

/// The particle system the engine draws: each live particle is one textured,
/// coloured, optionally rotated square, and the live quads go to the
/// renderer as one quad command per frame. Quads stay in node space. A
/// system without a texture draws nothing.
class ParticleSystemQuad : public ParticleSystem
{
public:
    /// Loads a particle property list; null (nothing left behind) on failure.
    static ParticleSystemQuad* create(const std::string& plistFile);

    ~ParticleSystemQuad() override;

    bool initWithTotalParticles(int numberOfParticles) override;
    std::string getDescription() const override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    /// Growing beyond the pool reallocates it and loses the live particles;
    /// either way emission restarts. Above `kMaxParticles` it is refused.
    void setTotalParticles(int totalParticles) override;
    void setTexture(Texture2D* texture) override;

    /// Uses `rect` (points) of `texture` for every particle.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    void initTexCoordsWithRect(const Rect& rect);
    void updateTexCoords();

    const V3F_C4B_T2F_Quad* getQuads() const { return m_quads.get(); }

protected:
    ParticleSystemQuad();

    bool allocMemory();

    std::unique_ptr<V3F_C4B_T2F_Quad[]> m_quads;
    QuadCommand m_quadCommand;
};

} // namespace engine
