// Feeds arbitrary bytes to the web page reader: the depth bound, the watched parse and the walk for its text.
#include "game/screens/web/BoundedHtmlParse.h"
#include "game/screens/web/HtmlDepthBound.h"
#include "game/screens/web/WebPageText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string html(reinterpret_cast<const char*>(data), size);
    // A small bound, so that short inputs reach it.
    constexpr size_t kBound = 8;
    constexpr size_t kWatch = kBound + 32;
    const BoundedHtmlParse parsed(HtmlDepthBound::apply(html, kBound), kWatch);
    if (parsed.getDepth() > kWatch + 1)
        std::abort();
    WebPageText::parse(html, "http://maker.example/a/b");
    return 0;
}
