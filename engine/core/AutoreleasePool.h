#pragma once

#include <string>
#include <vector>

namespace engine
{

class Ref;

/// A named list of objects that each owe one `release`. The pool registers
/// itself on the PoolManager's stack when built and pops it when destroyed,
/// so pools must be destroyed in the reverse order of their construction.
class AutoreleasePool
{
public:
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    /// Appends without checks: an object added twice is released twice.
    void addObject(Ref* object);

    /// Releases every object in the order it was added. Objects autoreleased
    /// while this runs (by destructors) wait for the next clear.
    void clear();

    bool contains(const Ref* object) const;
    size_t getObjectCount() const { return m_managedObjects.size(); }
    const std::string& getName() const { return m_name; }

private:
    std::vector<Ref*> m_managedObjects;
    std::string m_name;
};

} // namespace engine
