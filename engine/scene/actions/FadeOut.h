#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/FadeTo.h"

namespace engine
{

/// Fades the node out to transparent; made by `reverse`, it fades
/// back to where its source fade began.
class FadeOut : public FadeTo
{
public:
    static FadeOut* create(float duration);

    /// The fade this one reverses (retained); its start opacity becomes the
    /// target opacity here.
    void setReverseAction(FadeTo* source) { m_reverseSource.reset(source); }

    /// A copy without reverse source.
    FadeOut* clone() const override;
    /// A FadeIn of the same duration that fades back to the opacity the node had when this fade started.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    RefPtr<FadeTo> m_reverseSource;
};

} // namespace engine
