/*
 * Keeps the mission counters in one in-memory value map, copied from the record when the instance
 * is built. An absent key reads as 0, and every write saves the whole map through the record.
 * Indexed counters share that map under keys built as base, underscore and number; rarity 3 gives
 * "RareTotalCntkey_3". Replacing the record object later does not reload the map.
 */
#include "game/data/MissionSaveData.h"

#include "engine/core/StringUtils.h"

#include "game/data/MissionSaveDataDM.h"

#include <algorithm>

namespace
{

std::string missionIndexedKey(const char* base, int n)
{
    return engine::StringUtils::format("%s_%d", base, n);
}

} // namespace

MissionSaveData* MissionSaveData::s_instance = nullptr;

MissionSaveData* MissionSaveData::getInstance()
{
    // Built on first call; after resetInstance deletes it, the next call builds a fresh one that
    // reads the record again.
    if (!s_instance)
        s_instance = new MissionSaveData();
    return s_instance;
}

void MissionSaveData::resetInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

MissionSaveData::MissionSaveData()
{
    // When create returns null the map stays empty, and writes change memory only.
    m_record.reset(MissionSaveDataDM::create());
    if (m_record)
        m_saveMap = m_record->getData();
}

MissionSaveData::~MissionSaveData() = default;

void MissionSaveData::setMissionSaveDataDM(MissionSaveDataDM* record)
{
    m_record.reset(record);
}

int MissionSaveData::read(const std::string& key) const
{
    auto it = m_saveMap.find(key);
    // A present value goes through the Value integer conversion, so a stored string or float is
    // converted on each read.
    return it == m_saveMap.end() ? 0 : it->second.asInt();
}

void MissionSaveData::write(const std::string& key, int value)
{
    // The value is clamped before storing; for example 12000000 is stored as 9999999. The save
    // result is not checked, so a failed save leaves the value in memory only.
    m_saveMap[key] = engine::Value(std::min(value, kMaxCount));
    if (m_record)
        m_record->save(m_saveMap);
}

int MissionSaveData::getPresentTotalCnt() const
{
    return read("PresentTotalCntkey");
}
void MissionSaveData::setPresentTotalCnt(int value)
{
    write("PresentTotalCntkey", value);
}
int MissionSaveData::getPresentCnt() const
{
    return read("PresentCntkey");
}
void MissionSaveData::setPresentCnt(int value)
{
    write("PresentCntkey", value);
}
int MissionSaveData::getRareTotalCnt(int rarity) const
{
    return read(missionIndexedKey("RareTotalCntkey", rarity));
}
void MissionSaveData::setRareTotalCnt(int rarity, int value)
{
    write(missionIndexedKey("RareTotalCntkey", rarity), value);
}
int MissionSaveData::getRareCnt(int rarity) const
{
    return read(missionIndexedKey("RareCntkey", rarity));
}
void MissionSaveData::setRareCnt(int rarity, int value)
{
    write(missionIndexedKey("RareCntkey", rarity), value);
}
int MissionSaveData::getTrevanidTotalCnt(int id) const
{
    return read(missionIndexedKey("TrevanidTotalCntkey", id));
}
void MissionSaveData::setTrevanidTotalCnt(int id, int value)
{
    write(missionIndexedKey("TrevanidTotalCntkey", id), value);
}
int MissionSaveData::getTrevanidCnt(int id) const
{
    return read(missionIndexedKey("TrevanidCntkey", id));
}
void MissionSaveData::setTrevanidCnt(int id, int value)
{
    write(missionIndexedKey("TrevanidCntkey", id), value);
}
