#pragma once

namespace engine
{

// Easing curves over a progress t from 0 to 1. Ease actions bend their inner
// action's progress through them; the scroll view uses them directly.

/// t to the power `rate`.
float easeIn(float t, float rate);
float sineEaseIn(float t);
float sineEaseOut(float t);
/// Dips below 0 near the start (overshoot 1.70158).
float backEaseIn(float t);
/// Rises above 1 near the end (overshoot 1.70158).
float backEaseOut(float t);
float quartEaseOut(float t);
float quintEaseOut(float t);

} // namespace engine
