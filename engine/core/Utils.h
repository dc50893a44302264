#pragma once

namespace engine::utils
{

/// Reads a number from `text` by the C locale's rules, whatever the process locale:
/// saved files always use a decimal point. Null gives 0.0. Only the first 255
/// characters are read, and at most 7 digits after the first decimal point.
double atof(const char* text);

} // namespace engine::utils
