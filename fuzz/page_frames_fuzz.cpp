// Feeds arbitrary bytes to the game's side of the page reader: its answer's frames. Whatever reads whole writes
// the same frames back.
#include "game/pagereader/WebPageText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string frames(reinterpret_cast<const char*>(data), size);
    WebPageText page;
    if (WebPageText::fromFrames(frames, page) == WebPageText::FramesResult::Read && page.toFrames() != frames)
        std::abort();
    return 0;
}
