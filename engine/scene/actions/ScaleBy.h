#pragma once

#include "engine/scene/actions/ScaleTo.h"

namespace engine
{

/// Multiplies the node's scales by the given factors.
class ScaleBy : public ScaleTo
{
public:
    /// Z factor 1.
    static ScaleBy* create(float duration, float factorX, float factorY);
    static ScaleBy* create(float duration, float factorX, float factorY, float factorZ);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

} // namespace engine
