/*
 * Sets up and takes down the process-wide state that audio tests run in: environment variables,
 * the command line, the class registry and the audio manager's context slot. TestAudioManager
 * joins these: it directs the output through an environment scope before it wakes the manager, and
 * puts the earlier manager back at the end. Scopes that overlap must end in reverse order, since
 * each restores what it found.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/Argv.h"
#include "Testing/EngineClasses.h"
#include "Testing/TestFiles.h"

ScopedAudioEnvironment::ScopedAudioEnvironment(const char* name, const char* value) : m_Name(name)
{
    if (const char* old = std::getenv(name))
    {
        m_Had = true;
        // Copied, because the pointer from getenv may not survive the setenv below.
        m_Old = old;
    }
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedAudioEnvironment::~ScopedAudioEnvironment()
{
    if (m_Had)
        setenv(m_Name.c_str(), m_Old.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}

ScopedArguments::ScopedArguments(std::vector<std::string> arguments) : m_Arguments(std::move(arguments))
{
    // Inserted before the pointers are taken, since insertion moves the strings.
    m_Arguments.insert(m_Arguments.begin(), "audio_tests");
    for (const std::string& argument : m_Arguments)
        m_Pointers.push_back(argument.c_str());
    SetupArgv(static_cast<int>(m_Pointers.size()), m_Pointers.data());
}

ScopedArguments::~ScopedArguments()
{
    // Leaves an empty command line, not the one before the scope.
    SetupArgv(0, nullptr);
}

namespace
{
void RegisterAudioTestClasses()
{
    RegisterObjectModelClasses();
    // The video textures' base.
    RegisterClass_Texture();
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

std::string NextWavPath()
{
    static int s_Count = 0;
    return ScratchFolder("audio-output") + "/mix-" + std::to_string(++s_Count) + ".wav";
}
} // namespace

void RegisterAudioTestClassesOnce()
{
    RegisterEngineClassesOnce(RegisterAudioTestClasses);
}

uint64_t KitClock(FMOD::System* system)
{
    unsigned int high = 0, low = 0;
    system->getDSPClock(&high, &low);
    return (static_cast<uint64_t>(high) << 32) | low;
}

// m_WavPath is declared before m_Output, so the path exists when the output value is built from
// it.
TestAudioManager::TestAudioManager(const std::function<void(AudioManager&)>& settings, const char* output)
    : m_WavPath(NextWavPath()), m_Output("ORVIK_AUDIO_OUTPUT", output != nullptr ? output : ("wav:" + m_WavPath).c_str())
{
    RegisterAudioTestClassesOnce();
    m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
    m_Manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
    if (settings)
        settings(*m_Manager);
    // The slot is filled before the wake, so code that looks the manager up while waking finds
    // this one.
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

TestAudioManager::~TestAudioManager()
{
    DestroySingleObject(m_Manager);
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
}

AudioAnalysis::Wave TestAudioManager::FinishAndRead()
{
    AudioAnalysis::Wave wave;
    if (system() != nullptr)
        system()->close();
    EXPECT_TRUE(AudioAnalysis::ReadWav(m_WavPath, wave)) << m_WavPath;
    return wave;
}
