// The audio configuration callback in the managed runtime the bindings tests
// start: the handler of AudioProbes.cs on AudioSettings's event, which may set
// a new configuration from inside the callback through a test call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The fixtures' GL device type comes first.
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include "External/FMOD/FMODKitTestHooks.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"

namespace
{
FMOD::ChannelGroup* s_GroupBeforeRebuild = nullptr;

bool ApplyConfiguration()
{
    AudioManager& manager = GetAudioManager();
    return manager.SetConfiguration(manager.GetConfiguration());
}

// The callback depth, plus 100 once the kit's groups were rebuilt.
int NativeState()
{
    AudioManager& manager = GetAudioManager();
    return manager.GetConfigurationCallbackDepth() + (manager.GetChannelGroup_FX_UseVolume() != s_GroupBeforeRebuild ? 100 : 0);
}

MonoObject* CallAudioProbe(const char* method, int flag = -1)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioProbes", method);
    if (flag >= 0)
        invocation.Arguments().AddBoolean(flag != 0);
    return invocation.InvokeChecked();
}

// An audio manager in its slot with its kit on the WAV output (without
// writing), and the probe listening.
class AudioScripting : public ManagedRuntimeTest
{
protected:
    void SetUp() override
    {
        ManagedRuntimeTest::SetUp();
        if (IsSkipped())
            return;
        static bool s_Registered = false;
        if (!s_Registered)
        {
            // Test calls: given to the runtime, not to the engine's list of its own.
            mono::dangerous_add_raw_internal_call("AudioProbes::ApplyConfiguration", reinterpret_cast<const void*>(&ApplyConfiguration));
            mono::dangerous_add_raw_internal_call("AudioProbes::NativeState", reinterpret_cast<const void*>(&NativeState));
            s_Registered = true;
        }
        setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
        m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
        m_Manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        unsetenv("ORVIK_AUDIO_OUTPUT");
        ASSERT_NE(nullptr, m_Manager->GetFMODSystem());
        s_GroupBeforeRebuild = m_Manager->GetChannelGroup_FX_UseVolume();
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
        {
            CallAudioProbe("StopListening");
            DestroySingleObject(m_Manager);
            SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        }
    }

    std::string Seen() { return MonoStringToCppChecked(CallAudioProbe("StopListening")); }

    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
};

const char kRecursion[] =
    "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after "
    "two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device "
    "changes.";
} // namespace

TEST_F(AudioScripting, AHandlerThatAlwaysReconfiguresNestsTwiceAndTheThirdCallIsRefused)
{
    CallAudioProbe("Listen", 1);
    LogCapture log;
    EXPECT_TRUE(m_Manager->SetConfiguration(m_Manager->GetConfiguration()));
    // Every call sees groups rebuilt since the set-up.
    EXPECT_EQ("False 101;False 102", Seen());
    EXPECT_EQ(1, log.Count(kRecursion, LogType_Error));
    EXPECT_EQ(0, m_Manager->GetConfigurationCallbackDepth());
}

TEST_F(AudioScripting, ADeviceChangeDuringTheUpdateCallsBackOnceWithTrue)
{
    CallAudioProbe("Listen", 0);
    FMODKitTest::RaiseDeviceListChange(m_Manager->GetFMODSystem(), false);
    m_Manager->Update();
    // The driver switched: nothing was rebuilt.
    EXPECT_EQ("True 1", Seen());
}

TEST_F(AudioScripting, AFailedDriverSwitchRebuildsFirstAndTheRebuildCallsBack)
{
    CallAudioProbe("Listen", 0);
    LogCapture log;
    FMODKitTest::RaiseDeviceListChange(m_Manager->GetFMODSystem(), true);
    m_Manager->Update();
    EXPECT_EQ("True 101", Seen());
    EXPECT_EQ(1, log.Count("Default audio device was changed, but the audio system failed to initialize it", LogType_Warning));
    m_Manager->Update();
    CallAudioProbe("Listen", 0);
    m_Manager->Update();
    EXPECT_EQ("", Seen());
}
