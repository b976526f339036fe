// A group of an audio mixer, as the sources name it. Only the reference is
// kept so far: the mixer's classes are still their registry rows.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class AudioMixerGroup : public NamedObject
{
public:
    static constexpr int kClassID = 273;
    static int GetClassIDStatic() { return kClassID; }
};
