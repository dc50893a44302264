#include "game/data/MissionSaveData.h"

#include "engine/core/StringUtils.h"

#include "game/data/MissionSaveDataDM.h"

#include <algorithm>

namespace
{

std::string indexedKey(const char* base, int n)
{
    return engine::StringUtils::format("%s_%d", base, n);
}

} // namespace

MissionSaveData* MissionSaveData::s_instance = nullptr;

MissionSaveData* MissionSaveData::getInstance()
{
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
    return it == m_saveMap.end() ? 0 : it->second.asInt();
}

void MissionSaveData::write(const std::string& key, int value)
{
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
    return read(indexedKey("RareTotalCntkey", rarity));
}
void MissionSaveData::setRareTotalCnt(int rarity, int value)
{
    write(indexedKey("RareTotalCntkey", rarity), value);
}
int MissionSaveData::getRareCnt(int rarity) const
{
    return read(indexedKey("RareCntkey", rarity));
}
void MissionSaveData::setRareCnt(int rarity, int value)
{
    write(indexedKey("RareCntkey", rarity), value);
}
int MissionSaveData::getTrevanidTotalCnt(int id) const
{
    return read(indexedKey("TrevanidTotalCntkey", id));
}
void MissionSaveData::setTrevanidTotalCnt(int id, int value)
{
    write(indexedKey("TrevanidTotalCntkey", id), value);
}
int MissionSaveData::getTrevanidCnt(int id) const
{
    return read(indexedKey("TrevanidCntkey", id));
}
void MissionSaveData::setTrevanidCnt(int id, int value)
{
    write(indexedKey("TrevanidCntkey", id), value);
}
