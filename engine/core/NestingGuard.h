#pragma once

namespace engine::detail
{

/// Counts how deep a recursive walk over containers (clone, value
/// conversion) has gone on this thread. A container that holds itself would
/// recurse until the stack overflows; past PropertyList::kMaxDepth levels the
/// walk gives up instead: `exceeded` turns true for every level of that walk
/// (one warning names `what`), and the outermost level resets it.
class NestingGuard
{
public:
    explicit NestingGuard(const char* what);
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    bool exceeded() const;
};

} // namespace engine::detail
