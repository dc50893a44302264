/*
 * Loads a particle emitter's settings from a property-list dictionary, finds its texture either as
 * a file or as base64-encoded compressed image data inside the list, and runs the per-frame
 * simulation. Every load first resets the pool through initWithTotalParticles, then reads the
 * dictionary fields. Each update first emits new particles from a time accumulator. It then
 * advances every live particle and passes it, with its node-space position, to
 * updateQuadWithParticle, which draws nothing here. A dying particle's slot takes a copy of the
 * last live record, so live records always fill the front of the pool.
 */
#include "engine/scene/particles/ParticleSystem.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/ZipUtils.h"
#include "engine/scene/Director.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace engine
{

namespace
{

// Degrees to radians, for the emit angle and the radius-mode rotation speed.
constexpr float kRadiansPerDegree = 0.017453292f;
// Radians to degrees with the sign reversed, used when rotationIsDir turns a direction's angle
// into a rotation.
constexpr float kRadiansToNegativeDegrees = -57.29578f;

/// One draw of `rand` mapped to -1..1.
float randomMinus1To1()
{
    // Each call consumes exactly one draw, so the order of calls in initParticle fixes which
    // spread receives which number.
    return 2.0f * (static_cast<float>(std::rand()) * 4.656613e-10f) - 1.0f;
}

float clamp01(float value)
{
    // A NaN passes through unchanged, since both comparisons are false for it.
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

/// An absent key reads as an empty value (0, false, "") without inserting it.
const Value& lookUp(const ValueMap& dictionary, const std::string& key)
{
    // Function-local static, so the reference returned for a missing key stays valid after the
    // call returns.
    static const Value empty;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? empty : it->second;
}

// Releases the decoded and inflated buffers with std::free, so every early return in loadTexture
// gives them back.
struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init()
{
    // 150 is the pool size used when no count is given.
    return initWithTotalParticles(150);
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    // The count is checked before any state changes, so a refused count leaves the previous pool
    // and settings untouched.
    if (numberOfParticles < 0 || numberOfParticles > kMaxParticles)
    {
        logError("ParticleSystem: %d particles refused (0 to %d)", numberOfParticles, kMaxParticles);
        return false;
    }
    m_totalParticles = numberOfParticles;
    // The old pool is dropped and the counters zeroed before allocating. If allocation then fails,
    // the total stays set but the allocated count is 0, and addParticle refuses every particle.
    m_particles.reset();
    m_allocatedParticles = 0;
    m_particleCount = 0;
    m_particleIdx = 0;
    if (numberOfParticles > 0)
    {
        // The trailing () value-initialises every record, and nothrow turns an out-of-memory
        // condition into the null pointer checked below.
        m_particles.reset(new (std::nothrow) Particle[static_cast<size_t>(numberOfParticles)]());
        if (!m_particles)
        {
            logError("ParticleSystem: no memory for %d particles", numberOfParticles);
            return false;
        }
    }
    // Here the allocated count equals the total; setTotalParticles can later change the total
    // alone.
    m_allocatedParticles = numberOfParticles;
    m_isActive = true;
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    m_positionType = PositionType::FREE;
    m_emitterMode = Mode::GRAVITY;
    m_autoRemoveOnFinish = false;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    // The resolved path is kept for log messages and as part of the cache key of an embedded
    // texture.
    m_plistFile = files->fullPathForFilename(plistFile);
    ValueMap dictionary = files->getValueMapFromFile(m_plistFile);
    // Still loads, as an empty system, so that callers can place it.
    if (dictionary.empty())
        logWarning("ParticleSystem: '%s' is missing or empty", plistFile.c_str());
    // The directory of the name as given, with its trailing slash: "fx/fire.plist" gives "fx/",
    // and a bare name gives an empty string.
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname)
{
    // Missing keys read as 0, false or "", so absent fields take those defaults instead of failing
    // the load.
    auto value = [&dictionary](const char* key) -> const Value& { return lookUp(dictionary, key); };
    auto real = [&value](const char* key) { return value(key).asFloat(); };

    // A missing maxParticles reads as 0 and gives an empty pool, while an out-of-range count fails
    // the whole load.
    if (!initWithTotalParticles(value("maxParticles").asInt()))
        return false;

    m_configName = value("configName").asString();
    const bool hasConfigName = !m_configName.empty();
    m_angle = real("angle");
    m_angleVar = real("angleVariance");
    m_duration = real("duration");
    // With a config name the source factor is read as a float and truncated; without one it is
    // read as an integer.
    m_blendFunc.src = hasConfigName ? static_cast<uint32_t>(real("blendFuncSource"))
                                    : static_cast<uint32_t>(value("blendFuncSource").asInt());
    m_blendFunc.dst = static_cast<uint32_t>(value("blendFuncDestination").asInt());

    m_startColor = {real("startColorRed"), real("startColorGreen"), real("startColorBlue"), real("startColorAlpha")};
    m_startColorVar = {real("startColorVarianceRed"), real("startColorVarianceGreen"), real("startColorVarianceBlue"),
                       real("startColorVarianceAlpha")};
    m_endColor = {real("finishColorRed"), real("finishColorGreen"), real("finishColorBlue"), real("finishColorAlpha")};
    m_endColorVar = {real("finishColorVarianceRed"), real("finishColorVarianceGreen"), real("finishColorVarianceBlue"),
                     real("finishColorVarianceAlpha")};

    m_startSize = real("startParticleSize");
    m_startSizeVar = real("startParticleSizeVariance");
    m_endSize = real("finishParticleSize");
    m_endSizeVar = real("finishParticleSizeVariance");

    const float x = real("sourcePositionx");
    const float y = real("sourcePositiony");
    // The source position keys set the node's own position; m_sourcePosition is left unchanged.
    setPosition(x, y);
    m_posVar = Vec2(real("sourcePositionVariancex"), real("sourcePositionVariancey"));

    m_startSpin = real("rotationStart");
    m_startSpinVar = real("rotationStartVariance");
    m_endSpin = real("rotationEnd");
    m_endSpinVar = real("rotationEndVariance");

    // Only the two known emitter types are accepted. Any other value fails the load after the
    // shared fields have already been set.
    const int emitterType = value("emitterType").asInt();
    if (emitterType == static_cast<int>(Mode::GRAVITY))
    {
        m_emitterMode = Mode::GRAVITY;
        m_gravity = Vec2(real("gravityx"), real("gravityy"));
        m_speed = real("speed");
        m_speedVar = real("speedVariance");
        m_radialAccel = real("radialAcceleration");
        m_radialAccelVar = real("radialAccelVariance");
        m_tangentialAccel = real("tangentialAcceleration");
        m_tangentialAccelVar = real("tangentialAccelVariance");
        m_rotationIsDir = value("rotationIsDir").asBool();
    }
    else if (emitterType == static_cast<int>(Mode::RADIUS))
    {
        m_emitterMode = Mode::RADIUS;
        // Configured emitters store these as whole numbers.
        auto configured = [&](const char* key)
        { return hasConfigName ? static_cast<float>(value(key).asInt()) : real(key); };
        m_startRadius = configured("maxRadius");
        m_startRadiusVar = real("maxRadiusVariance");
        m_endRadius = configured("minRadius");
        m_endRadiusVar = dictionary.count("minRadiusVariance") ? real("minRadiusVariance") : 0.0f;
        m_rotatePerSecond = configured("rotatePerSecond");
        m_rotatePerSecondVar = real("rotatePerSecondVariance");
    }
    else
    {
        logError("ParticleSystem: unknown emitter type %d in '%s'", emitterType, m_plistFile.c_str());
        return false;
    }

    m_life = real("particleLifespan");
    m_lifeVar = real("particleLifespanVariance");
    // Spreads one pool's worth of particles over one average lifetime: 100 particles living 2
    // seconds gives 50 per second.
    m_emissionRate = static_cast<float>(m_totalParticles) / m_life;

    // Cleared before the texture loads; setTexture then sets it again through updateBlendFunc when
    // the texture has premultiplied alpha.
    m_opacityModifyRGB = false;
    if (!loadTexture(dictionary, dirname))
        return false;
    // Absent means 1, no mirroring; update multiplies motion by this value.
    m_yCoordFlipped = dictionary.count("yCoordFlipped") ? value("yCoordFlipped").asInt() : 1;
    return true;
}

bool ParticleSystem::loadTexture(ValueMap& dictionary, const std::string& dirname)
{
    std::string textureName = lookUp(dictionary, "textureFileName").asString();
    const size_t slash = textureName.rfind('/');
    // A name whose directory differs from dirname keeps only its file name, placed under dirname:
    // "old/spark.png" with dirname "fx/" becomes "fx/spark.png". A name already in dirname, or any
    // name when dirname is empty, stays as given.
    if (slash != std::string::npos)
    {
        const std::string textureDir = textureName.substr(0, slash + 1);
        if (!dirname.empty() && textureDir != dirname)
            textureName = dirname + textureName.substr(slash + 1);
    }
    else if (!dirname.empty() && !textureName.empty())
    {
        // A bare file name is placed under the list's directory.
        textureName = dirname + textureName;
    }

    TextureCache* cache = Director::getInstance()->getTextureCache();
    FileUtils* files = FileUtils::getInstance();
    const std::string data = lookUp(dictionary, "textureImageData").asString();
    // With embedded data at hand a missing file is expected: don't report it.
    const bool embeddedReplacesMissingFile = !textureName.empty() && !data.empty() && !files->isFileExist(textureName);
    if (!textureName.empty() && cache && !embeddedReplacesMissingFile)
    {
        // Popup notification is switched off around the load so that a missing file raises none,
        // and is then restored to its former setting.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* texture = cache->addImage(textureName);
        files->setPopupNotify(notify);
        if (texture)
        {
            setTexture(texture);
            return true;
        }
    }

    // Neither a loaded file nor embedded data: the system loads without a texture, and this is not
    // an error.
    if (data.empty())
        return true;

    unsigned char* decodedRaw = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(data.data()),
                                           static_cast<unsigned int>(data.size()), &decodedRaw);
    MallocBuffer decoded(decodedRaw);
    if (!decoded || decodedLength <= 0)
    {
        logError("ParticleSystem: embedded texture of '%s' is not base64", m_plistFile.c_str());
        return false;
    }
    unsigned char* inflatedRaw = nullptr;
    // The decoded bytes are compressed; inflating them gives the image file's bytes, which Image
    // then parses.
    const ssize_t inflatedLength = ZipUtils::inflateMemory(decoded.get(), decodedLength, &inflatedRaw);
    MallocBuffer inflated(inflatedRaw);
    if (!inflated || inflatedLength <= 0)
    {
        logError("ParticleSystem: embedded texture of '%s' does not inflate", m_plistFile.c_str());
        return false;
    }
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image || !image->initWithImageData(inflated.get(), inflatedLength))
    {
        logError("ParticleSystem: embedded texture of '%s' is not an image", m_plistFile.c_str());
        return false;
    }
    // The key joins the list path and the texture name, so two lists embedding an image under the
    // same texture name get separate cache entries.
    Texture2D* texture = cache ? cache->addImage(image.get(), m_plistFile + textureName) : nullptr;
    if (!texture)
    {
        logError("ParticleSystem: embedded texture of '%s' could not be made", m_plistFile.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

// --- texture and blending ---------------------------------------------------

void ParticleSystem::setTexture(Texture2D* texture)
{
    // Same texture again: no re-retain and no blend adjustment.
    if (m_texture.get() == texture)
        return;
    m_texture.reset(texture);
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (m_blendFunc != blendFunc)
    {
        m_blendFunc = blendFunc;
        updateBlendFunc();
    }
}

void ParticleSystem::updateBlendFunc()
{
    // Without a texture nothing is adjusted. A premultiplied-alpha blend is kept only for a
    // premultiplied texture, which also turns on opacity-modifies-RGB. Any other texture
    // downgrades that blend to the non-premultiplied one, and other blend functions are left as
    // set.
    if (!m_texture)
        return;
    m_opacityModifyRGB = false;
    if (m_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
    {
        if (m_texture->hasPremultipliedAlpha())
            m_opacityModifyRGB = true;
        else
            m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return m_blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive)
{
    // Turning additive off picks the alpha blend that matches the texture. The non-premultiplied
    // blend is used only for a texture that lacks premultiplied alpha; otherwise, including with
    // no texture, the premultiplied blend is used.
    if (additive)
        m_blendFunc = BlendFunc::ADDITIVE;
    else if (m_texture && !m_texture->hasPremultipliedAlpha())
        m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    else
        m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
}

// --- simulation -------------------------------------------------------------

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // After the action manager and plain updates.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    // Updates are stopped before Node::onExit runs, so no update reaches a node that is leaving
    // the scene.
    unscheduleUpdate();
    Node::onExit();
}

bool ParticleSystem::addParticle()
{
    // The total may have been raised above the pool without growing it.
    if (m_particleCount >= m_totalParticles || m_particleCount >= m_allocatedParticles)
        return false;
    // A new particle always goes at index m_particleCount, just after the live block.
    initParticle(&m_particles[static_cast<size_t>(m_particleCount)]);
    ++m_particleCount;
    return true;
}

void ParticleSystem::initParticle(Particle* particle)
{
    particle->timeToLive = m_life + m_lifeVar * randomMinus1To1();
    // The negated comparison clamps both negative lifetimes and NaN to 0.
    if (!(particle->timeToLive > 0.0f))
        particle->timeToLive = 0.0f;

    particle->pos.x = m_sourcePosition.x + m_posVar.x * randomMinus1To1();
    particle->pos.y = m_sourcePosition.y + m_posVar.y * randomMinus1To1();

    Color4F start;
    start.r = clamp01(m_startColor.r + m_startColorVar.r * randomMinus1To1());
    start.g = clamp01(m_startColor.g + m_startColorVar.g * randomMinus1To1());
    start.b = clamp01(m_startColor.b + m_startColorVar.b * randomMinus1To1());
    start.a = clamp01(m_startColor.a + m_startColorVar.a * randomMinus1To1());
    Color4F end;
    end.r = clamp01(m_endColor.r + m_endColorVar.r * randomMinus1To1());
    end.g = clamp01(m_endColor.g + m_endColorVar.g * randomMinus1To1());
    end.b = clamp01(m_endColor.b + m_endColorVar.b * randomMinus1To1());
    end.a = clamp01(m_endColor.a + m_endColorVar.a * randomMinus1To1());
    // Each per-second rate is end minus start over the lifetime, so a particle reaches its end
    // values just as it dies: alpha 1 to 0 over 2 s gives -0.5 per second.
    const float ttl = particle->timeToLive;
    particle->color = start;
    particle->deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                            (end.a - start.a) / ttl};

    float startSize = m_startSize + m_startSizeVar * randomMinus1To1();
    if (!(startSize > 0.0f))
        startSize = 0.0f;
    particle->size = startSize;
    // An end size of -1 keeps the start size for the particle's whole life.
    if (m_endSize == -1.0f)
    {
        particle->deltaSize = 0.0f;
    }
    else
    {
        float endSize = m_endSize + m_endSizeVar * randomMinus1To1();
        if (!(endSize > 0.0f))
            endSize = 0.0f;
        particle->deltaSize = (endSize - startSize) / ttl;
    }

    const float startSpin = m_startSpin + m_startSpinVar * randomMinus1To1();
    const float endSpin = m_endSpin + m_endSpinVar * randomMinus1To1();
    particle->rotation = startSpin;
    particle->deltaRotation = (endSpin - startSpin) / ttl;

    // FREE records the emitter's world position at birth and RELATIVE its parent-space position;
    // GROUPED leaves whatever startPos the slot already held, which update does not use.
    if (m_positionType == PositionType::FREE)
        particle->startPos = convertToWorldSpace(Vec2::ZERO);
    else if (m_positionType == PositionType::RELATIVE)
        particle->startPos = m_position;

    // One angle draw serves both modes, as the emit direction in gravity mode and as the starting
    // angle in radius mode.
    const float a = (m_angle + m_angleVar * randomMinus1To1()) * kRadiansPerDegree;

    if (m_emitterMode == Mode::GRAVITY)
    {
        const float s = m_speed + m_speedVar * randomMinus1To1();
        particle->dir = Vec2(std::cos(a) * s, std::sin(a) * s);
        particle->radialAccel = m_radialAccel + m_radialAccelVar * randomMinus1To1();
        particle->tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * randomMinus1To1();
        if (m_rotationIsDir)
            particle->rotation = std::atan2(particle->dir.y, particle->dir.x) * kRadiansToNegativeDegrees;
    }
    else
    {
        const float startRadius = m_startRadius + m_startRadiusVar * randomMinus1To1();
        const float endRadius = m_endRadius + m_endRadiusVar * randomMinus1To1();
        particle->radius = startRadius;
        // An end radius of -1 keeps the radius fixed; otherwise it moves linearly from start to
        // end over the lifetime.
        particle->deltaRadius = m_endRadius == -1.0f ? 0.0f : (endRadius - startRadius) / ttl;
        particle->angle = a;
        particle->angularSpeed = (m_rotatePerSecond + m_rotatePerSecondVar * randomMinus1To1()) * kRadiansPerDegree;
    }
}

void ParticleSystem::stopSystem()
{
    // Emission stops at once, and live particles keep moving and dying in update.
    m_isActive = false;
    m_elapsed = m_duration;
    m_emitCounter = 0.0f;
}

void ParticleSystem::resetSystem()
{
    m_isActive = true;
    m_elapsed = 0.0f;
    // Lifetimes are zeroed rather than records removed, so the next update retires each of them
    // through the usual swap-and-shrink path.
    for (int i = 0; i < m_particleCount; ++i)
        m_particles[static_cast<size_t>(i)].timeToLive = 0.0f;
    m_particleIdx = m_particleCount;
}

void ParticleSystem::update(float dt)
{
    if (m_isActive && m_emissionRate != 0.0f)
    {
        if (m_particleCount < m_totalParticles)
        {
            // Seconds between emissions, with the remainder kept in the accumulator. At 50 per
            // second the spacing is 0.02 s; dt 0.05 emits two particles (0.05 to 0.03 to 0.01) and
            // carries 0.01 s.
            const float rate = 1.0f / m_emissionRate;
            m_emitCounter += dt;
            while (m_particleCount < m_totalParticles && m_emitCounter > rate)
            {
                // addParticle also stops at the allocated pool; breaking out leaves the unspent
                // time in the counter.
                if (!addParticle())
                    break;
                m_emitCounter -= rate;
            }
        }
        m_elapsed += dt;
        // A duration of -1 runs forever; otherwise the system stops once elapsed time passes the
        // duration.
        if (m_duration != -1.0f && m_duration < m_elapsed)
            stopSystem();
    }

    // The index is the loop cursor, and afterwards it is the number of particles handed to
    // updateQuadWithParticle.
    m_particleIdx = 0;
    Vec2 currentPosition;
    if (m_positionType == PositionType::FREE)
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    else if (m_positionType == PositionType::RELATIVE)
        currentPosition = m_position;
    const Mat4 worldToNode = getWorldToNodeTransform();
    const auto flip = static_cast<float>(m_yCoordFlipped);

    while (m_particleIdx < m_particleCount)
    {
        Particle* p = &m_particles[static_cast<size_t>(m_particleIdx)];
        p->timeToLive -= dt;
        if (p->timeToLive > 0.0f)
        {
            if (m_emitterMode == Mode::GRAVITY)
            {
                Vec2 normal;
                // Radial and tangential pushes follow the direction from the emitter origin to the
                // particle. At the origin the normal stays zero, so only gravity applies.
                if (p->pos.x != 0.0f || p->pos.y != 0.0f)
                    normal = p->pos.getNormalized();
                const Vec2 radial = normal * p->radialAccel;
                const Vec2 tangential = Vec2(-normal.y, normal.x) * p->tangentialAccel;
                p->dir += (radial + tangential + m_gravity) * dt;
                // Here flip scales both components of the step, while radius mode scales only y.
                p->pos += p->dir * dt * flip;
            }
            else
            {
                p->angle += p->angularSpeed * dt;
                p->radius += p->deltaRadius * dt;
                // The position is recomputed from the angle and radius each frame, on a circle
                // about the emitter, rather than integrated.
                p->pos.x = -std::cos(p->angle) * p->radius;
                p->pos.y = -std::sin(p->angle) * p->radius * flip;
            }

            // Colour is not clamped during the particle's life.
            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            p->size += p->deltaSize * dt;
            if (!(p->size > 0.0f))
                p->size = 0.0f;
            p->rotation += p->deltaRotation * dt;

            Vec2 newPosition = p->pos;
            // FREE particles stay where they were born in world space. Both the emitter's current
            // and birth positions are mapped into node space, and their difference is subtracted,
            // so moving the emitter does not drag its particles along.
            if (m_positionType == PositionType::FREE)
            {
                Vec3 current(currentPosition.x, currentPosition.y, 0.0f);
                Vec3 start(p->startPos.x, p->startPos.y, 0.0f);
                worldToNode.transformPoint(&current);
                worldToNode.transformPoint(&start);
                newPosition = p->pos - Vec2(current.x - start.x, current.y - start.y);
            }
            else if (m_positionType == PositionType::RELATIVE)
            {
                // The same compensation in parent space, without a transform.
                newPosition = p->pos - (currentPosition - p->startPos);
            }
            updateQuadWithParticle(p, newPosition);
            ++m_particleIdx;
        }
        else
        {
            // The dead slot takes the last live record and the index does not advance, so the
            // copied particle is processed next in this same loop.
            const int last = m_particleCount - 1;
            if (m_particleIdx != last)
                *p = m_particles[static_cast<size_t>(last)];
            --m_particleCount;
            if (m_particleCount == 0 && m_autoRemoveOnFinish)
            {
                unscheduleUpdate();
                // The parent may hold the last reference: touch nothing afterwards.
                if (Node* parent = m_parent)
                    parent->removeChild(this, true);
                return;
            }
        }
    }

    // Runs only when visible, after every live particle's quad has been written.
    if (isVisible())
        postStep();
}

// Draws nothing; a subclass writes each particle's quad here.
void ParticleSystem::updateQuadWithParticle(Particle*, const Vec2&) {}

} // namespace engine
