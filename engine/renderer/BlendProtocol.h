#pragma once

#include "engine/core/BlendFunc.h"

namespace engine
{

/// Nodes whose drawing blends with a settable function.
class BlendProtocol
{
public:
    virtual ~BlendProtocol() = default;

    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace engine
