/*
 * Hands out the signature texts of two sound owner types and, for each, a CRC-32 tag hashed from
 * that text on first request and then kept in a function-local static.
 */
#include "Runtime/Audio/sound/SoundUserData.h"

#include "Runtime/gaitrix/generic/CRC32.h"

namespace
{
// The tag is computed from this exact text, so editing even one character gives records a
// different tag.
const char kChannelText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
const char kInstanceText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";

uint32_t TagOf(const char* text)
{
    gaitrix::crc32 crc;
    crc.Feed(text);
    return crc.Checksum();
}
} // namespace

uint32_t GetSoundChannelInstanceUserDataTag()
{
    static const uint32_t s_Tag = TagOf(kChannelText);
    return s_Tag;
}

uint32_t GetSoundHandleInstanceUserDataTag()
{
    static const uint32_t s_Tag = TagOf(kInstanceText);
    return s_Tag;
}

const char* GetSoundChannelInstanceUserDataString()
{
    return kChannelText;
}

const char* GetSoundHandleInstanceUserDataString()
{
    return kInstanceText;
}
