#pragma once

#include "engine/core/RefPtr.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/RenderState.h"

#include <sys/types.h> // Required for: ssize_t

#include <string>
#include <vector>

namespace engine
{

class Material;

/// A named way to draw a material: its passes, drawn in order. Its parent
/// render state is the material. Engine thread only.
class Technique : public RenderState
{
public:
    /// A technique of `material` (borrowed: the material holds its
    /// techniques); autoreleased.
    static Technique* create(Material* material, const std::string& name = "");

    /// Retained; nothing for null.
    void addPass(Pass* pass);
    const std::vector<RefPtr<Pass>>& getPasses() const { return m_passes; }
    ssize_t getPassCount() const { return static_cast<ssize_t>(m_passes.size()); }
    /// Null outside 0..count-1.
    Pass* getPassByIndex(ssize_t index) const;
    const std::string& getName() const { return m_name; }
    Material* getMaterial() const { return m_material; }

private:
    Technique() = default;

    Material* m_material = nullptr; // the owner
    std::string m_name;
    std::vector<RefPtr<Pass>> m_passes;
};

} // namespace engine
