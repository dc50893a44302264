#pragma once

#include <atomic>
#include <cstdint>

namespace engine
{

/// Base of every shared engine object: an intrusive reference count.
///
/// An object is born with a count of 1 (owned by its creator). `retain` and
/// `release` change the count; the `release` that brings it to 0 deletes the
/// object at once. `autorelease` hands one pending `release` to the current
/// autorelease pool, which the Director clears after every drawn frame.
///
/// The count is atomic: the HTTP worker and the engine thread both retain and
/// release requests. Everything else about a Ref is engine-thread only.
class Ref
{
public:
    void retain();
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const;

    /// Process-wide construction number: the first Ref ever built gets 1.
    uint32_t getObjectId() const { return m_id; }

    int getScriptId() const { return m_scriptId; }
    void* getScriptObject() const { return m_scriptObject; }

    virtual ~Ref();

protected:
    Ref();

public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    friend class AutoreleasePool;

    std::atomic<uint32_t> m_referenceCount{1};
#ifndef NDEBUG
    // Releases that autorelease pools still owe this object (debug builds):
    // a delete before they are paid means a pool will touch freed memory.
    std::atomic<uint32_t> m_pendingAutoreleases{0};
#endif
    uint32_t m_id;
    int m_scriptId = 0;
    void* m_scriptObject = nullptr;
};

/// Pointer to a member function of a Ref taking the frame time: the selector
/// type of timers and actions.
using SEL_SCHEDULE = void (Ref::*)(float);

} // namespace engine
