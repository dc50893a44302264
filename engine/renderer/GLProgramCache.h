#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine
{

class GLProgram;

/// Holds the engine's 28 built-in GL programs and hands them out by name
/// ("ShaderPositionTextureColor_noMVP", "ShaderPositionColor_noMVP", ...; see
/// GLProgram::SHADER_NAME_*). The cache holds one reference to each program.
/// Each built-in program is compiled and linked when it is first asked for: a
/// game uses a few of them, and each costs milliseconds with a software GL. One
/// that fails to compile or link is logged and left out, so `getGLProgram`
/// never hands out a broken one.
/// Engine thread only; the first request for a program needs the current GL context.
class GLProgramCache : public Ref
{
public:
    /// The cache, created (with all built-in programs, not yet built) on first call; null when out of memory.
    static GLProgramCache* getInstance();
    /// Releases the cache and so the programs no program state still holds.
    static void destroyInstance();

    ~GLProgramCache() override;

    /// Makes the built-in programs. Returns true. (The Director rebuilds the
    /// lighting programs on "config_file_loaded".)
    bool init();
    /// Makes the built-in programs missing from the cache; each is built at its first request.
    void loadDefaultGLPrograms();
    /// Builds the built-in program of `type` (0 to 27) into `program`;
    /// false for an unknown type or when it does not compile or link.
    bool loadDefaultGLProgram(GLProgram* program, int type);
    /// Rebuilds every built built-in program in place after a GL context loss
    /// (the old GL names are gone with the context): the objects, and so every
    /// pointer to them, stay the same.
    void reloadDefaultGLPrograms();
    /// Rebuilds the three lighting programs in place with the current light
    /// counts (those not built yet get them when they are).
    void reloadDefaultGLProgramsRelativeToLights();

    /// The program stored under `key`, built first if it is a built-in program
    /// not built yet; null when there is none or it does not build.
    GLProgram* getGLProgram(const std::string& key);
    /// Stores `program` under `key` (retained), replacing an earlier one.
    void addGLProgram(GLProgram* program, const std::string& key);

    /// The light-count defines put before the lighting shaders.
    std::string getShaderMacrosForLight() const;

    size_t getProgramCount() const { return m_programs.size(); }

private:
    GLProgramCache() = default;
    void reloadDefaultGLProgram(const char* name, int type, bool contextLost);

    std::unordered_map<std::string, RefPtr<GLProgram>> m_programs;
    /// Built-in programs in m_programs not built yet, by name: their types.
    std::unordered_map<std::string, int> m_unbuilt;
};

} // namespace engine
