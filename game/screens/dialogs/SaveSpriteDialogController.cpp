/*
 * Copies an image file into the player's pictures folder and reports the result in an alert.
 * picturesFolder picks a base folder in this order: the XDG_PICTURES_DIR variable, then the
 * user-dirs file, then $HOME/Pictures. It then appends the bundle id. save reads the source,
 * creates that folder when needed, picks the first unused "image-NNNN.png" name and writes the
 * file. showDialog then shows one of two texts.
 */
#include "game/screens/dialogs/SaveSpriteDialogController.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Image.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include <cstdlib>
#include <fstream>

namespace
{

// Adds a '/' only when one is missing; an empty string stays empty, so a base folder never turns
// into "/".
std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

/// XDG_PICTURES_DIR from the user-dirs file: a line `XDG_PICTURES_DIR="$HOME/Pictures"`.
std::string userDirsPictures(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to "<home>/.config", so the file read is
    // "<home>/.config/user-dirs.dirs".
    const std::string file = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    // Only the first XDG_PICTURES_DIR line counts: it returns whether or not its value is usable,
    // and later lines are never read.
    while (std::getline(in, line))
    {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // Surrounding quotes are removed only when both are there; a single quote character (size
        // 1) is left as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading "$HOME" is replaced: with home "/home/a", "$HOME/Pictures" becomes
        // "/home/a/Pictures".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // Only absolute folders: anything else is not a setting we understand.
        return !value.empty() && value[0] == '/' ? value : std::string();
    }
    return std::string();
}

} // namespace

SaveSpriteDialogController* SaveSpriteDialogController::sharedDialogHelper()
{
    static SaveSpriteDialogController instance;
    return &instance;
}

std::string SaveSpriteDialogController::picturesFolder()
{
    std::string base;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures)
        base = pictures;
    else
    {
        const char* home = std::getenv("HOME");
        // With no HOME, paths are relative to the working directory ("./Pictures").
        const std::string homeDir = home && *home ? home : ".";
        base = userDirsPictures(homeDir);
        if (base.empty())
            base = homeDir + "/Pictures";
    }
    // For example, base "/home/a/Pictures" gives "/home/a/Pictures/<bundle id>/".
    return withSlash(base) + engine::FileUtils::getBundleIdentifier() + "/";
}

void SaveSpriteDialogController::showDialog(const std::string& path)
{
    const bool saved = save(path);
    engine::DVLAlertController::presentSimpleAlertControllerWithTitle("", saved ? kSavedText : kFailedText);
}

bool SaveSpriteDialogController::save(const std::string& path)
{
    // adopt takes over the reference that new created, so the image is released when this function
    // returns on any path.
    engine::RefPtr<engine::Image> image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    if (path.empty() || !image->initWithImageFile(path))
    {
        engine::logWarning("SaveSpriteDialogController: cannot read the image %s", path.c_str());
        return false;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = picturesFolder();
    // An existing folder is used as is; the folder is created only when it is absent.
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder))
    {
        engine::logWarning("SaveSpriteDialogController: cannot make the folder %s", folder.c_str());
        return false;
    }
    std::string target;
    // Picks the first free number: if image-0001.png and image-0002.png exist, target becomes
    // image-0003.png. %04d pads to four digits, so 12345 gives "image-12345".
    for (int number = 1; number < 100000; ++number)
    {
        // Pictures of the player, not resources: the extension stands apart.
        target = folder + engine::StringUtils::format("image-%04d", number) + ".png";
        if (!files->isFileExist(target))
            break;
    }
    if (!image->saveToFile(target, false))
    {
        engine::logWarning("SaveSpriteDialogController: cannot write %s", target.c_str());
        return false;
    }
    // Set only after a write succeeds; failed saves keep the previous path.
    m_lastSavedPath = target;
    return true;
}
