#pragma once

#include <stdexcept>
#include <string>

namespace content::art
{

/// Stops the generation: a picture that cannot be drawn as meant (a glyph the font lacks, a font
/// that cannot be found). Drawing code throws it; the generator reports `what()` and fails.
class ArtError : public std::runtime_error
{
public:
    explicit ArtError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace content::art
