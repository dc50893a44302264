#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace engine
{

class Ref;

/// Process-wide registry from a class name to a function creating an
/// instance of that class. Filled at start-up (engine::ui::registerFactoryClasses),
/// read by name afterwards. Main thread only.
class ObjectFactory
{
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    /// One class's entry. Constructing a record registers a copy of it.
    struct Registration
    {
        Registration() = default;
        Registration(const std::string& name, Instance creatorFunction);
        Registration(const Registration&) = default;
        Registration& operator=(const Registration&) = default;
        ~Registration();

        std::string className;
        Instance creator = nullptr;
        InstanceFunc creatorFunc;
    };

    /// Created on first use and never destroyed; null only when allocation failed.
    static ObjectFactory* getInstance();

    virtual ~ObjectFactory();

    /// A name already present keeps its first entry; the new copy is dropped.
    void registerClass(const Registration& registration);
    bool isRegistered(const std::string& name) const;
    /// A new (autoreleased) instance of the class, or null with a log line for
    /// an unknown name or a creator that fails.
    Ref* createObject(const std::string& name) const;
    size_t getClassCount() const { return m_classes.size(); }

private:
    ObjectFactory();

    std::unordered_map<std::string, Registration> m_classes;
};

} // namespace engine
