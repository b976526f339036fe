// What the audio library's tests share: the class registry with the audio
// module's classes, environment and command-line scopes, and an audio manager
// in its context slot whose kit renders through the non-real-time WAV output.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Testing/AudioAnalysis.h"

// Sets (or, with null, unsets) an environment variable for the scope.
class ScopedAudioEnvironment
{
public:
    ScopedAudioEnvironment(const char* name, const char* value);
    ~ScopedAudioEnvironment();
    ScopedAudioEnvironment(const ScopedAudioEnvironment&) = delete;
    ScopedAudioEnvironment& operator=(const ScopedAudioEnvironment&) = delete;

private:
    std::string m_Name;
    std::string m_Old;
    bool m_Had = false;
};

// The command line for the scope (the program path first).
class ScopedArguments
{
public:
    explicit ScopedArguments(std::vector<std::string> arguments);
    ~ScopedArguments();
    ScopedArguments(const ScopedArguments&) = delete;
    ScopedArguments& operator=(const ScopedArguments&) = delete;

private:
    std::vector<std::string> m_Arguments;
    std::vector<const char*> m_Pointers;
};

// The class registry with the object model's and the audio module's classes.
void RegisterAudioTestClassesOnce();

uint64_t KitClock(FMOD::System* system);

// An audio manager in slot 3 whose kit mixes into a WAV file of the test's
// own (or discards with ORVIK_AUDIO_OUTPUT=none); the settings are applied
// before the wake. Destroying it closes and releases the kit.
class TestAudioManager
{
public:
    explicit TestAudioManager(const std::function<void(AudioManager&)>& settings = {}, const char* output = nullptr);
    ~TestAudioManager();
    TestAudioManager(const TestAudioManager&) = delete;
    TestAudioManager& operator=(const TestAudioManager&) = delete;

    AudioManager& manager() { return *m_Manager; }
    FMOD::System* system() { return m_Manager->GetFMODSystem(); }
    const std::string& wavPath() const { return m_WavPath; }
    // Closes the kit so that its file is finished, and reads it back.
    AudioAnalysis::Wave FinishAndRead();

private:
    std::string m_WavPath;
    ScopedAudioEnvironment m_Output;
    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
};
