/*
 * Keeps one shared voice-collection record: the first getInstance loads it and later calls return
 * it until resetInstance. A failed load returns null and is retried on the next call.
 */
#include "game/data/VoiceZukanDM.h"

#include <new>

engine::RefPtr<VoiceZukanDM> VoiceZukanDM::s_instance;

VoiceZukanDM* VoiceZukanDM::getInstance()
{
    if (!s_instance)
    {
        auto* record = new (std::nothrow) VoiceZukanDM();
        if (record && record->init())
            s_instance = engine::RefPtr<VoiceZukanDM>::adopt(record);
        else
            delete record;
    }
    return s_instance.get();
}

VoiceZukanDM* VoiceZukanDM::create()
{
    return getInstance();
}

void VoiceZukanDM::resetInstance()
{
    s_instance.reset();
}
