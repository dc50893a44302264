#include "game/data/Localizable.h"

#include "engine/core/FileUtils.h"

std::string localizedString(const std::string& key)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Read each time: the table is small and a lookup is rare (alerts).
    if (!files->isFileExist("Localizable.plist"))
        return std::string();
    const engine::ValueMap texts = files->getValueMapFromFile("Localizable.plist");
    auto found = texts.find(key);
    return found == texts.end() ? std::string() : found->second.asString();
}
