// What the sound layer keeps in a kit channel's or sound's user data: a
// record naming the kind of object it points at by a tag.
#pragma once

#include <cstdint>

// The tag is the CRC-32 of the owner type's signature text, so that a reader
// can tell our records from foreign user data.
struct SoundUserDataGeneric
{
    uint32_t type;
    void* owner;
    const char* typeName;

    template <class T> static const char* GetUserDataString();
    template <class T> static uint32_t GetUserDataType();
};

// The first two fields, as the profiler reads them.
struct SoundUserData
{
    uint32_t tag;
    void* object;
};

class SoundChannelInstance;

// The tags of a sound-channel instance and of a sound handle's instance.
uint32_t GetSoundChannelInstanceUserDataTag();
uint32_t GetSoundHandleInstanceUserDataTag();
const char* GetSoundChannelInstanceUserDataString();
const char* GetSoundHandleInstanceUserDataString();

template <> inline const char* SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>()
{
    return GetSoundChannelInstanceUserDataString();
}
template <> inline uint32_t SoundUserDataGeneric::GetUserDataType<SoundChannelInstance>()
{
    return GetSoundChannelInstanceUserDataTag();
}
