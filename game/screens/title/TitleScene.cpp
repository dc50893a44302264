/*
 * Builds the title screen layer. init hooks up touch and key input, runs setup, marks the title as
 * shown, hides the footer ad and reports the screen name. setup lays the background, the title
 * image for the screen type and a pulsing caption. It then loads the item icon sheet, using the
 * downloaded plist and picture pair only when both files exist and TableValidator::sheetProblem
 * finds no fault with them; otherwise it uses the app's own sheet. prefetchImages decodes the
 * pictures setup will ask for, and setup releases any of them it did not use. A tap picks a voice
 * from the story and the local time, sends an analytics event and fades to the story title or the
 * lab, depending on the ending and tutorial flags.
 */
#include "game/screens/title/TitleScene.h"

#include "engine/core/Clock.h"
#include "engine/core/Create.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeTo.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/Sequence.h"

#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"
#include "game/data/TableValidator.h"
#include "game/screens/GSUtilScreens.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/LayerInput.h"
#include "game/screens/MoveTiledSprite.h"
#include "game/screens/ScreenRegistry.h"

#include <ctime>
#include <new>
#include <string>

namespace
{

// These names must match what setupImages prefetches, so that dropPrefetchedImages in setup can
// release the same entries.
const char* const kPattern = "patern.png";
const char* const kIconSheet = "ItemIcon_ItemSheet.plist";
// The picture the app's own icon sheet names.
const char* const kIconSheetImage = "ItemIcon_ItemSheet.png";

// For example, screen type 2 gives "img_title_2.png". setup, setupImages and the prefetch drop all
// call this, so the three names always agree.
std::string titleImage()
{
    return "img_title_" + std::to_string(GameSettings::getInstance()->getScreenType()) + ".png";
}

} // namespace

engine::Scene* TitleScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    TitleScene* layer = create();
    layer->makeLive();
    if (layer)
        scene->addChild(layer);
    return scene;
}

TitleScene* TitleScene::create()
{
    // With nothrow, a failed allocation yields null and the && skips init; finishCreate is handed
    // both the pointer and the init result.
    auto* layer = new (std::nothrow) TitleScene();
    return engine::finishCreate(layer, layer && layer->init());
}

TitleScene::~TitleScene() = default;

void TitleScene::onEnterTransitionDidFinish() {}

void TitleScene::update(float /*delta*/) {}

bool TitleScene::init()
{
    if (!Layer::init())
        return false;
    setName("TitleScene");
    LayerInput::listenToTouches(this);
    LayerInput::listenToKeys(this);

    // setup runs before the title-shown flag is set, so nothing it builds sees the flag as set.
    setup();
    GameSettings::getInstance()->setTitleShownFlg(true);
    GSUtil* util = GSUtil::getInstance();
    util->setFooterAdVisible(false);
    util->sendScreenName("标题画面");
    return true;
}

void TitleScene::setup()
{
    GSUtilSound* sound = GSUtilSound::getInstance();
    GameSettings* settings = GameSettings::getInstance();
    engine::Director* director = engine::Director::getInstance();
    const engine::Size size = director->getWinSize();

    sound->playBGM("BGMTitle", true, 0.7f);
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), -100);
    // The white fill and the drifting pattern both go to z -100, behind the title and the caption
    // at the default z.
    if (MoveTiledSprite* pattern = MoveTiledSprite::create(kPattern, 0.25f, 315.0f))
        addChild(pattern, -100);

    if (engine::Sprite* title = engine::Sprite::create(titleImage()))
    {
        title->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        title->setPosition(engine::Vec2(size.width / 2.0f, size.height));
        addChild(title);
    }
    if (engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("img_title_label.png"))
    {
        // The caption's centre sits five caption heights above the bottom edge; a caption 20
        // pixels tall is centred at y = 100.
        caption->setPosition(engine::Vec2(size.width / 2.0f, 5.0f * caption->getContentSize().height));
        // Each cycle takes three seconds: a one-second fade to alpha 100, a one-second fade back
        // to 255, then a one-second hold.
        caption->runAction(engine::Repeat::create(engine::Sequence::create(engine::FadeTo::create(1.0f, 100),
                                                                           engine::FadeTo::create(1.0f, 255),
                                                                           engine::DelayTime::create(1.0f), nullptr),
                                                  4294967295u));
        addChild(caption);
    }
    // When the tutorial flag is off, the tutorial step is reset to 0 each time the title is built.
    if (!settings->getTutorialFlg())
        settings->setTutorialStep(0);

    const std::string stem = downloadedIconSheetStem();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A downloaded sheet is used only with its own image: frames of one sheet cut from another are garbage.
    engine::Texture2D* image = nullptr;
    // The texture is loaded only when both files exist. A lone plist or a lone picture leaves
    // image null, and the app's sheet is used instead.
    if (files->isFileExist(stem + ".plist") && files->isFileExist(stem + ".png"))
        image = director->getTextureCache()->addImage(stem + ".png");
    // One installed before the sync checked its frames may draw nothing.
    const std::string problem = image ? TableValidator::sheetProblem(files->getValueMapFromFile(stem + ".plist"),
                                                                     static_cast<float>(image->getPixelsWide()),
                                                                     static_cast<float>(image->getPixelsHigh()))
                                      : std::string();
    // The frames are registered against the texture already loaded from the fixed stem name.
    if (image && problem.empty())
        frames->addSpriteFramesWithFile(stem + ".plist", image);
    else
    {
        // A rejected texture is removed from the cache so it is not kept. When neither downloaded
        // file exists, which is the normal case, no warning is logged.
        if (image)
        {
            director->getTextureCache()->removeTextureForKey(stem + ".png");
            engine::logWarning("TitleScene: the downloaded item icon sheet cannot be drawn (%s); using the app's own",
                               problem.c_str());
        }
        else if (files->isFileExist(stem + ".plist") || files->isFileExist(stem + ".png"))
            engine::logWarning("TitleScene: the downloaded item icon sheet lacks its plist or a usable image; using "
                               "the app's own");
        frames->addSpriteFramesWithFile(kIconSheet);
    }
    // Either icon picture may have been prefetched: a sync can bring the downloaded one in meanwhile.
    director->getTextureCache()->dropPrefetchedImages({kPattern, titleImage(), stem + ".png", kIconSheetImage});

    // A hidden, translucent black layer at z 50, above all the title content; m_overlay points at
    // it while the layer owns it.
    m_overlay = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100));
    m_overlay->setVisible(false);
    addChild(m_overlay, 50);
}

void TitleScene::prefetchImages()
{
    engine::Director::getInstance()->getTextureCache()->prefetchImages(setupImages());
}

// This uses the same both-files test as setup, but not the frame check. A downloaded picture can
// therefore be prefetched and then rejected by setup, which is why setup drops both icon pictures.
std::vector<std::string> TitleScene::setupImages()
{
    const std::string stem = downloadedIconSheetStem();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const bool downloaded = files->isFileExist(stem + ".plist") && files->isFileExist(stem + ".png");
    return {kPattern, titleImage(), downloaded ? stem + ".png" : kIconSheetImage};
}

// At content scale 1.0 this is the writable path plus the bundle identifier plus
// ".ItemIcon_ItemSheet"; any other scale adds "-hd".
std::string TitleScene::downloadedIconSheetStem()
{
    // The downloaded sheet goes with the downloaded image by its fixed name, whatever the plist says.
    return engine::FileUtils::getInstance()->getWritablePath() + GSUtil::getInstance()->getBundleIdentifier() +
           (engine::Director::getInstance()->getContentScaleFactor() == 1.0f ? ".ItemIcon_ItemSheet"
                                                                             : ".ItemIcon_ItemSheet-hd");
}

// Boundary trace: 0359 gives 923, 0400 gives 921, 1159 gives 921, 1200 gives 922, 1859 gives 922
// and 1900 gives 923.
int TitleScene::timeVoice(int hhmm)
{
    if (hhmm < 400)
        return 923;
    if (hhmm < 1200)
        return 921;
    if (hhmm < 1900)
        return 922;
    return 923;
}

std::string TitleScene::tapVoice(int storyId, int hhmm)
{
    // Stories 0 to 2 always get "910"; later stories draw between 910 and the time-of-day voice.
    if (storyId <= 2)
        return "910";
    return std::to_string(GSUtil::getInstance()->randomChoice(910, timeVoice(hhmm)));
}

bool TitleScene::onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/)
{
    // With the flag off, the touch is still claimed, but nothing plays and the scene does not
    // change.
    if (!m_touchFlg)
        return true;
    GSUtil* util = GSUtil::getInstance();
    GSUtilSound* sound = GSUtilSound::getInstance();
    GameSettings* settings = GameSettings::getInstance();
    sound->playSE("Sound_Tap", false, 0.2f);

    // hhmm stays 0 when the clock or localtime_r fails, which selects voice 923. At 14:05, hhmm is
    // 1405, which selects 922.
    int hhmm = 0;
    timeval now{};
    std::tm local{};
    if (engine::Clock::now(&now))
    {
        const time_t seconds = now.tv_sec;
        if (localtime_r(&seconds, &local))
            hhmm = local.tm_hour * 100 + local.tm_min;
    }
    sound->playVoice(tapVoice(settings->getCurrentStoryID(), hhmm));
    util->sendEvent("标题画面", "点击标题！", "");

    engine::Scene* next = nullptr;
    engine::Color3B through(0, 0, 0);
    // The ending-first flag is one-shot: it is cleared here and leads to the story title through a
    // white fade. The tutorial leads to the lab, and every other case goes to the story title
    // through a black fade with the story-back flag cleared.
    if (settings->getEndingFirstFlg())
    {
        settings->setEndingFirstFlg(false);
        settings->setRoomType(0);
        next = ScreenRegistry::createScene("StoryTitleScene");
        through = engine::Color3B(255, 255, 255);
    }
    else if (settings->getTutorialFlg())
    {
        settings->setRoomType(0);
        next = ScreenRegistry::createScene("LabScene");
    }
    else
    {
        settings->setStoryBackFlg(false);
        next = ScreenRegistry::createScene("StoryTitleScene");
    }
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, next, through));
    return true;
}

void TitleScene::onTouchMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {}

void TitleScene::onTouchEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {}

void TitleScene::onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* /*event*/)
{
    // Only the back key is handled; every other key is ignored.
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK)
        GSUtilScreens::getInstance()->onBackKey();
}
