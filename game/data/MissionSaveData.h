#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"

class MissionSaveDataDM;

/// The mission counters: creatures given to the heroine, in the current chapter and in total, overall, by
/// rarity (1-4) and by creature id (0-39). Every value is an integer between 0 and 9999999, and every setter
/// rewrites the "MissionSaveData" record at once.
///
/// Created on first use and never destroyed (`resetInstance` is for tests). Main thread only.
class MissionSaveData
{
public:
    static constexpr int kMaxCount = 9999999;

    static MissionSaveData* getInstance();
    static void resetInstance();

    virtual int getPresentTotalCnt() const;
    virtual void setPresentTotalCnt(int value);
    virtual int getPresentCnt() const;
    virtual void setPresentCnt(int value);
    virtual engine::ValueMap getSaveMap() const { return m_saveMap; }
    virtual void setSaveMap(const engine::ValueMap& map) { m_saveMap = map; }
    virtual MissionSaveDataDM* getMissionSaveDataDM() const { return m_record.get(); }
    virtual void setMissionSaveDataDM(MissionSaveDataDM* record);

    int getRareTotalCnt(int rarity) const;
    void setRareTotalCnt(int rarity, int value);
    int getRareCnt(int rarity) const;
    void setRareCnt(int rarity, int value);
    int getTrevanidTotalCnt(int id) const;
    void setTrevanidTotalCnt(int id, int value);
    int getTrevanidCnt(int id) const;
    void setTrevanidCnt(int id, int value);

private:
    MissionSaveData();
    virtual ~MissionSaveData();

    int read(const std::string& key) const;
    /// Stores min(value, kMaxCount) and writes the record.
    void write(const std::string& key, int value);

    engine::ValueMap m_saveMap;
    engine::RefPtr<MissionSaveDataDM> m_record;

    static MissionSaveData* s_instance;
};
