#pragma once

/// Where the aquarium's first tutorial stands its bubble and puts the creatures the bubble points at, so that
/// neither hides the other on any screen height.
///
/// The bubble stays at its own place while that leaves the tutorial creature at the tank's centre (the egg and
/// each stage it grows into) and a band of catchable creatures under it in sight. Otherwise it rises, up to the
/// title row, just clear of the centre creature; and it shrinks (not below `LayoutFit::kLeastScale`) where the
/// room under the title row is less than its height, or where the band left under it for the catchable creatures
/// is thinner than `kLeastBand`. The catchable creatures of the tutorial keep to their own range of heights where
/// it has `kLeastBand` of room under the bubble, else they may come down to just over the item button.
///
/// Heights are in design points from the bottom of the screen; pure arithmetic, any thread.
class AquariumTutorialLayout
{
public:
    /// The least span of heights left for the catchable creatures' centres.
    static constexpr float kLeastBand = 16.0f;

    struct Input
    {
        /// The bubble's unscaled height and the centre height of its own place.
        float bubbleHeight = 0.0f;
        float homeY = 0.0f;
        /// Nothing of the tutorial goes below this (the top of the item button) or above this (the bottom of
        /// the title row).
        float floor = 0.0f;
        float ceiling = 0.0f;
        /// The top of the tutorial creature at the tank's centre, at its tallest stage and bobbing.
        float centreTop = 0.0f;
        /// How far a catchable creature, its ring and its hand reach below and above its centre, bobbing.
        float catchBelow = 0.0f;
        float catchAbove = 0.0f;
        /// The catchable creatures' own range of centre heights.
        float catchLow = 0.0f;
        float catchHigh = 0.0f;
    };

    struct Result
    {
        float bubbleY = 0.0f;
        float bubbleScale = 1.0f;
        /// The range of centre heights of the tutorial's catchable creatures (`low` <= `high`).
        float catchLow = 0.0f;
        float catchHigh = 0.0f;
    };

    static Result compute(const Input& in);
};
