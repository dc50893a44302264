/*
 * Maps class names to creator functions in an unordered_map held by a singleton that is never
 * freed. A Registration built with a name and a function registers a copy of itself, and
 * createObject looks the name up and calls whichever creator the entry holds.
 */
#include "engine/ui/ObjectFactory.h"

#include "engine/core/Log.h"

#include <new>

namespace engine
{

ObjectFactory::Registration::Registration(const std::string& name, Instance creatorFunction)
    : className(name), creator(creatorFunction)
{
    // Registration is skipped when the singleton could not be allocated.
    if (ObjectFactory* factory = ObjectFactory::getInstance())
        factory->registerClass(*this);
}

ObjectFactory::Registration::~Registration()
{
    className.clear();
    creator = nullptr;
    creatorFunc = nullptr;
}

ObjectFactory* ObjectFactory::getInstance()
{
    // Never destroyed: records may still be registered or read during exit.
    static ObjectFactory* instance = new (std::nothrow) ObjectFactory();
    return instance;
}

ObjectFactory::ObjectFactory()
{
    m_classes.max_load_factor(1.0f);
}

ObjectFactory::~ObjectFactory()
{
    m_classes.clear();
}

void ObjectFactory::registerClass(const Registration& registration)
{
    // emplace leaves an existing key untouched, so the first registration of a name wins.
    m_classes.emplace(registration.className, registration);
}

bool ObjectFactory::isRegistered(const std::string& name) const
{
    return m_classes.find(name) != m_classes.end();
}

Ref* ObjectFactory::createObject(const std::string& name) const
{
    const auto found = m_classes.find(name);
    if (found == m_classes.end())
    {
        logWarning("ObjectFactory: no class registered under the name '%s'", name.c_str());
        return nullptr;
    }
    const Registration& registration = found->second;
    Ref* object = nullptr;
    // The plain function pointer is tried before the std::function.
    if (registration.creator)
        object = registration.creator();
    else if (registration.creatorFunc)
        object = registration.creatorFunc();
    if (!object)
        logWarning("ObjectFactory: creating an instance of '%s' failed", name.c_str());
    return object;
}

} // namespace engine
