#pragma once

#include "engine/core/Create.h"
#include "engine/scene/actions/ExtraAction.h"

#include <cstdarg>
#include <new>
#include <utility>

namespace engine::detail
{

/// The two-phase creation every action shares: `init` runs on a freshly
/// allocated object; success autoreleases it, failure deletes it and gives null.
template <class T, class Init> T* createAutoreleased(Init&& init)
{
    return finishCreate(new (std::nothrow) T(), std::forward<Init>(init));
}

/// For actions whose initialisation cannot fail.
template <class T> T* createAutoreleased()
{
    return createAutoreleased<T>([](T*) { return true; });
}

/// Folds a null-terminated list from the left into pairs of `T` (a sequence
/// or a spawn): (a, b, c) becomes ((a, b), c); a single action is paired with
/// an ExtraAction. Null when `action1` is null.
template <class T> T* foldActionList(FiniteTimeAction* action1, va_list args)
{
    if (!action1)
        return nullptr;
    FiniteTimeAction* next = va_arg(args, FiniteTimeAction*);
    if (!next)
        return T::createWithTwoActions(action1, ExtraAction::create());

    T* pair = T::createWithTwoActions(action1, next);
    while ((next = va_arg(args, FiniteTimeAction*)) != nullptr)
        pair = T::createWithTwoActions(pair, next);
    return pair;
}

} // namespace engine::detail
