#pragma once

#include "engine/core/Ref.h"

#include <string>

namespace engine
{
class __Dictionary;
class Sprite;
} // namespace engine

class LabelRPGFont;
class SerifuDM;
class TutorialDM;
class VoiceDM;

/// Drives one dialogue bubble: a typewriter label and a "next" arrow inside a bubble sprite that the owner
/// created and placed. Shows lines from the game's tables, types them and plays or stops the heroine's voice.
/// Created with `new` (not autoreleased); its owner adopts it into a RefPtr. Main thread only.
class Serifu : public engine::Ref
{
public:
    Serifu();
    /// Stops the voice.
    ~Serifu() override;

    virtual LabelRPGFont* getLabel() const { return m_label; }
    virtual void setLabel(LabelRPGFont* label) { m_label = label; }
    virtual engine::Sprite* getNextMark() const { return m_nextMark; }
    virtual void setNextMark(engine::Sprite* mark) { m_nextMark = mark; }
    virtual engine::Sprite* getBubble() const { return m_bubble; }
    virtual void setBubble(engine::Sprite* bubble) { m_bubble = bubble; }
    virtual bool getNextMarkFlg() const { return m_nextMarkFlg; }
    virtual void setNextMarkFlg(bool flag) { m_nextMarkFlg = flag; }
    virtual int getVoiceAudioID() const { return m_voiceAudioID; }
    virtual void setVoiceAudioID(int id) { m_voiceAudioID = id; }
    virtual int getSerifuID() const { return m_serifuID; }
    virtual void setSerifuID(int id) { m_serifuID = id; }
    virtual bool getVoiceFlg() const { return m_voiceFlg; }
    virtual void setVoiceFlg(bool flag) { m_voiceFlg = flag; }

    Serifu* initSerifu(engine::Sprite* bubble);
    /// With the heroine's portrait (tag 100) on the left; the lines start 10 points right of it and wrap 5 points
    /// short of the bubble's right edge, so the bubble's picture keeps that box clear.
    Serifu* initTutorial(engine::Sprite* bubble);
    void clearSerifu();
    void dispTutorialSerifu(TutorialDM* dm, int id, int bubbleNo);
    void annAction();
    void dispStorySerifu(engine::__Dictionary* row);
    /// mode 1: a greeting of the chapter's tier; otherwise any other line of it.
    void dispGirlSerifu(SerifuDM* dm, int mode);
    /// `keyword` null: the line as stored.
    void dispVoiceWord(VoiceDM* dm, int id, const char* keyword);
    /// `keyword` empty: the line as stored.
    void dispVoiceSerifu(VoiceDM* dm, int type, const std::string& keyword);
    void removeKeyWord(const char* keyword);
    void finishSerifu();
    bool isSerifuFinished() const;

    /// The row's first "%s" replaced by `keyword`; every other character as stored.
    static std::string fillKeyword(const std::string& format, const std::string& keyword);

private:
    void buildLabel(float wrapWidth, float x);
    void lineStart();
    void startTyping();
    void colourKeywords(engine::__Dictionary* row);
    void swapBubble(const std::string& file);
    /// Stops the heroine voice; a tutorial still waiting for it hears that it is over.
    void dropVoice();

    LabelRPGFont* m_label = nullptr;
    engine::Sprite* m_nextMark = nullptr;
    engine::Sprite* m_bubble = nullptr;
    bool m_nextMarkFlg = true;
    int m_voiceAudioID = -1;
    int m_serifuID = -1;
    bool m_voiceFlg = false;
    /// The heroine screen's tutorial waits for the end of the voice now playing.
    bool m_voiceAwaited = false;
};
