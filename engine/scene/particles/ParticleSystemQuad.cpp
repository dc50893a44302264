/*
 * Keeps one textured quad per particle slot and hands the filled prefix of that array to the
 * renderer. initWithTotalParticles sizes the array through allocMemory, and the texture setters
 * then write the same texture coordinates into every slot. updateQuadWithParticle writes a
 * particle's colour and corners into the slot m_particleIdx names, and draw submits the first
 * m_particleIdx quads as one quad command. setTotalParticles either only lowers the active count
 * or replaces both the particle and quad arrays, after which it must rewrite the texture
 * coordinates through updateTexCoords.
 */
#include "engine/scene/particles/ParticleSystemQuad.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"

#include <cmath>
#include <new>

namespace engine
{

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad() = default;

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    auto* system = new (std::nothrow) ParticleSystemQuad();
    // finishCreate gets false both when allocation failed and when initWithFile failed; the &&
    // short-circuit keeps initWithFile from running on a null pointer.
    return finishCreate(system, system && system->initWithFile(plistFile));
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    // allocMemory sizes the quad array from m_totalParticles, so it runs only after the base init
    // has succeeded.
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    if (!allocMemory())
        return false;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

bool ParticleSystemQuad::allocMemory()
{
    // The old array is dropped first, so a zero count leaves m_quads null, and draw and
    // updateQuadWithParticle then return early.
    m_quads.reset();
    if (m_totalParticles == 0)
        return true;
    // The trailing () value-initialises every quad, so positions, colours and texture coordinates
    // start at zero until the texture setters and per-particle updates fill them.
    m_quads.reset(new (std::nothrow) V3F_C4B_T2F_Quad[static_cast<size_t>(m_totalParticles)]());
    if (!m_quads)
    {
        logError("ParticleSystemQuad: no memory for %d quads", m_totalParticles);
        return false;
    }
    return true;
}

std::string ParticleSystemQuad::getDescription() const
{
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", m_tag, m_totalParticles);
}

// --- texture ----------------------------------------------------------------

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    // A null texture clears the texture but leaves the existing texture coordinates as they are.
    if (!texture)
    {
        ParticleSystem::setTexture(nullptr);
        return;
    }
    // The whole texture in points; for example, a 64×32-point texture gives Rect(0, 0, 64, 32).
    const Size size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    // The base setter runs when no texture is set yet or when a different GL texture name is
    // given. Passing null while a texture is set keeps that texture and only recomputes the
    // coordinates.
    if (!m_texture || (texture && texture->getName() != m_texture->getName()))
        ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::updateTexCoords()
{
    if (!m_texture)
        return;
    const Size size = m_texture->getContentSize();
    initTexCoordsWithRect(Rect(0.0f, 0.0f, size.width, size.height));
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect)
{
    // pointRect is in points; multiplying it by the content scale factor puts it in pixels, the
    // same unit as getPixelsWide and getPixelsHigh.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (m_texture)
    {
        wide = static_cast<float>(m_texture->getPixelsWide());
        high = static_cast<float>(m_texture->getPixelsHigh());
    }
    // A degenerate rectangle would divide by zero.
    if (!(wide > 0.0f) || !(high > 0.0f) || !m_quads)
        return;
    // Example: with scale 2 and rect (16, 0, 32, 32) in points on a 128×64-pixel texture, left is
    // 32/128 = 0.25, right is 0.25 + 64/128 = 0.75, bottom is 0 and top is 64/64 = 1.
    const float left = rect.origin.x / wide;
    const float bottom = rect.origin.y / high;
    const float right = left + rect.size.width / wide;
    const float top = bottom + rect.size.height / high;

    // Texture rows run downwards, so the quad's lower corners take the top row.
    for (int i = 0; i < m_totalParticles && i < m_allocatedParticles; ++i)
    {
        // Every slot below the smaller of the two counts gets the same four corners.
        V3F_C4B_T2F_Quad& quad = m_quads[static_cast<size_t>(i)];
        quad.bl.texCoords = {left, top};
        quad.br.texCoords = {right, top};
        quad.tl.texCoords = {left, bottom};
        quad.tr.texCoords = {right, bottom};
    }
}

// --- per-frame quads --------------------------------------------------------

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition)
{
    // Writes go to the slot m_particleIdx names; an index at or past the allocated count is
    // ignored rather than written.
    if (!m_quads || m_particleIdx >= m_allocatedParticles)
        return;
    V3F_C4B_T2F_Quad& quad = m_quads[static_cast<size_t>(m_particleIdx)];

    const Color4F& c = particle->color;
    // With opacity-modified RGB, the colour channels are premultiplied by alpha. For example, (1,
    // 0.5, 0, 0.5) becomes bytes (127, 63, 0, 127), because the float-to-byte casts truncate.
    const float alpha = m_opacityModifyRGB ? c.a : 1.0f;
    const Color4B color(static_cast<uint8_t>(c.r * alpha * 255), static_cast<uint8_t>(c.g * alpha * 255),
                        static_cast<uint8_t>(c.b * alpha * 255), static_cast<uint8_t>(c.a * 255));
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;

    // h is half the particle size, so each quad is a size×size square centred on newPosition.
    const float h = particle->size / 2;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation != 0.0f)
    {
        // Degrees become radians, and the sine of -r makes a positive rotation turn the corners
        // clockwise. For example, at 90° the offset (h, 0) moves to (0, -h).
        const float r = particle->rotation * 0.017453292f;
        const float cr = std::cos(r);
        const float sr = std::sin(-r);
        auto place = [&](V3F_C4B_T2F& vertex, float ox, float oy)
        {
            vertex.vertices.x = x + ox * cr - oy * sr;
            vertex.vertices.y = y + ox * sr + oy * cr;
        };
        place(quad.bl, -h, -h);
        place(quad.br, h, -h);
        place(quad.tl, -h, h);
        place(quad.tr, h, h);
    }
    else
    {
        // Unrotated particles skip the trigonometry and place the corners directly.
        quad.bl.vertices.x = x - h;
        quad.bl.vertices.y = y - h;
        quad.br.vertices.x = x + h;
        quad.br.vertices.y = y - h;
        quad.tl.vertices.x = x - h;
        quad.tl.vertices.y = y + h;
        quad.tr.vertices.x = x + h;
        quad.tr.vertices.y = y + h;
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Without a texture there is nothing to show.
    if (m_particleIdx < 1 || !m_texture || !m_quads || !renderer)
        return;
    // Only the first m_particleIdx quads are submitted, together with the node transform, texture
    // name, shader state and blend function.
    m_quadCommand.init(m_globalZOrder, m_texture->getName(), getGLProgramState(), m_blendFunc, m_quads.get(),
                       m_particleIdx, transform, flags);
    renderer->addCommand(&m_quadCommand);
}

// --- capacity ---------------------------------------------------------------

void ParticleSystemQuad::setTotalParticles(int totalParticles)
{
    // Only growing past the allocated pool needs new arrays; a count at or below it changes only
    // the active count and keeps the existing memory.
    if (totalParticles > m_allocatedParticles)
    {
        if (totalParticles > kMaxParticles)
        {
            logError("ParticleSystemQuad: %d particles refused (at most %d)", totalParticles, kMaxParticles);
            return;
        }
        const auto count = static_cast<size_t>(totalParticles);
        // Both arrays are built before either member is replaced, so if one allocation fails the
        // old pool and its live particles stay intact.
        std::unique_ptr<Particle[]> particles(new (std::nothrow) Particle[count]());
        std::unique_ptr<V3F_C4B_T2F_Quad[]> quads(new (std::nothrow) V3F_C4B_T2F_Quad[count]());
        if (!particles || !quads)
        {
            logError("ParticleSystemQuad: no memory to grow to %d particles", totalParticles);
            return;
        }
        m_particles = std::move(particles);
        m_quads = std::move(quads);
        // The new arrays hold no live particles, so both counters restart at zero.
        m_particleCount = 0;
        m_particleIdx = 0;
        m_allocatedParticles = totalParticles;
        m_totalParticles = totalParticles;
        // The fresh quads have zero texture coordinates. This rewrites them from the full current
        // texture, so a rect set earlier with setTextureWithRect is not kept.
        updateTexCoords();
    }
    else
    {
        m_totalParticles = totalParticles;
    }
    // The emission rate refills the pool over one lifetime; for example, 100 particles with m_life
    // 2 give 50 per second.
    m_emissionRate = static_cast<float>(m_totalParticles) / m_life;
    resetSystem();
}

} // namespace engine
