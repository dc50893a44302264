#pragma once

#include <string>

/// The overlaps a screen means to show (a badge on a cell, a caption on a
/// picture), each with its reason, in one table (IntendedOverlaps.cpp) that
/// the layout check reads. The list stays short: a defect is fixed, not
/// listed.
class IntendedOverlaps
{
public:
    /// Whether `screen` (the class of its first layer) shows the nodes named
    /// `first` and `second` (as the layout check names them: "label 'TEXT'",
    /// "button 'PICTURE'", in either order) over each other on purpose.
    static bool allows(const std::string& screen, const std::string& first, const std::string& second);
};
