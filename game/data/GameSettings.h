#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/core/__Array.h"

#include <string>

class GameDataDM;
class ItemInfoDM;

/// The game's single save-data object: typed getters and setters over named keys with defaults.
///
/// Three stores lie behind the keys:
/// - the save map, loaded from the "GameData" record at construction and written back whole by `save`;
///   values are kept as "%d" decimal texts (flags "1"/"0"), texts, integer or boolean values, or maps, and
///   every getter reads any of these forms. Getters never insert a key. Only `setLovePoint`,
///   `setStoryCompFlg` and `setStoryID` save at once; everything else reaches the disk with the next save.
/// - the key-value store (engine::UserDefault) for the dates, advertising and popup counters and the bonus
///   flags; each of those setters flushes at once.
/// - plain members that live only while the process runs.
///
/// Created on first use and never destroyed (`resetInstance` is for tests). Main thread only.
class GameSettings
{
public:
    static GameSettings* getInstance();
    /// Forgets the object (tests): the next `getInstance` reads the record again.
    static void resetInstance();

    virtual int getScreenType() const { return m_screenType; }
    virtual void setScreenType(int type) { m_screenType = type; }
    virtual bool getPopupClosedFlg() const { return m_popupClosedFlg; }
    virtual void setPopupClosedFlg(bool flag) { m_popupClosedFlg = flag; }
    virtual bool getBackgroundFlg() const { return m_backgroundFlg; }
    virtual void setBackgroundFlg(bool flag) { m_backgroundFlg = flag; }
    virtual int getAquariumNo() const { return m_aquariumNo; }
    virtual void setAquariumNo(int number) { m_aquariumNo = number; }
    virtual bool getTallScreenFlg() const { return m_tallScreenFlg; }
    virtual void setTallScreenFlg(bool flag) { m_tallScreenFlg = flag; }
    virtual const std::string& getSerifuWord() const { return m_serifuWord; }
    /// Keeps its own copy: callers pass temporaries.
    virtual void setSerifuWord(const std::string& word) { m_serifuWord = word; }
    virtual int getRoomType() const { return m_roomType; }
    virtual void setRoomType(int type) { m_roomType = type; }
    virtual int getBgmAudioID() const { return m_bgmAudioID; }
    virtual void setBgmAudioID(int id) { m_bgmAudioID = id; }
    virtual engine::ValueMap getSaveMap() const { return m_saveMap; }
    virtual void setSaveMap(const engine::ValueMap& map) { m_saveMap = map; }
    virtual int getCurrentStoryID() const { return m_currentStoryID; }
    virtual void setCurrentStoryID(int id) { m_currentStoryID = id; }
    virtual int getReplayStoryID() const { return m_replayStoryID; }
    virtual void setReplayStoryID(int id) { m_replayStoryID = id; }
    virtual float getStoryListOffsetY() const { return m_storyListOffsetY; }
    virtual void setStoryListOffsetY(float offset) { m_storyListOffsetY = offset; }
    virtual bool getStoryBackFlg() const { return m_storyBackFlg; }
    virtual void setStoryBackFlg(bool flag) { m_storyBackFlg = flag; }
    virtual bool getTweetBonusFlg() const { return m_tweetBonusFlg; }
    virtual void setTweetBonusFlg(bool flag) { m_tweetBonusFlg = flag; }
    virtual int getTweetBonusItemID() const { return m_tweetBonusItemID; }
    virtual void setTweetBonusItemID(int id) { m_tweetBonusItemID = id; }
    virtual bool getTitleShownFlg() const { return m_titleShownFlg; }
    virtual void setTitleShownFlg(bool flag) { m_titleShownFlg = flag; }
    /// The store price list, an array of Kakaku; null until the store answered. Holds a reference.
    virtual engine::__Array* getKakakuList() const { return m_kakakuList.get(); }
    virtual void setKakakuList(engine::__Array* list) { m_kakakuList.reset(list); }

    virtual bool getBGMSound() const;
    virtual void setBGMSound(bool on);
    virtual bool getSESound() const;
    virtual void setSESound(bool on);
    virtual bool getNotification() const;
    virtual void setNotification(bool on);
    virtual bool getTutorialFlg() const;
    virtual void setTutorialFlg(bool done);
    virtual bool getTutorialMazeruFlg() const;
    virtual void setTutorialMazeruFlg(bool done);
    /// Whether the back key may end the app: never on this platform. The setter does nothing.
    virtual bool getPlatformFlg() const;
    virtual void setPlatformFlg(bool) {}
    /// Always true; the setter does nothing.
    virtual bool getAlwaysOnFlg() const { return true; }
    virtual void setAlwaysOnFlg(bool) {}
    /// Whether the device is a tablet. The setter does nothing.
    virtual bool getPadFlg() const;
    virtual void setPadFlg(bool) {}
    /// The love gauge percentage (0-100); the setter saves at once. Loaded as the points give it once the
    /// chapter's capacity is known (`lovePercent`): the gauge saves it after the points it shows, so a process
    /// ended in between leaves the saved figure behind them.
    virtual int getLovePoint() const;
    virtual void setLovePoint(int percent);
    /// Love percentage shown for `now` points of `max`; a chapter without points counts as full.
    static float lovePercent(int now, int max);
    virtual bool getVoiceCompFlg() const;
    virtual void setVoiceCompFlg(bool complete);
    /// yyyymmdd of the cached store prices (key-value store).
    virtual int getShopDate() const;
    virtual void setShopDate(int date);
    virtual int getGoldCnt() const;
    virtual void setGoldCnt(int count);
    virtual int getExpPoint() const;
    virtual void setExpPoint(int points);
    virtual int getNowExpPoint() const;
    virtual void setNowExpPoint(int points);
    virtual int getWaitExpPoint() const;
    virtual void setWaitExpPoint(int points);
    virtual engine::ValueMap getWaitVoiceZukanInfo() const;
    virtual void setWaitVoiceZukanInfo(const engine::ValueMap& info);
    /// 0 to PaidGold::kMaxMoney.
    virtual int getMoney() const;
    virtual void setMoney(int gold);
    virtual int getShiikuPoint() const;
    virtual void setShiikuPoint(int points);
    /// The story chapter reached (1 on a new game); also stored as the current story id.
    virtual int getStoryID();
    /// Stores the chapter and the current story id, then saves at once.
    virtual void setStoryID(int id);
    virtual std::string getCharaName() const;
    virtual void setCharaName(const std::string& name);
    virtual std::string getBackName() const;
    virtual void setBackName(const std::string& name);
    /// Every chapter finished; the setter saves at once.
    virtual bool getStoryCompFlg() const;
    virtual void setStoryCompFlg(bool complete);
    virtual bool getAnnDispFlg() const;
    virtual void setAnnDispFlg(bool shown);
    virtual int getMovieAdCnt() const;
    virtual void setMovieAdCnt(int count);
    virtual int getMovieAdNextCnt() const;
    virtual void setMovieAdNextCnt(int count);
    virtual int getPostTweetDate() const;
    virtual void setPostTweetDate(int date);
    virtual int getYoyakuPoint() const;
    virtual void setYoyakuPoint(int gold);
    virtual bool getYoyaku10Flg() const;
    virtual void setYoyaku10Flg(bool received);
    virtual bool getEndingFirstFlg() const;
    virtual void setEndingFirstFlg(bool shown);
    virtual int getPopup() const;
    virtual void setPopup(int value);
    virtual int getTabPopup() const;
    virtual void setTabPopup(int taps);
    virtual bool getReview() const;
    virtual void setReview(bool answered);
    virtual int getReviewCnt() const;
    virtual void setReviewCnt(int count);
    virtual std::string getParseVersion() const;
    virtual void setParseVersion(const std::string& version);
    /// Sets and saves the content version together with the save-map values the version brings (`values`,
    /// keyed as in the save map), in one write. Before the object exists (a start-up finishing a content
    /// install while the first record is read) only the "GameData" record on disk gets them. False when the
    /// write failed.
    static bool saveParseVersion(const std::string& version, const engine::ValueMap& values = {});
    virtual int getTutorialStep() const { return m_tutorialStep; }
    virtual void setTutorialStep(int step) { m_tutorialStep = step; }
    virtual int getTotalAquariumCnt() const;
    virtual void setTotalAquariumCnt(int count);
    /// The item table; never freed (see ItemInfoDM), so a replaced one stays usable.
    virtual ItemInfoDM* getItemInfoDM() const { return m_itemInfoDM; }
    virtual void setItemInfoDM(ItemInfoDM* table) { m_itemInfoDM = table; }
    virtual GameDataDM* getGameDataDM() const { return m_gameDataDM.get(); }
    virtual void setGameDataDM(GameDataDM* record);

    /// Most growing creatures a tank holds (the largest capacity a tank's table may give), and most catchable
    /// ones (each growing creature bursts into at most five). Saved counts are read within these.
    static constexpr int kMaxGrowingCreatures = 50;
    static constexpr int kMaxCatchableCreatures = kMaxGrowingCreatures * 5;

    // Per aquarium (a) and entry (i); see TrevanidStateRecord for the creature entries' format.
    int getTrevanidCnt(int aquarium) const;
    void setTrevanidCnt(int aquarium, int count);
    int getTrevanidLastCnt(int aquarium) const;
    void setTrevanidLastCnt(int aquarium, int count);
    int getAquariumLevel(int aquarium) const;
    void setAquariumLevel(int aquarium, int level);
    int getAquariumExpLastPoint(int aquarium) const;
    void setAquariumExpLastPoint(int aquarium, int points);
    int getAquariumExpNowPoint(int aquarium) const;
    void setAquariumExpNowPoint(int aquarium, int points);
    engine::ValueMap getTrevanidMapInfo(int aquarium, int index) const;
    void setTrevanidMapInfo(int aquarium, int index, const engine::ValueMap& state);
    engine::ValueMap getTrevanidMapKeizokuInfo(int aquarium, int index) const;
    void setTrevanidMapKeizokuInfo(int aquarium, int index, const engine::ValueMap& continuation);
    int getTrevanidLastInfo(int aquarium, int index) const;
    void setTrevanidLastInfo(int aquarium, int index, int creatureId);
    /// New mark of story-collection entry n (chapter x 100 + part); true until cleared.
    bool getCollectionZukanNewMark(int entry) const;
    void setCollectionZukanNewMark(int entry, bool isNew);
    /// Per-number notice flags in the key-value store; the setter flushes.
    bool getBonusInfoFlg(int number) const;
    void setBonusInfoFlg(int number, bool shown);

    /// Writes a copy of the whole save map to the "GameData" record. False when the write failed (logged);
    /// the map stays, and the next save writes it again.
    bool save();

private:
    GameSettings();
    virtual ~GameSettings();

    const engine::Value* find(const std::string& key) const;
    bool readBool(const std::string& key, bool fallback) const;
    int readInt(const std::string& key, int fallback) const;
    std::string readText(const std::string& key, const std::string& fallback) const;
    engine::ValueMap readMap(const std::string& key) const;
    void writeDecimal(const std::string& key, int value);
    void writeFlag(const std::string& key, bool value) { writeDecimal(key, value ? 1 : 0); }
    /// Brings the saved gold and creature counts into the range the game can hold, one warning per value.
    void boundLoadedNumbers();
    /// Takes the love percentage from the points (see `getLovePoint`).
    void loveFromPoints();
    void boundNumber(const std::string& key, int lowest, int highest);

    int m_screenType = 4;
    bool m_popupClosedFlg = false;
    bool m_backgroundFlg = false;
    int m_aquariumNo = 0;
    bool m_tallScreenFlg = false;
    std::string m_serifuWord;
    int m_roomType = 0;
    int m_bgmAudioID = -1;
    engine::ValueMap m_saveMap;
    int m_currentStoryID = 1;
    int m_replayStoryID = -1;
    float m_storyListOffsetY = 1.0f;
    bool m_storyBackFlg = false;
    bool m_tweetBonusFlg = false;
    int m_tweetBonusItemID = -1;
    bool m_titleShownFlg = false;
    engine::RefPtr<engine::__Array> m_kakakuList;
    int m_tutorialStep = -1;
    ItemInfoDM* m_itemInfoDM = nullptr;
    engine::RefPtr<GameDataDM> m_gameDataDM;

    static GameSettings* s_instance;
};
