/*
 * Builds techniques bound to a material, which also becomes their parent render state, and holds
 * their retained passes in draw order with bounds-checked lookup by index.
 */
#include "engine/renderer/Technique.h"

#include "engine/core/Create.h"
#include "engine/renderer/Material.h"

#include <new>

namespace engine
{

Technique* Technique::create(Material* material, const std::string& name)
{
    auto* technique = new (std::nothrow) Technique();
    if (!technique)
        return nullptr;
    technique->m_material = material;
    technique->m_name = name;
    technique->setParent(material);
    return finishCreate(technique, true);
}

void Technique::addPass(Pass* pass)
{
    if (pass)
        m_passes.emplace_back(pass);
}

Pass* Technique::getPassByIndex(ssize_t index) const
{
    // Negative and past-the-end indices both give null, so callers need no check of their own.
    if (index < 0 || index >= getPassCount())
        return nullptr;
    return m_passes[static_cast<size_t>(index)].get();
}

} // namespace engine
