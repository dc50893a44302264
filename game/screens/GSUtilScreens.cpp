/*
 * Helpers shared by the screens: colouring keywords in labels, preloading sheets, sounds and
 * particles, saving all state in one SaveStep, and the video ad, back key and quit. Two lists are
 * shared state. The keywords grow with each colorKeyWord call and are applied to every label
 * passed later. The folders whose sheet images were prefetched are dropped and cleared by
 * preloadResources.
 */
#include "game/screens/GSUtilScreens.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Color3B.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/text/Label.h"

#include "game/data/GSUtil.h"
#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/SaveStep.h"
#include "game/data/TrevanidStateRecord.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/SaveAllSources.h"

namespace
{

/// UTF-16 units of `length` bytes of UTF-8 text: one per character, two for
/// a four-byte character.
int utf16UnitsOfPrefix(const std::string& text, size_t length)
{
    // Continuation bytes (10xxxxxx) add nothing, and a lead byte of 0xF0 or more adds two, so "a",
    // "é" and a four-byte character count 1 + 1 + 2 = 4. `length` is clipped to the text.
    int units = 0;
    for (size_t i = 0; i < length && i < text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

const char* const kPreloadSheets[] = {"Trevanid_Trevanid.plist", "UI.plist", "TrevanidZukan_TrevanidZukan.plist"};
const char* const kTutorialSheet = "Tutorial_TurorialSheet.plist";

/// A sheet's picture is named after its plist.
std::string sheetImage(const std::string& folder, const std::string& sheet)
{
    // "UI.plist" in folder "hd" gives "hd/UI.png"; a name with no dot keeps all of itself before
    // ".png".
    const std::string image = sheet.substr(0, sheet.rfind('.')) + ".png";
    return folder.empty() ? image : folder + "/" + image;
}

} // namespace

// Built on the first call.
GSUtilScreens* GSUtilScreens::getInstance()
{
    static GSUtilScreens instance;
    return &instance;
}

void GSUtilScreens::colorKeyWord(engine::Label* label, const std::string& keyword, const engine::Color3B& colour)
{
    // Every keyword is kept for all later calls, duplicates included; an empty one adds nothing,
    // so a call with "" recolours the label with the keywords kept so far.
    if (!keyword.empty())
        m_keywords.push_back({keyword, colour.r, colour.g, colour.b});
    if (!label)
        return;
    const std::string text = label->getString();
    for (const KeywordDataSet& record : m_keywords)
    {
        // Letter indices are counted in UTF-16 units, so both the keyword's length and each
        // match's start are converted from bytes.
        const int letters = utf16UnitsOfPrefix(record.keyword, record.keyword.size());
        // Matches do not overlap: the search goes on after the end of each one.
        for (size_t at = text.find(record.keyword); at != std::string::npos;
             at = text.find(record.keyword, at + record.keyword.size()))
        {
            const int first = utf16UnitsOfPrefix(text, at);
            for (int i = 0; i < letters; ++i)
            {
                if (engine::Sprite* letter = label->getLetter(first + i))
                    letter->setColor(engine::Color3B(record.r, record.g, record.b));
            }
        }
    }
}

void GSUtilScreens::prefetchPreloadImages(const std::string& folder)
{
    std::vector<std::string> images;
    for (const char* sheet : kPreloadSheets)
        images.push_back(sheetImage(folder, sheet));
    engine::Director::getInstance()->getTextureCache()->prefetchImages(images);
    // Remembered so preloadResources can drop these images once their frames are loaded.
    m_prefetchFolders.push_back(folder);
}

void GSUtilScreens::preloadResources()
{
    // Decoding the sheets takes longer than the rest of the preload; it runs beside it.
    const bool tutorialSheet = !GameSettings::getInstance()->getTutorialMazeruFlg();
    prefetchPreloadImages("");
    // The tutorial sheet is loaded only while the tutorial flag is unset.
    if (tutorialSheet)
        engine::Director::getInstance()->getTextureCache()->prefetchImages({sheetImage("", kTutorialSheet)});

    engine::experimental::AudioEngine::stopAll();
    GSUtil::getInstance()->cancelLocalNotifications();
    GSUtilSound::getInstance()->preloadSE("Sound_Tap");

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : kPreloadSheets)
        frames->addSpriteFramesWithFile(sheet);
    if (tutorialSheet)
        frames->addSpriteFramesWithFile(kTutorialSheet);
    // Only its own: the first screens' pictures may be decoding too.
    std::vector<std::string> unused = {sheetImage("", kTutorialSheet)};
    // The tutorial image is listed even when it was not prefetched; the "" folder from the call
    // above is among the remembered ones.
    for (const std::string& folder : m_prefetchFolders)
    {
        for (const char* sheet : kPreloadSheets)
            unused.push_back(sheetImage(folder, sheet));
    }
    // Cleared so a later preload drops only the folders prefetched after this one.
    m_prefetchFolders.clear();
    engine::Director::getInstance()->getTextureCache()->dropPrefetchedImages(unused);

    // Made once and let go: their textures stay in the texture cache.
    for (const char* particles : {"Bubble.plist", "rise.plist", "Explosion.plist", "moto.plist", "speed.plist",
                                  "radian.plist", "awa.plist", "warp.plist"})
        engine::ParticleSystemQuad::create(particles);
}

void GSUtilScreens::saveAll()
{
    GameSettings* settings = GameSettings::getInstance();
    // Nothing is saved while the tutorial step is 1 or more.
    if (settings->getTutorialStep() >= 1)
        return;
    SaveAllSources* sources = SaveAllSources::get();
    const int64_t now = TrevanidStateRecord::now();

    int money = 0;
    // Money is set only when the source reports it.
    if (sources->getGirlMoney(money))
        settings->setMoney(money);
    settings->setBackgroundFlg(true);
    // One step, so a kill between two writes cannot leave a catch counted in the encyclopedia but not in
    // the tank: the encyclopedia and voice records, then GameSettings.
    SaveStep step;
    sources->saveCollectionZukan(step);

    engine::ValueMap labMap;
    // Every saved creature entry of aquariums 0 to 3 that holds "houchi_time" is stamped with the
    // same `now`, then written back to the lab map and to GameSettings.
    if (sources->getTrevanidSaveMap(labMap) && !labMap.empty())
    {
        for (int aquarium = 0; aquarium < 4; ++aquarium)
        {
            const int count = settings->getTrevanidCnt(aquarium);
            for (int index = 0; index < count; ++index)
            {
                const std::string key = engine::StringUtils::format("TrevanidMapKeizokuInfo_%d_%d", aquarium, index);
                auto found = labMap.find(key);
                if (found == labMap.end() || found->second.getType() != engine::Value::Type::MAP)
                    continue;
                engine::ValueMap entry = found->second.asValueMap();
                if (entry.empty() || entry.find("houchi_time") == entry.end())
                    continue;
                TrevanidStateRecord::stamp(entry, now);
                found->second = engine::Value(entry);
                sources->setTrevanidSaveMap(labMap);
                settings->setTrevanidMapInfo(aquarium, index, entry);
            }
        }
    }

    // Only with the aquarium on stage: the present creatures are stamped and stored at consecutive
    // indices from 0, and absent ones are skipped.
    if (sources->isAquariumOnStage())
    {
        const int aquarium = settings->getAquariumNo();
        settings->setShiikuPoint(sources->getShiikuPoint());
        sources->saveAquariumZukan(step);
        const std::vector<SaveAllSources::Creature> creatures = sources->getAquariumCreatures();
        settings->setTrevanidCnt(aquarium, static_cast<int>(creatures.size()));
        int stored = 0;
        for (size_t child = 0; child < creatures.size(); ++child)
        {
            if (!creatures[child].present)
                continue;
            engine::ValueMap info = creatures[child].mapInfo;
            TrevanidStateRecord::stamp(info, now);
            sources->setAquariumCreatureMapInfo(static_cast<int>(child), info);
            settings->setTrevanidMapInfo(aquarium, stored, info);
            settings->setTrevanidMapKeizokuInfo(aquarium, stored, creatures[child].keizokuInfo);
            ++stored;
        }
        const std::vector<int> finals = sources->getAquariumFinalIds();
        settings->setTrevanidLastCnt(aquarium, static_cast<int>(finals.size()));
        int last = 0;
        for (int id : finals)
        {
            // Negative ids are skipped and the others are packed from index 0.
            if (id >= 0)
                settings->setTrevanidLastInfo(aquarium, last++, id);
        }
    }

    sources->savePresentVoiceZukan(step);
    // Added once every settings change above is made; then the step runs.
    step.addSettings();
    step.run();
}

void GSUtilScreens::showVideoAd()
{
    GSUtilSound::getInstance()->pauseBGM();
    GSUtilIOS::showVideoAd();
}

void GSUtilScreens::onBackKey()
{
    // With the platform flag set, the back key quits the game; otherwise it goes to the stub.
    if (GameSettings::getInstance()->getPlatformFlg())
        quitGame();
    else
        GSUtilIOS::backKeyStub();
}

void GSUtilScreens::quitGame()
{
    // preloadResources cancels the notifications; they are scheduled again here before the
    // director ends.
    GSUtil::getInstance()->scheduleLocalNotifications();
    engine::Director::getInstance()->end();
}
