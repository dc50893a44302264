/*
 * Keeps one shared encyclopedia record, loaded and dropped like the voice record. addCatch updates
 * its dictionary in memory: the "ZukanID_" count on every catch, and the "ZukanFlg_" new mark only
 * on the first catch.
 */
#include "game/data/ZukanDM.h"

#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"

#include <algorithm>
#include <new>

engine::RefPtr<ZukanDM> ZukanDM::s_instance;

ZukanDM* ZukanDM::getInstance()
{
    if (!s_instance)
    {
        auto* record = new (std::nothrow) ZukanDM();
        if (record && record->init())
            s_instance = engine::RefPtr<ZukanDM>::adopt(record);
        else
            delete record;
    }
    return s_instance.get();
}

ZukanDM* ZukanDM::create()
{
    return getInstance();
}

void ZukanDM::resetInstance()
{
    s_instance.reset();
}

bool ZukanDM::addCatch(int creatureId)
{
    engine::__Dictionary* dictionary = getData();
    const std::string countKey = engine::StringUtils::format("ZukanID_%d", creatureId);
    // An absent key, or a value that is not a __String, counts as a first catch and is overwritten
    // with "1".
    auto* held = dynamic_cast<engine::__String*>(dictionary->objectForKey(countKey));
    if (!held)
    {
        dictionary->setObject(engine::__String::create("1"), countKey);
        dictionary->setObject(engine::__String::create("1"), engine::StringUtils::format("ZukanFlg_%d", creatureId));
        return true;
    }
    // E.g. "41" becomes "42", while "9999" stays "9999"; a repeat leaves the "ZukanFlg_" mark as
    // it is.
    int count = std::min(held->intValue() + 1, 9999);
    dictionary->setObject(engine::__String::createWithFormat("%d", count), countKey);
    return false;
}
