#pragma once

#include "support/FakeView.h"

#include <cstdint>
#include <vector>

namespace test
{

/// A GL view with no surface that records every call of its touch entry
/// points before handling it as any view does.
class RecordingView : public FakeView
{
public:
    enum class Phase
    {
        BEGAN,
        MOVED,
        ENDED,
        CANCELLED,
    };

    struct Call
    {
        Phase phase;
        std::vector<intptr_t> ids;
        std::vector<float> xs;
        std::vector<float> ys;
    };

    /// Autoreleased, with a frame of width x height pixels.
    static RecordingView* create(float width, float height);

    void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]) override;
    void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]) override;
    void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]) override;
    void handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]) override;

    std::vector<Call> calls;

private:
    RecordingView() = default;
    void record(Phase phase, int count, const intptr_t ids[], const float xs[], const float ys[]);
};

} // namespace test
