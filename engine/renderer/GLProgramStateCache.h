#pragma once

#include "engine/core/RefPtr.h"

#include <cstddef>
#include <unordered_map>

namespace engine
{

class GLProgram;
class GLProgramState;

/// One shared GLProgramState per program. The cache holds one reference to
/// each state; callers that keep a state retain it. Engine thread only.
class GLProgramStateCache
{
public:
    /// The cache, created on first use (null when out of memory).
    static GLProgramStateCache* getInstance();
    /// Releases every state and deletes the cache.
    static void destroyInstance();

    ~GLProgramStateCache();

    /// The state of `program`, created and cached on first request (null
    /// for a null program or when out of memory).
    GLProgramState* getGLProgramState(GLProgram* program);
    /// Caches `state` for `program`, replacing (and releasing) an earlier one.
    void addGLProgramState(GLProgram* program, GLProgramState* state);
    /// Releases the state of `program`; returns whether there was one.
    bool removeGLProgramState(GLProgram* program);
    void removeAllGLProgramState();
    size_t getStateCount() const { return m_states.size(); }

private:
    GLProgramStateCache() = default;
    std::unordered_map<GLProgram*, RefPtr<GLProgramState>> m_states;
};

} // namespace engine
