#include "game/data/VoiceZukanDM.h"

#include <new>

VoiceZukanDM* VoiceZukanDM::s_instance = nullptr;

VoiceZukanDM* VoiceZukanDM::getInstance()
{
    if (!s_instance)
    {
        auto* record = new (std::nothrow) VoiceZukanDM();
        if (record && record->init())
            s_instance = record;
        else
            delete record;
    }
    return s_instance;
}

VoiceZukanDM* VoiceZukanDM::create()
{
    VoiceZukanDM* record = getInstance();
    if (record)
    {
        record->retain();
        record->autorelease();
    }
    return record;
}

void VoiceZukanDM::resetInstance()
{
    if (s_instance)
        s_instance->release();
    s_instance = nullptr;
}
