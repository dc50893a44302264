/*
 * Drives a speech bubble: a typing label on a bubble sprite, a next mark, an optional portrait and
 * the heroine's voice. initSerifu or initTutorial must run first to attach the label and the next
 * mark. Each disp call then loads a line row, sets the label's single page, colours keywords and
 * starts typing. finishSerifu and isSerifuFinished let the caller skip the typing or wait for it.
 * Heroine lines also play a voice whose end can be reported to the live HeroineStage.
 */
#include "game/screens/Serifu.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/__Array.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/JumpBy.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"

#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/SerifuDM.h"
#include "game/data/TutorialDM.h"
#include "game/data/VoiceDM.h"
#include "game/screens/GSUtilSound.h"
#include "game/screens/Girl.h"
#include "game/screens/HeroineStage.h"
#include "game/screens/LabelRPGFont.h"

using engine::experimental::AudioEngine;

namespace
{

const engine::Color3B kKeywordAmber(252, 177, 25);
// Tag that lets annAction find the portrait that initTutorial placed on the bubble.
constexpr int kPortraitTag = 100;

/// The text of `key`, empty when absent or not a string.
std::string serifuTextOf(engine::__Dictionary* row, const std::string& key)
{
    auto* value = dynamic_cast<engine::__String*>(row->objectForKey(key));
    return value ? value->getCString() : std::string();
}

bool hasText(engine::__Dictionary* row, const std::string& key)
{
    return !serifuTextOf(row, key).empty();
}

engine::Sprite* serifuFrame(const std::string& name)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite)
        engine::logWarning("Serifu: no sprite frame \"%s\"", name.c_str());
    return sprite;
}

} // namespace

Serifu::Serifu() = default;

Serifu::~Serifu()
{
    // Stops the voice this bubble started, so it does not play on after the bubble is gone.
    AudioEngine::stop(m_voiceAudioID);
}

void Serifu::buildLabel(float wrapWidth, float x)
{
    m_label = LabelRPGFont::create(GameFonts::kMedium, "", engine::TextHAlignment::LEFT, 0);
    if (!m_label)
    {
        engine::logError("Serifu: font \"%s\" cannot be used", GameFonts::kMedium);
        return;
    }
    const engine::Size bubbleSize = m_bubble->getContentSize();
    m_label->setDimensions(wrapWidth, m_label->getContentSize().height);
    m_label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    // Anchored at its top left, so text grows downward from 78% of the bubble's height; a
    // 200-point bubble puts the first line at y 156.
    m_label->setPosition(engine::Vec2(x, 0.78f * bubbleSize.height));
    m_label->setLineBreakWithoutSpace(true);
    m_label->setLineHeight(35.0f);
    m_label->setColor(engine::Color3B(0, 0, 0));
    m_bubble->addChild(m_label);
}

Serifu* Serifu::initSerifu(engine::Sprite* bubble)
{
    m_bubble = bubble;
    if (!m_bubble)
        return this;
    // The plain bubble wraps at 90% of its width from x 15, so a 500-point bubble wraps at 450.
    buildLabel(0.9f * m_bubble->getContentSize().width, 15.0f);
    m_nextMark = serifuFrame("nextmark100.png");
    if (m_nextMark)
    {
        m_nextMark->setPosition(engine::Vec2(0.93f * m_bubble->getContentSize().width, 20.0f));
        m_bubble->addChild(m_nextMark);
        m_nextMark->setVisible(false);
    }
    m_nextMarkFlg = true;
    return this;
}

Serifu* Serifu::initTutorial(engine::Sprite* bubble)
{
    m_bubble = bubble;
    if (!m_bubble)
        return this;
    const engine::Size bubbleSize = m_bubble->getContentSize();
    float portraitWidth = 0.0f;
    if (engine::Sprite* portrait = serifuFrame("img_an.png"))
    {
        portraitWidth = portrait->getContentSize().width;
        portrait->setPosition(engine::Vec2(portraitWidth / 2.0f, bubbleSize.height / 2.0f));
        portrait->setTag(kPortraitTag);
        m_bubble->addChild(portrait);
    }
    // The label sits right of the portrait: a 600-point bubble with a 120-point portrait gives x
    // 130 and wrap width 465. Without the portrait frame, its width counts as 0.
    buildLabel(bubbleSize.width - portraitWidth - 15.0f, portraitWidth + 10.0f);
    m_nextMark = serifuFrame("nextmark_t.png");
    if (m_nextMark)
    {
        m_nextMark->setPosition(engine::Vec2(0.93f * bubbleSize.width, 20.0f));
        m_bubble->addChild(m_nextMark);
        m_nextMark->setVisible(false);
    }
    m_nextMarkFlg = true;
    return this;
}

void Serifu::clearSerifu()
{
    if (m_label)
    {
        m_label->showAll();
        m_label->setPageList({""});
    }
    lineStart();
}

void Serifu::lineStart()
{
    // Stops whatever action is still running on the mark from the previous line before hiding it.
    if (m_nextMark)
    {
        m_nextMark->stopAllActions();
        m_nextMark->setVisible(false);
    }
    m_nextMarkFlg = true;
}

void Serifu::startTyping()
{
    if (!m_label)
        return;
    m_label->setTypingInterval(4);
    m_label->setTypingStep(1);
    m_label->startTyping();
}

void Serifu::colourKeywords(engine::__Dictionary* row)
{
    auto* keywords = dynamic_cast<engine::__Array*>(row->objectForKey("keyword"));
    if (!keywords || !m_label)
        return;
    for (ssize_t i = 0; i < keywords->count(); ++i)
    {
        auto* entry = dynamic_cast<engine::__Dictionary*>(keywords->getObjectAtIndex(i));
        // An entry that is not a dictionary ends the loop, so entries after it are not coloured.
        if (!entry)
            break;
        // A missing or non-string channel counts as 0: an entry with color_r 252, color_g 177 and
        // no color_b gives (252, 177, 0).
        auto channel = [entry](const char* key)
        {
            auto* value = dynamic_cast<engine::__String*>(entry->objectForKey(key));
            return static_cast<uint8_t>(value ? value->intValue() : 0);
        };
        m_label->addKeyWord(serifuTextOf(entry, "strong_word"),
                            engine::Color3B(channel("color_r"), channel("color_g"), channel("color_b")));
    }
}

void Serifu::swapBubble(const std::string& file)
{
    if (!m_bubble)
        return;
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    // Dropping the cached texture first makes addImage read the file again instead of returning
    // the old texture for the same key.
    cache->removeTextureForKey(file);
    // The bubble keeps its size: only the image changes.
    const engine::Size size = m_bubble->getContentSize();
    m_bubble->setTexture(cache->addImage(file));
    // The texture rect is set back to the old size from the image's origin, so the bubble's
    // content size does not change with the new image.
    m_bubble->setTextureRect(engine::Rect(0.0f, 0.0f, size.width, size.height));
}

void Serifu::dispTutorialSerifu(TutorialDM* dm, int id, int bubbleNo)
{
    lineStart();
    engine::__Dictionary* row = dm ? dm->getSerifuById(id) : nullptr;
    if (!row)
    {
        engine::logWarning("Serifu: no tutorial line %d", id);
        return;
    }
    if (m_label)
    {
        m_label->setPageList({serifuTextOf(row, "word")});
        m_label->clearKeyWords();
    }
    // The bubble image follows bubbleNo: 2 loads "bg_tutorial_srif_102.png".
    swapBubble("bg_tutorial_srif_10" + std::to_string(bubbleNo) + ".png");
    annAction();
    colourKeywords(row);
    startTyping();
}

void Serifu::annAction()
{
    auto* portrait = m_bubble ? dynamic_cast<engine::Sprite*>(m_bubble->getChildByTag(kPortraitTag)) : nullptr;
    if (!portrait)
        return;
    // Either a flip, where the width squashes to 0 over 0.1 s, the portrait mirrors, and it grows
    // back to scale 1 over 0.1 s; or a single 10-point jump in place over 0.25 s.
    if (GSUtil::getInstance()->randomInt(0, 1) == 1)
        portrait->runAction(engine::Sequence::create(
            engine::ScaleTo::create(0.1f, 0.0f, 1.0f),
            engine::CallFunc::create([portrait] { portrait->setFlippedX(!portrait->isFlippedX()); }),
            engine::ScaleTo::create(0.1f, 1.0f), nullptr));
    else
        portrait->runAction(engine::JumpBy::create(0.25f, engine::Vec2::ZERO, 10.0f, 1));
}

void Serifu::dispStorySerifu(engine::__Dictionary* row)
{
    lineStart();
    if (!row)
    {
        engine::logWarning("Serifu: no story line");
        return;
    }
    if (m_label)
    {
        m_label->setPageList({serifuTextOf(row, "word")});
        m_label->clearKeyWords();
    }
    auto* user = dynamic_cast<engine::__String*>(row->objectForKey("user"));
    // The row's user number picks both the bubble and the next mark: user 3 gives
    // "bg_serif_103.png" and "nextmark103.png", and a missing user gives 0.
    const std::string n = std::to_string(user ? user->intValue() : 0);
    swapBubble("bg_serif_10" + n + ".png");
    if (m_nextMark)
    {
        // A missing next-mark frame only logs, and the mark keeps its previous frame.
        if (engine::SpriteFrame* frame =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("nextmark10" + n + ".png"))
            m_nextMark->setSpriteFrame(frame);
        else
            engine::logWarning("Serifu: no sprite frame \"nextmark10%s.png\"", n.c_str());
    }
    colourKeywords(row);
    startTyping();
}

void Serifu::dropVoice()
{
    AudioEngine::stop(m_voiceAudioID);
    m_voiceAudioID = -1;
    // A voice cut short has no end to report; the tutorial waiting for it must still go on.
    if (m_voiceAwaited)
    {
        m_voiceAwaited = false;
        if (HeroineStage* stage = HeroineStage::getLive())
            stage->voiceFinishDone();
    }
}

void Serifu::dispGirlSerifu(SerifuDM* dm, int mode)
{
    lineStart();
    // Mode 1 draws from the tier lines; any other mode draws from all heroine lines.
    engine::__Dictionary* row = dm ? (mode == 1 ? dm->getRandomTierSerifu() : dm->getRandomSerifu()) : nullptr;
    if (!row)
    {
        engine::logWarning("Serifu: no heroine line for mode %d", mode);
        return;
    }
    // The previous voice is dropped first, which also releases a tutorial still waiting on it.
    dropVoice();
    m_voiceAudioID = GSUtilSound::getInstance()->playVoice(serifuTextOf(row, "typeno"));
    auto* id = dynamic_cast<engine::__String*>(row->objectForKey("id"));
    m_serifuID = id ? id->intValue() : -1;
    if (m_label)
    {
        m_label->setPageList({serifuTextOf(row, "word")});
        m_label->clearKeyWords();
    }
    colourKeywords(row);
    HeroineStage* stage = HeroineStage::getLive();
    // Only mode 2, with a live stage and the settings' tutorial flag off, reports the voice's end
    // to the stage.
    if (mode == 2 && stage && !GameSettings::getInstance()->getTutorialFlg())
    {
        if (m_voiceAudioID == AudioEngine::INVALID_AUDIO_ID)
        {
            // No voice plays (effects off): nothing would ever end, so the tutorial goes on now.
            stage->voiceFinishDone();
        }
        else
        {
            // Set before the callback is installed, so dropVoice reports the end itself if the
            // voice is cut off first.
            m_voiceAwaited = true;
            AudioEngine::setFinishCallback(m_voiceAudioID,
                                           [this](int, const std::string&)
                                           {
                                               m_voiceAwaited = false;
                                               if (HeroineStage* live = HeroineStage::getLive())
                                                   live->voiceFinishDone();
                                           });
        }
    }
    if (stage && hasText(row, "charaAction"))
    {
        // hasText has already shown charaAction to be a non-empty __String, so this cast is not
        // null.
        const int type = dynamic_cast<engine::__String*>(row->objectForKey("charaAction"))->intValue();
        auto* wait = dynamic_cast<engine::__String*>(row->objectForKey("waitTime"));
        // An absent or empty waitTime means no delay: "1.5" gives 1.5 and "" gives 0.
        const float delay = wait && wait->length() > 0 ? wait->floatValue() : 0.0f;
        if (Girl* girl = stage->getGirl())
            girl->charaAction(type, delay);
    }
    startTyping();
}

std::string Serifu::fillKeyword(const std::string& format, const std::string& keyword)
{
    std::string text = format;
    // Only the first "%s" is replaced: "%s and %s" with "Ann" gives "Ann and %s", and a format
    // without one comes back unchanged.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, keyword);
    return text;
}

void Serifu::dispVoiceWord(VoiceDM* dm, int id, const char* keyword)
{
    engine::__Dictionary* row = dm ? dm->getVoiceById(id) : nullptr;
    if (!row)
    {
        engine::logWarning("Serifu: no voice line %d", id);
        return;
    }
    std::string text = serifuTextOf(row, "word");
    // A null keyword leaves the text as loaded and adds no colour.
    if (keyword)
    {
        text = fillKeyword(text, keyword);
        if (m_label)
            m_label->addKeyWord(keyword, kKeywordAmber);
    }
    if (m_label)
        m_label->setPageList({text});
    // The filled-in text is stored in the game settings even when there is no label.
    GameSettings::getInstance()->setSerifuWord(text);
    startTyping();
}

void Serifu::dispVoiceSerifu(VoiceDM* dm, int type, const std::string& keyword)
{
    engine::__Dictionary* row = dm ? dm->getRandomVoiceByType(type) : nullptr;
    if (!row)
    {
        engine::logWarning("Serifu: no voice line of type %d", type);
        return;
    }
    std::string text = serifuTextOf(row, "word");
    if (!keyword.empty())
    {
        text = fillKeyword(text, keyword);
        if (m_label)
            m_label->addKeyWord(keyword, kKeywordAmber);
    }
    // True when the row has a voice entry of any value, empty ones included.
    m_voiceFlg = row->objectForKey("voice") != nullptr;
    if (m_label)
        m_label->setPageList({text});
    startTyping();
}

void Serifu::removeKeyWord(const char* keyword)
{
    if (m_label && keyword)
        m_label->removeKeyWord(keyword);
}

void Serifu::finishSerifu()
{
    // Skips to the full text only while typing; a finished label is left as it is.
    if (m_label && !m_label->isFinished())
        m_label->showAll();
}

bool Serifu::isSerifuFinished() const
{
    return m_label && m_label->isFinished();
}
