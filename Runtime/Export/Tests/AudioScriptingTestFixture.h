// The audio scripting tests' fixture: the audio module published for the
// suite unless it already was, an audio manager of the test's own made the
// current one over the kit's output, and the WAV the kit wrote read back.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Testing/AudioAnalysis.h"

class AudioScriptingTest : public ManagedRuntimeTest
{
public:
    static void SetUpTestSuite()
    {
        if (GetIAudio() == nullptr)
        {
            InitializeModule_Audio();
            s_Published = true;
        }
    }
    static void TearDownTestSuite()
    {
        if (s_Published)
            CleanupModule_Audio();
        s_Published = false;
    }

protected:
    // The test's audio manager, made the current one, its kit writing to
    // `output` ("wav:<path>", or "none" for the real-time device) and, when
    // `record` is given, recording from it.
    void StartAudioManager(const std::string& output, const char* record = nullptr)
    {
        setenv("ORVIK_AUDIO_OUTPUT", output.c_str(), 1);
        if (record != nullptr)
            setenv("ORVIK_AUDIO_RECORD", record, 1);
        m_Manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        m_Manager->m_DSPBufferSize = 1024;
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        unsetenv("ORVIK_AUDIO_OUTPUT");
        unsetenv("ORVIK_AUDIO_RECORD");
        ASSERT_NE(nullptr, m_Manager->GetFMODSystem());
    }
    // Closes the kit, which completes its WAV file at `path`, and reads it.
    AudioAnalysis::Wave FinishWav(const std::string& path)
    {
        m_Manager->GetFMODSystem()->close();
        AudioAnalysis::Wave wave;
        EXPECT_TRUE(AudioAnalysis::ReadWav(path, wave));
        return wave;
    }

    static inline bool s_Published = false;
    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
};
