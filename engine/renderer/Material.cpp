/*
 * Keeps a material's techniques alive through RefPtr and tracks which one is current. The current
 * technique is the first one added until setTechnique picks another by name.
 */
#include "engine/renderer/Material.h"

#include "engine/core/Create.h"

#include <new>

namespace engine
{

Material* Material::create()
{
    auto* material = new (std::nothrow) Material();
    return finishCreate(material, true);
}

void Material::addTechnique(Technique* technique)
{
    if (!technique)
        return;
    m_techniques.emplace_back(technique);
    // Only the first non-null technique becomes current; later additions leave the choice
    // unchanged.
    if (!m_currentTechnique)
        m_currentTechnique = technique;
}

Technique* Material::getTechniqueByName(const std::string& name) const
{
    for (const RefPtr<Technique>& technique : m_techniques)
    {
        // Linear search; with duplicate names the earliest added wins.
        if (technique->getName() == name)
            return technique.get();
    }
    return nullptr;
}

bool Material::setTechnique(const std::string& name)
{
    Technique* technique = getTechniqueByName(name);
    if (!technique)
        return false;
    m_currentTechnique = technique;
    return true;
}

} // namespace engine
