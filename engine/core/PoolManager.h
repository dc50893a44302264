#pragma once

#include "engine/core/AutoreleasePool.h"

#include <vector>

namespace engine
{

/// The stack of autorelease pools. Created on first use with one pool named
/// "engine autorelease pool"; the stack is never empty while it exists.
class PoolManager
{
public:
    static PoolManager* getInstance();
    /// Deletes the pools top first, each releasing its pending objects.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;
    void push(AutoreleasePool* pool);
    /// Removes the top entry; the last step of a pool's destructor.
    void pop();

private:
    PoolManager();
    ~PoolManager();

    std::vector<AutoreleasePool*> m_releasePoolStack;
};

} // namespace engine
