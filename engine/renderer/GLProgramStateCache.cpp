/*
 * Keeps one shared GLProgramState per GLProgram in a process-wide cache created on first use. The
 * cache owns each state through a RefPtr in a map keyed by program pointer, and it creates a state
 * on its first request.
 */
#include "engine/renderer/GLProgramStateCache.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

#include <new>

namespace engine
{

namespace
{
GLProgramStateCache* s_instance = nullptr;
} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!s_instance)
        s_instance = new (std::nothrow) GLProgramStateCache();
    return s_instance;
}

void GLProgramStateCache::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

GLProgramStateCache::~GLProgramStateCache()
{
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (!program)
        return nullptr;

    auto found = m_states.find(program);
    if (found != m_states.end())
        return found->second.get();

    // The cache's reference is the only one once this one goes.
    auto state = RefPtr<GLProgramState>::adopt(new (std::nothrow) GLProgramState());
    if (!state)
        return nullptr;
    if (state->init(program))
        addGLProgramState(program, state.get());
    // When init fails, no entry is added, so null is returned and the adopted reference frees the
    // state on return.
    return m_states.count(program) ? state.get() : nullptr;
}

void GLProgramStateCache::addGLProgramState(GLProgram* program, GLProgramState* state)
{
    removeGLProgramState(program);
    m_states[program].reset(state);
}

bool GLProgramStateCache::removeGLProgramState(GLProgram* program)
{
    auto found = m_states.find(program);
    if (found == m_states.end())
        return false;
    // The reference is moved out before erase, so the state is released only after its map entry
    // is gone.
    const RefPtr<GLProgramState> state = std::move(found->second);
    m_states.erase(found);
    return true;
}

void GLProgramStateCache::removeAllGLProgramState()
{
    // Moving the map into a local leaves m_states empty while the states are released.
    auto states = std::move(m_states);
    m_states.clear();
    states.clear();
}

} // namespace engine
