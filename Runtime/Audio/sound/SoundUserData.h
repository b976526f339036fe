// What the sound layer keeps in a kit channel's or sound's user data: a
// record naming the kind of object it points at by a tag.
#pragma once

#include <cstdint>

struct SoundUserData
{
    uint32_t tag;
    void* object;
};

// The tags of a sound-channel instance and of a sound handle's instance.
uint32_t GetSoundChannelInstanceUserDataTag();
uint32_t GetSoundHandleInstanceUserDataTag();
