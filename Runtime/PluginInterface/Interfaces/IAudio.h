// The interface through which core code reaches an optional module; published
// by the audio module. Null while the module is absent: callers check first.
#pragma once

class IAudio
{
public:
    virtual ~IAudio() {}
};

IAudio* GetIAudio();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAudio(IAudio* value);
