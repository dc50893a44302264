/*
 * A depth counter and an exceeded flag, both per thread, are shared by every NestingGuard on that
 * thread. Construction counts one level in and destruction counts one level out.
 */
#include "engine/core/NestingGuard.h"

#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"

namespace engine::detail
{

namespace
{
thread_local int t_depth = 0;
thread_local bool t_exceeded = false;
} // namespace

NestingGuard::NestingGuard(const char* what)
{
    ++t_depth;
    // The flag check means only the first level past the limit logs a warning.
    if (t_depth > PropertyList::kMaxDepth && !t_exceeded)
    {
        t_exceeded = true;
        logWarning("%s: nesting deeper than %d levels (a container holding itself?); gave up", what,
                   PropertyList::kMaxDepth);
    }
}

NestingGuard::~NestingGuard()
{
    if (--t_depth == 0)
        t_exceeded = false;
}

bool NestingGuard::exceeded() const
{
    return t_exceeded;
}

} // namespace engine::detail
