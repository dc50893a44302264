#pragma once

#include "engine/core/Color3B.h"

#include <string>

/// A word the typewriter label draws in its own colour.
struct KeywordDataSet
{
    std::string keyword; // UTF-8
    engine::Color3B color;
};
