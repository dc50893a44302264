#pragma once

#include <string>

/// Saves an image file to the player's pictures and reports the result in an
/// alert without title ("保存しました。" or "画像の保存に失敗しました。", one
/// "OK" button that does nothing more).
///
/// The pictures folder stands for the photo album: a PNG in
/// `$XDG_PICTURES_DIR/<bundle id>/` (the user-dirs setting when the variable
/// is unset, else ~/Pictures), named "image-NNNN.png" with the first free
/// number. Main thread only.
class SaveSpriteDialogController
{
public:
    static constexpr const char* kSavedText = "保存しました。";
    static constexpr const char* kFailedText = "画像の保存に失敗しました。";

    /// Created on first use, never destroyed.
    static SaveSpriteDialogController* sharedDialogHelper();

    /// Reads the image at `path` (UTF-8; PNG, JPEG, TIFF or WebP) and saves it.
    void showDialog(const std::string& path);

    /// The folder images are saved to, with a trailing '/'.
    static std::string picturesFolder();
    /// The file the last successful save wrote; empty before any.
    const std::string& getLastSavedPath() const { return m_lastSavedPath; }

private:
    SaveSpriteDialogController() = default;

    bool save(const std::string& path);

    std::string m_lastSavedPath;
};
