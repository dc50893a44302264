#include "engine/renderer/Configuration.h"

#include <new>

namespace engine
{

namespace
{
Configuration* s_sharedConfiguration = nullptr;
} // namespace

Configuration* Configuration::getInstance()
{
    if (!s_sharedConfiguration)
        s_sharedConfiguration = new (std::nothrow) Configuration();
    return s_sharedConfiguration;
}

void Configuration::destroyInstance()
{
    if (s_sharedConfiguration)
        s_sharedConfiguration->release();
    s_sharedConfiguration = nullptr;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto found = m_valueDict.find(key);
    return found == m_valueDict.end() ? defaultValue : found->second;
}

void Configuration::setValue(const std::string& key, const Value& value)
{
    m_valueDict[key] = value;
}

void Configuration::gatherGPUInfo()
{
}

} // namespace engine
