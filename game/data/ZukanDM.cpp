#include "game/data/ZukanDM.h"

#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"

#include <algorithm>
#include <new>

ZukanDM* ZukanDM::s_instance = nullptr;

ZukanDM* ZukanDM::getInstance()
{
    if (!s_instance)
    {
        auto* record = new (std::nothrow) ZukanDM();
        if (record && record->init())
            s_instance = record;
        else
            delete record;
    }
    return s_instance;
}

ZukanDM* ZukanDM::create()
{
    ZukanDM* record = getInstance();
    if (record)
    {
        record->retain();
        record->autorelease();
    }
    return record;
}

void ZukanDM::resetInstance()
{
    if (s_instance)
        s_instance->release();
    s_instance = nullptr;
}

bool ZukanDM::addCatch(int creatureId)
{
    engine::__Dictionary* dictionary = getData();
    const std::string countKey = engine::StringUtils::format("ZukanID_%d", creatureId);
    auto* held = dynamic_cast<engine::__String*>(dictionary->objectForKey(countKey));
    if (!held)
    {
        dictionary->setObject(engine::__String::create("1"), countKey);
        dictionary->setObject(engine::__String::create("1"), engine::StringUtils::format("ZukanFlg_%d", creatureId));
        return true;
    }
    int count = std::min(held->intValue() + 1, 9999);
    dictionary->setObject(engine::__String::createWithFormat("%d", count), countKey);
    return false;
}
