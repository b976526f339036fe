// The sound layer's manager: made by the audio manager when the kit starts
// and destroyed when it closes. Its handles and channels come with the sound
// layer; until then its update has nothing to do.
#pragma once

class SoundManager
{
public:
    SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Once per frame, after the audio manager's update.
    void Update() {}
};
