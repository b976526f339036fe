// Texture pixel storage shared between a texture and the device, released
// by the last holder. Only the shared base is here so far.
#pragma once

#include "Runtime/Threads/ThreadSharedObject.h"

class SharedTextureData : public ThreadSharedObject
{
};
