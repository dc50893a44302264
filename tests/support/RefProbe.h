#pragma once

#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace test
{

/// A bare Ref that appends its name to a log when destroyed, so tests see exactly
/// when and in which order containers release their objects.
class RefProbe : public engine::Ref
{
public:
    RefProbe(std::vector<std::string>* destroyed, std::string name) : m_destroyed(destroyed), m_name(std::move(name)) {}
    ~RefProbe() override
    {
        if (m_destroyed)
            m_destroyed->push_back(m_name);
    }

    const std::string& getName() const { return m_name; }

private:
    std::vector<std::string>* m_destroyed;
    std::string m_name;
};

} // namespace test
