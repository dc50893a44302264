#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools
{

/// The two images the scroll view's bar is built from, compiled into the program as base64 text: the caps, a
/// 12 x 6 palette PNG of white whose alpha is an anti-aliased half disc (round upper edge, full lower row), and
/// the body, a 12 x 1 opaque white PNG.
class ScrollBarImages
{
public:
    static std::vector<uint8_t> capPng();
    static std::vector<uint8_t> bodyPng();

    /// The generated header and source declaring and defining `engine::ui::kScrollViewBarCapBase64` and
    /// `engine::ui::kScrollViewBarBodyBase64`; `headerInclude` is how the source includes the header.
    static std::string header();
    static std::string source(const std::string& headerInclude);
};

} // namespace tools
