#pragma once

#include "engine/core/BlendFunc.h"
#include "engine/core/Color4F.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>

namespace engine
{

class Texture2D;

/// One particle slot. Plain data: a death copies the last live record over it.
struct Particle
{
    Vec2 pos;
    Vec2 startPos;
    Color4F color;
    Color4F deltaColor;
    float size = 0.0f;
    float deltaSize = 0.0f;
    float rotation = 0.0f;
    float deltaRotation = 0.0f;
    float timeToLive = 0.0f;
    uint32_t atlasIndex = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;
    // radius mode
    float angle = 0.0f;
    float angularSpeed = 0.0f; // radians per second
    float radius = 0.0f;
    float deltaRadius = 0.0f;
};

/// A node that emits, moves and retires a bounded pool of short-lived
/// particles. Loaded from a particle property list (`initWithFile`), whose
/// content is outside input: the pool size is capped at `kMaxParticles`, and
/// an embedded texture that does not decode fails the load with a log line.
///
/// Random spreads draw from the C `rand` generator in a fixed order per
/// particle, so a seeded run repeats exactly. The system advances only while
/// it is in a running scene. Drawing is left to the subclass
/// (`updateQuadWithParticle`). Engine thread only.
class ParticleSystem : public Node, public TextureProtocol
{
public:
    enum class Mode
    {
        GRAVITY = 0,
        RADIUS = 1,
    };
    enum class PositionType
    {
        FREE = 0,
        RELATIVE = 1,
        GROUPED = 2,
    };

    /// Largest pool a property list or a caller may ask for.
    static constexpr int kMaxParticles = 10000;

    ~ParticleSystem() override;

    bool init() override;
    /// False, with a log line, for a count below 0 or above `kMaxParticles`,
    /// or when the pool cannot be allocated. A count of 0 gives an empty pool
    /// that never emits.
    virtual bool initWithTotalParticles(int numberOfParticles);
    /// Loads a particle property list found through the file utilities.
    bool initWithFile(const std::string& plistFile);
    /// Loads from a property-list dictionary; texture names resolve against
    /// `dirname` (empty or ending in '/').
    bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setOpacityModifyRGB(bool value) override { m_opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

    /// Writes one particle's drawable form at the current particle index.
    virtual void updateQuadWithParticle(Particle* particle, const Vec2& newPosition);
    /// Called after each update while visible.
    virtual void postStep() {}
    virtual void updateWithNoTime() { update(0.0f); }

    /// Adds one particle; false when the pool is full.
    bool addParticle();
    void initParticle(Particle* particle);
    /// Stops emitting; live particles run out.
    void stopSystem();
    /// Kills every live particle at the next update and restarts emission.
    void resetSystem();

    virtual bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { m_autoRemoveOnFinish = value; }

    virtual const Vec2& getGravity() { return m_gravity; }
    virtual void setGravity(const Vec2& gravity) { m_gravity = gravity; }
    virtual float getSpeed() const { return m_speed; }
    virtual void setSpeed(float speed) { m_speed = speed; }
    virtual float getSpeedVar() const { return m_speedVar; }
    virtual void setSpeedVar(float speedVar) { m_speedVar = speedVar; }
    virtual float getTangentialAccel() const { return m_tangentialAccel; }
    virtual void setTangentialAccel(float t) { m_tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return m_tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { m_tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return m_radialAccel; }
    virtual void setRadialAccel(float t) { m_radialAccel = t; }
    virtual float getRadialAccelVar() const { return m_radialAccelVar; }
    virtual void setRadialAccelVar(float t) { m_radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return m_rotationIsDir; }
    virtual void setRotationIsDir(bool t) { m_rotationIsDir = t; }
    virtual float getStartRadius() const { return m_startRadius; }
    virtual void setStartRadius(float r) { m_startRadius = r; }
    virtual float getStartRadiusVar() const { return m_startRadiusVar; }
    virtual void setStartRadiusVar(float r) { m_startRadiusVar = r; }
    virtual float getEndRadius() const { return m_endRadius; }
    virtual void setEndRadius(float r) { m_endRadius = r; }
    virtual float getEndRadiusVar() const { return m_endRadiusVar; }
    virtual void setEndRadiusVar(float r) { m_endRadiusVar = r; }
    virtual float getRotatePerSecond() const { return m_rotatePerSecond; }
    virtual void setRotatePerSecond(float r) { m_rotatePerSecond = r; }
    virtual float getRotatePerSecondVar() const { return m_rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float r) { m_rotatePerSecondVar = r; }
    virtual bool isActive() const { return m_isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool additive);
    virtual int getTotalParticles() const { return m_totalParticles; }
    /// Stores the value only; emission never goes beyond the allocated pool.
    virtual void setTotalParticles(int totalParticles) { m_totalParticles = totalParticles; }

    Texture2D* getTexture() const override { return m_texture.get(); }
    /// Retains the new texture and adjusts the blend function to it.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    virtual void updateBlendFunc();

    // Emitter parameters read by the loader and by the game's screens.
    const std::string& getPlistFile() const { return m_plistFile; }
    const std::string& getConfigName() const { return m_configName; }
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    float getElapsed() const { return m_elapsed; }
    const Vec2& getSourcePosition() const { return m_sourcePosition; }
    void setSourcePosition(const Vec2& position) { m_sourcePosition = position; }
    const Vec2& getPosVar() const { return m_posVar; }
    void setPosVar(const Vec2& posVar) { m_posVar = posVar; }
    float getLife() const { return m_life; }
    void setLife(float life) { m_life = life; }
    float getLifeVar() const { return m_lifeVar; }
    void setLifeVar(float lifeVar) { m_lifeVar = lifeVar; }
    float getAngle() const { return m_angle; }
    void setAngle(float angle) { m_angle = angle; }
    float getAngleVar() const { return m_angleVar; }
    void setAngleVar(float angleVar) { m_angleVar = angleVar; }
    Mode getEmitterMode() const { return m_emitterMode; }
    void setEmitterMode(Mode mode) { m_emitterMode = mode; }
    float getStartSize() const { return m_startSize; }
    void setStartSize(float size) { m_startSize = size; }
    float getStartSizeVar() const { return m_startSizeVar; }
    void setStartSizeVar(float size) { m_startSizeVar = size; }
    float getEndSize() const { return m_endSize; }
    void setEndSize(float size) { m_endSize = size; }
    float getEndSizeVar() const { return m_endSizeVar; }
    void setEndSizeVar(float size) { m_endSizeVar = size; }
    const Color4F& getStartColor() const { return m_startColor; }
    void setStartColor(const Color4F& color) { m_startColor = color; }
    const Color4F& getStartColorVar() const { return m_startColorVar; }
    void setStartColorVar(const Color4F& color) { m_startColorVar = color; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setEndColor(const Color4F& color) { m_endColor = color; }
    const Color4F& getEndColorVar() const { return m_endColorVar; }
    void setEndColorVar(const Color4F& color) { m_endColorVar = color; }
    float getStartSpin() const { return m_startSpin; }
    void setStartSpin(float spin) { m_startSpin = spin; }
    float getStartSpinVar() const { return m_startSpinVar; }
    void setStartSpinVar(float spin) { m_startSpinVar = spin; }
    float getEndSpin() const { return m_endSpin; }
    void setEndSpin(float spin) { m_endSpin = spin; }
    float getEndSpinVar() const { return m_endSpinVar; }
    void setEndSpinVar(float spin) { m_endSpinVar = spin; }
    float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float rate) { m_emissionRate = rate; }
    PositionType getPositionType() const { return m_positionType; }
    void setPositionType(PositionType type) { m_positionType = type; }
    /// 1, or -1 to mirror the motion vertically.
    int getYCoordFlipped() const { return m_yCoordFlipped; }
    void setYCoordFlipped(int flip) { m_yCoordFlipped = flip; }

    /// Live particles: the first this many records of `getParticles`.
    int getParticleCount() const { return m_particleCount; }
    /// Records of the last update, the number of quads drawn.
    int getParticleIndex() const { return m_particleIdx; }
    int getAllocatedParticles() const { return m_allocatedParticles; }
    Particle* getParticles() { return m_particles.get(); }
    const Particle* getParticles() const { return m_particles.get(); }

protected:
    ParticleSystem();

    /// Resolves "textureFileName" / "textureImageData"; false when embedded
    /// data is present but does not decode.
    bool loadTexture(ValueMap& dictionary, const std::string& dirname);

    bool m_autoRemoveOnFinish = false;
    std::string m_plistFile;
    float m_elapsed = 0.0f;
    Vec2 m_gravity;
    float m_speed = 0.0f;
    float m_speedVar = 0.0f;
    float m_tangentialAccel = 0.0f;
    float m_tangentialAccelVar = 0.0f;
    float m_radialAccel = 0.0f;
    float m_radialAccelVar = 0.0f;
    bool m_rotationIsDir = false;
    float m_startRadius = 0.0f;
    float m_startRadiusVar = 0.0f;
    float m_endRadius = 0.0f;
    float m_endRadiusVar = 0.0f;
    float m_rotatePerSecond = 0.0f;
    float m_rotatePerSecondVar = 0.0f;
    std::unique_ptr<Particle[]> m_particles;
    std::string m_configName;
    float m_emitCounter = 0.0f;
    int m_particleIdx = 0;
    int m_allocatedParticles = 0;
    bool m_isActive = true;
    int m_particleCount = 0;
    float m_duration = 0.0f;
    Vec2 m_sourcePosition;
    Vec2 m_posVar;
    float m_life = 0.0f;
    float m_lifeVar = 0.0f;
    float m_angle = 0.0f;
    float m_angleVar = 0.0f;
    Mode m_emitterMode = Mode::GRAVITY;
    float m_startSize = 0.0f;
    float m_startSizeVar = 0.0f;
    float m_endSize = 0.0f;
    float m_endSizeVar = 0.0f;
    Color4F m_startColor;
    Color4F m_startColorVar;
    Color4F m_endColor;
    Color4F m_endColorVar;
    float m_startSpin = 0.0f;
    float m_startSpinVar = 0.0f;
    float m_endSpin = 0.0f;
    float m_endSpinVar = 0.0f;
    float m_emissionRate = 0.0f;
    int m_totalParticles = 0;
    RefPtr<Texture2D> m_texture;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_opacityModifyRGB = false;
    int m_yCoordFlipped = 1;
    PositionType m_positionType = PositionType::FREE;
};

} // namespace engine
