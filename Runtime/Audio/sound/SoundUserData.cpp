#include "Runtime/Audio/sound/SoundUserData.h"

#include "Runtime/gaitrix/generic/CRC32.h"

namespace
{
uint32_t TagOf(const char* text)
{
    gaitrix::crc32 crc;
    crc.Feed(text);
    return crc.Checksum();
}
} // namespace

uint32_t GetSoundChannelInstanceUserDataTag()
{
    static const uint32_t s_Tag = TagOf("static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]");
    return s_Tag;
}

uint32_t GetSoundHandleInstanceUserDataTag()
{
    static const uint32_t s_Tag = TagOf("static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]");
    return s_Tag;
}
