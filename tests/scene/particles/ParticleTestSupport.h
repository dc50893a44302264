/*
 * A particle system that records, on each update, the positions handed to the quad writer and
 * counts its post steps, plus a dictionary describing an emitter for tests to load. make and load
 * both build the system through its protected constructor, and return null when initialisation
 * fails, so callers must check the pointer. Both overrides record first and then defer to the base
 * class, so quads are still written as usual.
 */
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/particles/ParticleSystemQuad.h"

#include <vector>

namespace test
{

/// A particle system built in code that remembers where each particle was
/// written in the last update.
class ProbeSystem : public engine::ParticleSystemQuad
{
public:
    static engine::RefPtr<ProbeSystem> make(int capacity)
    {
        auto system = engine::RefPtr<ProbeSystem>::adopt(new ProbeSystem());
        // Returns null rather than a half-initialised system when initWithTotalParticles fails;
        // load below does the same for initWithDictionary.
        if (!system->initWithTotalParticles(capacity))
            return nullptr;
        return system;
    }
    static engine::RefPtr<ProbeSystem> load(engine::ValueMap dictionary, const std::string& dirname = "")
    {
        auto system = engine::RefPtr<ProbeSystem>::adopt(new ProbeSystem());
        if (!system->initWithDictionary(dictionary, dirname))
            return nullptr;
        return system;
    }

    void updateQuadWithParticle(engine::Particle* particle, const engine::Vec2& newPosition) override
    {
        // Particle index 0 starts a new update, so the list is reset there and then holds one
        // position per particle written in this update, in index order.
        if (m_particleIdx == 0)
            written.clear();
        written.push_back(newPosition);
        // Recording before delegating leaves the base class to write the quad exactly as it would
        // without the probe.
        ParticleSystemQuad::updateQuadWithParticle(particle, newPosition);
    }
    void postStep() override { ++postSteps; }

    // Cleared at the first particle of each update, so after an update its size is the number of
    // particles written in it.
    std::vector<engine::Vec2> written;
    int postSteps = 0;

protected:
    ProbeSystem() = default;
};

/// A gravity-mode emitter of 100 particles living 2 s, without spreads.
inline engine::ValueMap gravityPlist()
{
    engine::ValueMap d;
    d["maxParticles"] = 100;
    d["emitterType"] = 0;
    d["particleLifespan"] = 2.0f;
    d["duration"] = -1.0f;
    d["startParticleSize"] = 4.0f;
    d["finishParticleSize"] = -1.0f;
    d["startColorRed"] = 1.0f;
    d["startColorGreen"] = 1.0f;
    d["startColorBlue"] = 1.0f;
    d["startColorAlpha"] = 1.0f;
    d["finishColorRed"] = 1.0f;
    d["finishColorGreen"] = 1.0f;
    d["finishColorBlue"] = 1.0f;
    d["finishColorAlpha"] = 1.0f;
    d["blendFuncSource"] = 1;
    d["blendFuncDestination"] = 771;
    return d;
}

} // namespace test
