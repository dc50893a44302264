#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <string>

namespace engine
{

/// Engine settings and, once probed, what the GPU can do.
///
/// The dictionary holds the four "engine." keys from construction and the
/// "gl." facts after `gatherGPUInfo`; nothing loads a configuration file, so
/// the Director's own keys ("engine.fps", ...) always take their defaults.
/// Until the probe every capability answers false and the maximum texture
/// size is 0, so GL set-up before it takes the plain-buffer (no VAO) path.
/// Engine thread only; the probe needs the current GL context.
class Configuration : public Ref
{
public:
    /// The singleton, created and initialised on first call (null when out of memory).
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override = default;

    /// Stores the engine keys; returns true.
    bool init();

    /// The value of `key`, or `defaultValue` when it is not set (nothing is inserted).
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    void setValue(const std::string& key, const Value& value);

    /// Reads the GL driver's names, limits and extensions into the fields and
    /// the dictionary. Needs a current GL context.
    void gatherGPUInfo();
    /// The extension part of the probe, from an extension text (null: none).
    void gatherExtensionInfo(const char* extensions);

    /// The whole dictionary as Value::getDescription prints a map.
    std::string getInfo() const;

    int getMaxTextureSize() const { return m_maxTextureSize; }
    int getMaxTextureUnits() const { return m_maxTextureUnits; }
    int getMaxSamplesAllowed() const { return m_maxSamplesAllowed; }
    bool supportsNPOT() const { return m_supportsNPOT; }
    bool supportsPVRTC() const { return m_supportsPVRTC; }
    /// Always false: ETC textures are decoded in software.
    bool supportsETC() const { return false; }
    /// Always false: S3TC textures are decoded in software.
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return m_supportsATITC; }
    bool supportsBGRA8888() const { return m_supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_supportsDiscardFramebuffer; }
    /// Whether vertex-array objects can be used (and shared between draws).
    bool supportsShareableVAO() const { return m_supportsShareableVAO; }
    int getMaxSupportDirLightInShader() const { return m_maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return m_maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return m_maxSpotLightInShader; }

private:
    Configuration() = default;
    bool checkForGLExtension(const char* name) const;

    int m_maxTextureSize = 0;
    bool m_supportsPVRTC = false;
    bool m_supportsETC1 = false;
    bool m_supportsS3TC = false;
    bool m_supportsATITC = false;
    bool m_supportsNPOT = false;
    bool m_supportsBGRA8888 = false;
    bool m_supportsDiscardFramebuffer = false;
    bool m_supportsShareableVAO = false;
    int m_maxSamplesAllowed = 0;
    int m_maxTextureUnits = 0;
    // A copy: the driver's text is only valid while its context lives.
    std::string m_glExtensions;
    bool m_hasGLExtensions = false;
    int m_maxDirLightInShader = 1;
    int m_maxPointLightInShader = 1;
    int m_maxSpotLightInShader = 1;
    ValueMap m_valueDict;
};

} // namespace engine
