/*
 * Tests the sprite-save helper. It copies a PNG into a bundle-named folder under the pictures
 * directory and numbers each save so a second one gets a new name. It shows a one-button alert
 * with the saved or failed text. It finds the pictures directory from XDG_PICTURES_DIR, then the
 * user-dirs file, then HOME. The fixture points XDG_PICTURES_DIR at the test's temporary folder
 * before each test and removes it afterwards. Each test builds its own picture with writePicture
 * and can check the written file's first bytes with readHead.
 */
#include "game/screens/dialogs/SaveSpriteDialogController.h"

#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"

#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "tests/game/screens/DialogFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

class SaveSpriteDialogTest : public test::DialogTest
{
protected:
    // The base setup runs first so `dir` exists. The third argument of setenv is 1, so any value
    // already in the environment is overwritten.
    void SetUp() override
    {
        DialogTest::SetUp();
        setenv("XDG_PICTURES_DIR", dir.file("pictures").c_str(), 1);
    }
    void TearDown() override
    {
        // The variable is removed before the base teardown so it does not carry over into later
        // tests in the same process.
        unsetenv("XDG_PICTURES_DIR");
        DialogTest::TearDown();
    }

    /// A 3 x 2 RGBA picture.
    std::string writePicture()
    {
        test::PngSpec spec;
        spec.width = 3;
        spec.height = 2;
        // The rows are emptied so that only the 2 rows of 3 pixels appended below make up the
        // picture.
        spec.rows.clear();
        for (int y = 0; y < 2; ++y)
        {
            // Each pixel is four bytes in the order R, G, B, A. Red follows x (0, 80, 160) and
            // green follows y (0, 100), while blue and alpha stay fixed, giving 24 bytes before
            // encoding.
            for (int x = 0; x < 3; ++x)
                spec.rows.insert(spec.rows.end(), {uint8_t(80 * x), uint8_t(100 * y), 200, 255});
        }
        const test::Bytes png = test::makePng(spec);
        const std::string path = dir.file("shot.png");
        // Binary mode keeps the encoded bytes exactly as makePng returned them.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return path;
    }

    // Reads at most the first 8 bytes of the file.
    static std::string readHead(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        char head[8] = {};
        in.read(head, 8);
        // gcount limits the result to the bytes actually read. A missing or shorter file therefore
        // yields a shorter string and fails the signature comparison, rather than matching on zero
        // padding.
        return std::string(head, static_cast<size_t>(in.gcount()));
    }
};

TEST_F(SaveSpriteDialogTest, SavesAPngIntoTheBundleFolderOfThePicturesAndSaysSo)
{
    // The helper is a shared instance, so both saves in this test count toward the same numbering.
    SaveSpriteDialogController* saver = SaveSpriteDialogController::sharedDialogHelper();
    const std::string picture = writePicture();
    saver->showDialog(picture);

    // The expected folder is the pictures directory, then the bundle identifier, each followed by
    // a slash.
    const std::string folder = dir.file("pictures") + "/" + engine::FileUtils::getBundleIdentifier() + "/";
    EXPECT_EQ(SaveSpriteDialogController::picturesFolder(), folder);
    // The first save into an empty folder is numbered 0001, zero-padded to four digits.
    EXPECT_EQ(saver->getLastSavedPath(), folder + "image-0001.png");
    // These are the eight bytes of the standard PNG file signature, so the saved file is a PNG and
    // not just a file with a PNG name.
    EXPECT_EQ(readHead(saver->getLastSavedPath()), "\x89PNG\r\n\x1a\n");
    engine::RefPtr<engine::Image> saved = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    // Decoding the copy back checks that the 3 x 2 size written by writePicture survives the save.
    ASSERT_TRUE(saved->initWithImageFile(saver->getLastSavedPath()));
    EXPECT_EQ(saved->getWidth(), 3);
    EXPECT_EQ(saved->getHeight(), 2);

    engine::DVLAlertController* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    // The alert has no title; only its message tells the user what happened.
    EXPECT_EQ(alert->getTitle(), "");
    EXPECT_EQ(alert->getMessage(), SaveSpriteDialogController::kSavedText);
    EXPECT_EQ(actionTitles(alert), (std::vector<std::string>{"OK"}));
    frame();
    tapButton(alert, 0);
    // Tapping its only button leaves no alert on top.
    EXPECT_EQ(topAlert(), nullptr);

    // A second save never writes over the first.
    saver->showDialog(picture);
    // The numbering continues from the file already in the folder, so the second save becomes
    // 0002.
    EXPECT_EQ(saver->getLastSavedPath(), folder + "image-0002.png");
}

TEST_F(SaveSpriteDialogTest, UnreadableImageOrFolderShowsTheFailureText)
{
    struct Case
    {
        const char* what;
        bool pictureReadable;
        bool folderWritable;
    };
    // The first case leaves the picture unwritten. The second keeps a good picture but points the
    // pictures directory at a plain file.
    const Case cases[] = {{"missing image", false, true}, {"pictures folder is a file", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!c.folderWritable)
        {
            // A plain file named blocked stands where a folder is expected, so the bundle folder
            // cannot be created inside it.
            std::ofstream(dir.file("blocked")) << "not a folder";
            setenv("XDG_PICTURES_DIR", dir.file("blocked").c_str(), 1);
        }
        test::LogCapture log;
        SaveSpriteDialogController::sharedDialogHelper()->showDialog(c.pictureReadable ? writePicture()
                                                                                       : dir.file("absent.png"));
        engine::DVLAlertController* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getMessage(), SaveSpriteDialogController::kFailedText);
        // Each failure also logs a warning tagged with the controller's name.
        EXPECT_TRUE(log.contains("SaveSpriteDialogController", engine::LogLevel::Warning));
        // The alert is dismissed so the next case's topAlert sees only its own alert.
        alert->clickedButtonAtIndex(0);
    }
}

TEST_F(SaveSpriteDialogTest, PicturesFolderComesFromTheVariableThenTheUserDirsThenHome)
{
    const std::string bundle = engine::FileUtils::getBundleIdentifier();
    const std::string home = dir.file("home");
    // HOME is kept so it can be restored at the end; a missing HOME is kept as an empty string.
    const char* savedHome = std::getenv("HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // The config folder is created so that user-dirs.dirs can be written into it further down.
    engine::FileUtils::getInstance()->createDirectory(dir.file("config"));

    // The variable set in SetUp takes precedence over everything else.
    EXPECT_EQ(SaveSpriteDialogController::picturesFolder(), dir.file("pictures") + "/" + bundle + "/");
    unsetenv("XDG_PICTURES_DIR");
    // With no variable and no user-dirs file, the folder falls back to HOME/Pictures.
    EXPECT_EQ(SaveSpriteDialogController::picturesFolder(), home + "/Pictures/" + bundle + "/");
    // The entry refers to $HOME. The expectation below is HOME's value set above followed by
    // /Bilder, so the user-dirs entry wins over the fallback once the file exists.
    std::ofstream(dir.file("config/user-dirs.dirs")) << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(SaveSpriteDialogController::picturesFolder(), home + "/Bilder/" + bundle + "/");

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", oldHome.c_str(), 1);
}

} // namespace
