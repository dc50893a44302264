// Scripted visit to the heroine on the game's generated resources on a 320 x 480 phone: a game in chapter 3 at
// 90 % love holding three copies of the first creature, its missions met but for the gift count, goes
// from the title to the lab and on to the heroine tab; she greets, a tap gives her voiced line (its voice
// unlocked on disk), the present button opens the gift popup, the gift fills the gauge to 100 % and pays its
// money, the new voice's event announces itself and is shared, and back on the heroine screen the mission check
// finds every mission done and the mission clear screen follows. Two runs draw the same frames. On the tall phone
// a creature picked in the gift list's third row stays picked through a drag and is given. Twenty rounds between
// the lab and the heroine leave one music stream.
#include "engine/core/FileUtils.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"

#include "PlayRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace
{

namespace fs = std::filesystem;

// From the title through the lab to the heroine's screen, two seconds on.
const char* const kToTheHeroine = R"(expect-scene TitleScene 60
wait 10
tap 160 240
expect-scene LabScene 120
wait 60
tap 32 76
expect-scene GirlScene 60
wait 120
)";

// (32, 76) is the heroine tab, (160, 300) the line bubble, (280, 265) the present button, (48, 362) the gift
// popup's first creature and (160, 100) its give button.
const char* const kVisit = R"(screenshot 1-greeting
tap 160 300
wait 10
tap 160 300
expect-save VoiceZukanItem ZukanID_21 0
wait 200
screenshot 2-line
tap 280 265
wait 60
screenshot 3-present
tap 48 362
wait 30
tap 160 100
expect-text 100% 120
expect-text 1,030 120
wait 10
screenshot 4-give
expect-save GameData MoneyKey 1030
expect-scene VoiceEventLayer 240
wait 200
tap 160 240
expect-sound Sound_VoiceGet 0.4 300
expect-sound Sound_Love 0.2 5
wait 60
screenshot 5-voice
tap 30 450
wait 30
screenshot 6-share
tap 160 240
expect-log "完成数 7 / 7" 60
expect-scene MissionClearLayer 120
wait 60
screenshot 7-clear
)";

// The unlocked line the heroine says in the voice event, quoted in the share text.
const char* const kSharedLine = "今天的天气真好，我们一起去看海吧！";

/// A game in chapter 3 at 90 % love holding `zukan`'s creatures; `more` adds to or overrides its game record.
std::string heroineChapterThreeSaves(const test::TempDir& dir, const engine::ValueMap& more = {},
                                     const engine::ValueMap& zukan = {{"ZukanID_0", engine::Value("3")}})
{
    const fs::path saves = dir.file("saves");
    fs::create_directories(saves);
    const std::string prefix = (saves / engine::FileUtils::getBundleIdentifier()).string();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::ValueMap game = {{"StoryIDKey", engine::Value("3")},       {"ExpPointKey", engine::Value("100")},
                             {"NowExpPointKey", engine::Value("90")},  {"LovePointKey", engine::Value("90")},
                             {"MoneyKey", engine::Value("1000")},      {"TutorialFlg", engine::Value("1")},
                             {"TutorialMazeruFlg", engine::Value("1")}};
    for (const auto& [key, value] : more)
        game[key] = value;
    EXPECT_TRUE(files->writeValueMapToFile(game, prefix + ".GameData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile(zukan, prefix + ".ZukanData.svd"));
    // Chapter 3 asks for 8 gifts, 4 plain and 1 rare, one each of creatures 1 and 2, and 10 % of the voices: all
    // met but the eighth gift, and two voices heard so the line and the gift's voice make four of 37.
    EXPECT_TRUE(files->writeValueMapToFile({{"PresentCntkey", engine::Value(7)},
                                            {"RareCntkey_1", engine::Value(4)},
                                            {"RareCntkey_2", engine::Value(1)},
                                            {"TrevanidCntkey_1", engine::Value(1)},
                                            {"TrevanidCntkey_2", engine::Value(1)}},
                                           prefix + ".MissionSaveData.svd"));
    EXPECT_TRUE(files->writeValueMapToFile({{"ZukanID_4", engine::Value("1")}, {"ZukanID_8", engine::Value("1")}},
                                           prefix + ".VoiceZukanItem.svd"));
    return saves.string();
}

TEST(HeroinePlay, GreetingLineGiftAndVoiceEvent)
{
    test::TempDir dir;
    const std::string saves = heroineChapterThreeSaves(dir);
    const std::string script = dir.file("visit.play");
    std::ofstream(script) << kToTheHeroine << kVisit;
    std::string shots[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        const std::string out = dir.file("visit" + std::to_string(pass));
        std::string output;
        EXPECT_EQ(test::runPlay("--script " + script + " --out " + out + " --saves " + saves +
                                    " --seed 3 --local-time 2030-05-01T20:00 --profile 320x480 --scene TitleScene",
                                output),
                  0)
            << output;
        for (const char* shot : {"/1-greeting.png", "/2-line.png", "/3-present.png", "/4-give.png", "/5-voice.png",
                                 "/6-share.png", "/7-clear.png"})
        {
            const std::string bytes = test::fileBytes(out + shot);
            EXPECT_GT(bytes.size(), 1000u) << shot;
            shots[pass] += bytes;
        }
        // The share: the capture decodes, and the share stand-in got the heroine's line with it.
        engine::RefPtr<engine::Image> capture = engine::RefPtr<engine::Image>::adopt(new engine::Image());
        EXPECT_TRUE(capture->initWithImageFile(out + "/documents/screenshot.jpg"));
        EXPECT_GT(capture->getWidth(), 0);
        EXPECT_NE(test::fileBytes(out + "/caches/shares/share-1.txt").find(kSharedLine), std::string::npos);
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "two runs draw the same frames";
}

// The gift popup over 13 plain creatures (ids 0-12, listed in id order, four rows) on the tall phone, whose
// window shows three rows whole: creature 8 leads the third row. Picked, it stays picked while the list is pushed
// up 20 points and then pulled 20 past its top, whence it bounces back; the give button then gives it, and the
// gift's light leaves from its cell.
const char* const kThirdRowGift = R"(tap-frame bg_serif_100.png
wait 10
tap-frame bg_serif_100.png
wait 200
tap-frame icn_present.png
wait 60
tap-frame cb_frame_108
wait 30
screenshot 1-picked
drag 300 460 300 480 10
wait 60
drag 300 480 300 440 10
wait 90
screenshot 2-dragged
tap-frame btn_present.png
wait 3
screenshot 3-light
wait 2
expect-save ZukanData ZukanID_8 0
wait 60
screenshot 4-given
)";

/// Plays `body` after `kToTheHeroine` on the device `profile`, holding creatures 0 to `lastId` in chapter three, and
/// checks that the play passes and leaves each of `shots` under `name`.
void expectGiftsGiven(int lastId, const char* body, const std::string& name, const std::string& profile,
                      std::initializer_list<const char*> shots)
{
    test::TempDir dir;
    engine::ValueMap zukan;
    for (int id = 0; id <= lastId; ++id)
        zukan["ZukanID_" + std::to_string(id)] = engine::Value("1");
    const std::string saves = heroineChapterThreeSaves(
        dir, {{"NowExpPointKey", engine::Value("10")}, {"LovePointKey", engine::Value("10")}}, zukan);
    const std::string script = dir.file(name + ".play");
    std::ofstream(script) << kToTheHeroine << body;
    std::string output;
    EXPECT_EQ(test::runPlay("--script " + script + " --out " + dir.file(name) + " --saves " + saves +
                                " --seed 3 --local-time 2030-05-01T20:00 --profile " + profile + " --scene TitleScene",
                            output),
              0)
        << output;
    for (const char* shot : shots)
        EXPECT_GT(test::fileBytes(dir.file(name) + "/" + shot).size(), 1000u) << shot;
}

TEST(HeroinePlay, AThirdRowPickKeptThroughADragIsGiven)
{
    expectGiftsGiven(12, kThirdRowGift, "gift", "phone",
                     {"1-picked.png", "2-dragged.png", "3-light.png", "4-given.png"});
}

// The gift popup, her line heard, over 14 plain creatures (ids 0-13, four rows, the last of two). A hard flick up sends
// the list to its end, where its last row rests above the name strip; creature 12 there is picked and given, and
// creature 13 after it is picked in its place, the list still at its end. A hard flick down brings the first row back,
// where creature 0 is picked and given: the list is three rows now.
const char* const kFlickedGifts = R"(tap-frame bg_serif_100.png
wait 10
tap-frame bg_serif_100.png
wait 200
tap-frame icn_present.png
wait 60
screenshot 1-list
drag 312 245 312 425 3
wait 120
screenshot 2-flicked-to-end
tap-frame cb_frame_112
wait 30
screenshot 3-picked-at-end
tap-frame btn_present.png
wait 5
expect-save ZukanData ZukanID_12 0
expect-scene VoiceEventLayer 240
wait 200
tap 160 240
wait 300
tap 160 240
expect-scene GirlScene 120
wait 60
screenshot 4-given-at-end
drag 312 370 312 190 3
wait 120
screenshot 5-flicked-to-start
tap-frame cb_frame_100
wait 30
tap-frame btn_present.png
wait 5
expect-save ZukanData ZukanID_0 0
wait 90
screenshot 6-given-at-start
)";

/// Plays `kFlickedGifts` on the device `profile` and checks it as `expectGiftsGiven` does.
void expectFlickedListGives(const std::string& profile)
{
    expectGiftsGiven(13, kFlickedGifts, "flick", profile,
                     {"1-list.png", "2-flicked-to-end.png", "3-picked-at-end.png", "4-given-at-end.png",
                      "5-flicked-to-start.png", "6-given-at-start.png"});
}

TEST(HeroinePlay, AListFlickedToItsEndAndBackGivesAfterEachFlickOnTheSmallPhone)
{
    expectFlickedListGives("320x480");
}

TEST(HeroinePlay, AListFlickedToItsEndAndBackGivesAfterEachFlickOnThePhone)
{
    expectFlickedListGives("phone");
}

TEST(HeroinePlay, AListFlickedToItsEndAndBackGivesAfterEachFlickOnTheTablet)
{
    expectFlickedListGives("tablet");
}

/// From the title to the lab, then `rounds` times to the heroine tab (32, 76) and back through the footer's lab
/// tab (97, 75), each screen held until its own music plays after the old one's 1 s fade (the lab's "BGMRoom"
/// checked). Every tenth tab change shows an interstitial, which the next tap closes.
std::string labHeroineRounds(int rounds)
{
    std::string script = "expect-scene TitleScene 60\nwait 10\ntap 160 240\nexpect-scene LabScene 120\nwait 65\n";
    int changes = 0;
    for (int round = 0; round < rounds; ++round)
    {
        script += "tap 32 76\nexpect-scene GirlScene 60\nwait 65\n";
        if (++changes % 10 == 0)
            script += "tap 160 240\nwait 5\n";
        script += "tap 97 75\nexpect-scene LabScene 60\nwait 65\nexpect-music BGMRoom\n";
        if (++changes % 10 == 0)
            script += "tap 160 240\nwait 5\n";
    }
    return script + "expect-music-streams 1\n";
}

// Twenty visits to the heroine and back, each changing the music twice, leave one music stream alive.
TEST(HeroinePlay, TwentyRoundsWithTheLabKeepOneMusicStream)
{
    test::TempDir dir;
    // The review has been answered, so every tenth tab change shows an interstitial rather than the review prompt.
    const std::string saves = heroineChapterThreeSaves(dir, {{"ReviewKey", engine::Value(true)}});
    const std::string script = dir.file("rounds.play");
    std::ofstream(script) << labHeroineRounds(20);
    std::string output;
    EXPECT_EQ(test::runPlay("--script " + script + " --out " + dir.file("rounds") + " --saves " + saves +
                                " --seed 3 --local-time 2030-05-01T20:00 --profile 320x480 --scene TitleScene",
                            output),
              0)
        << output;
}

} // namespace
