// Feeds arbitrary bytes to the ".fnt" bitmap-font reader, in the text form (FNT_FUZZ_BINARY=0: inputs that
// look binary are turned into text) or the binary form (FNT_FUZZ_BINARY=1: the "BMF" signature is stamped
// over the first bytes). Whatever configuration comes out must be consistent with itself.
#include "engine/core/PoolManager.h"
#include "engine/text/BMFontConfiguration.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
#if FNT_FUZZ_BINARY
    if (bytes.size() < 4)
        bytes.resize(4, 0);
    std::memcpy(bytes.data(), "BMF", 3);
#else
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "BMF", 3) == 0)
        bytes[0] = 'b';
#endif
    auto* configuration = engine::BMFontConfiguration::createWithData(bytes.data(), bytes.size(), "fonts/fuzz.fnt");
    if (configuration)
    {
        // Every id in the set has a character, every character's id is in the set.
        for (const engine::BMFontCharacter& character : configuration->getCharacters())
            if (!configuration->getCharacterSet().count(character.id))
                __builtin_trap();
        if (configuration->getCharacterSet().size() > configuration->getCharacters().size())
            __builtin_trap();
        for (const auto& pair : configuration->getKerning())
            (void)pair.second;
    }
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
