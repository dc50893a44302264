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
        return found->second;

    auto* state = new (std::nothrow) GLProgramState();
    if (!state)
        return nullptr;
    if (state->init(program))
        addGLProgramState(program, state);
    // The cache's reference is the only one now.
    state->release();
    return m_states.count(program) ? state : nullptr;
}

void GLProgramStateCache::addGLProgramState(GLProgram* program, GLProgramState* state)
{
    removeGLProgramState(program);
    state->retain();
    m_states[program] = state;
}

bool GLProgramStateCache::removeGLProgramState(GLProgram* program)
{
    auto found = m_states.find(program);
    if (found == m_states.end())
        return false;
    GLProgramState* state = found->second;
    m_states.erase(found);
    state->release();
    return true;
}

void GLProgramStateCache::removeAllGLProgramState()
{
    auto states = std::move(m_states);
    m_states.clear();
    for (auto& entry : states)
        entry.second->release();
}

} // namespace engine
