#pragma once

#include "engine/core/BlendFunc.h"

#include <cstdint>

namespace engine
{
namespace detail
{

/// The material id of quad and triangles commands: XXH32 (seed 0) of the
/// program name, texture name, blend source and blend destination as four
/// little-endian 32-bit values. Commands with equal ids batch.
uint32_t materialID(uint32_t programName, uint32_t textureName, const BlendFunc& blend);

} // namespace detail
} // namespace engine
