/*
 * Declares a scale action whose start, end and delta fields are protected so that a subclass can
 * give the end values its own meaning; they hold defaults until startWithTarget fills them.
 */
#pragma once

#include "engine/scene/actions/ActionInterval.h"

namespace engine
{

/// Scales the node to the given scales.
class ScaleTo : public ActionInterval
{
public:
    /// X, Y and Z.
    static ScaleTo* create(float duration, float scale);
    /// Z 1.
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    static ScaleTo* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    /// None: null.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Protected so that subclasses such as ScaleBy can initialise through it.
    bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

    float m_startScaleX = 1.0f;
    float m_startScaleY = 1.0f;
    float m_startScaleZ = 1.0f;
    float m_endScaleX = 1.0f;
    float m_endScaleY = 1.0f;
    float m_endScaleZ = 1.0f;
    // End minus start per axis, computed at start so that update only has to multiply by t.
    float m_deltaX = 0.0f;
    float m_deltaY = 0.0f;
    float m_deltaZ = 0.0f;
};

} // namespace engine
