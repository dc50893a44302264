#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine
{

class GLProgram;

/// Builds the engine's 28 built-in GL programs on first use and hands them
/// out by name ("ShaderPositionTextureColor_noMVP", "ShaderPositionColor_noMVP",
/// ...; see GLProgram::SHADER_NAME_*). The cache holds one reference to each
/// program. A built-in program that fails to compile or link is logged and
/// left out, so `getGLProgram` never hands out a broken one.
/// Engine thread only; the first request needs the current GL context.
class GLProgramCache : public Ref
{
public:
    /// The cache, created (with all built-in programs) on first call; null when out of memory.
    static GLProgramCache* getInstance();
    /// Releases the cache and so the programs no program state still holds.
    static void destroyInstance();

    ~GLProgramCache() override;

    /// Builds the built-in programs. Returns true. (The Director rebuilds the
    /// lighting programs on "config_file_loaded".)
    bool init();
    void loadDefaultGLPrograms();
    /// Builds the built-in program of `type` (0 to 27) into `program`;
    /// false for an unknown type or when it does not compile or link.
    bool loadDefaultGLProgram(GLProgram* program, int type);
    /// Rebuilds every built-in program in place after a GL context loss (the
    /// old GL names are gone with the context): the objects, and so every
    /// pointer to them, stay the same.
    void reloadDefaultGLPrograms();
    /// Rebuilds the three lighting programs in place with the current light counts.
    void reloadDefaultGLProgramsRelativeToLights();

    /// The program stored under `key`, or null.
    GLProgram* getGLProgram(const std::string& key) const;
    /// Stores `program` under `key` (retained), replacing an earlier one.
    void addGLProgram(GLProgram* program, const std::string& key);

    /// The light-count defines put before the lighting shaders.
    std::string getShaderMacrosForLight() const;

    size_t getProgramCount() const { return m_programs.size(); }

private:
    GLProgramCache() = default;
    void reloadDefaultGLProgram(const char* name, int type, bool contextLost);

    std::unordered_map<std::string, GLProgram*> m_programs;
};

} // namespace engine
