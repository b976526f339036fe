// The scripts' audio classes: "OrvikEngine.AudioSettings", "AudioClip",
// "AudioListener", "AudioSource", "AudioReverbZone", the six built-in filters
// and "Microphone" in one table of 205 calls. Each call resolves its object,
// makes the few checks scripts are held to and forwards to the audio manager,
// the clip, the source, the zone or the filter. RegisterModuleICalls_Audio
// runs this table, the mixer's three and the movie texture's.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilterComponents.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Each of these finds the native object behind a wrapper. Most bindings dereference the result
// directly; where no object is an expected case, as in PlayOneShot, they call GetPtr and test the
// pointer.
typedef ReadOnlyScriptingObjectOfType<AudioClip> AudioClipArg;
typedef ReadOnlyScriptingObjectOfType<AudioListener> AudioListenerArg;
typedef ReadOnlyScriptingObjectOfType<AudioSource> AudioSourceArg;
typedef ReadOnlyScriptingObjectOfType<AudioReverbZone> ReverbZoneArg;

// Samples per second of the deprecated sample delay of Play.
const double kPlayDelayRate = 44100.0;

// Logs a script warning that carries an instance ID, so the message is tied to the object
// concerned. The callers take the ID from the managed wrapper, which lets them warn without
// resolving the native object first.
void WarnWithObject(const char* message, int instanceID)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptingWarning, instanceID);
}

// The float array's first element and its length; null and 0 for a null or
// empty array.
float* FloatsOf(MonoArray* array, int& count)
{
    // The count is in floats, not in sample frames. Callers that deal with interleaved channels
    // divide it themselves.
    count = scripting_array_length_safe(array);
    return count > 0 ? static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))) : nullptr;
}

// The wrapper of the object a stored reference names (loaded when needed).
template <class T> MonoObject* AudioWrapperOf(const PPtr<T>& reference)
{
    // An ID of 0 is an empty reference and answers null at once. Any other ID is resolved by the
    // cast to a pointer, which is the step that may load the object.
    return reference.GetInstanceID() != 0 ? Scripting::ScriptingWrapperFor(static_cast<T*>(reference)) : nullptr;
}

// ---- AudioSettings

// A deprecated setter: the configuration with one value replaced.
template <class Change> void ChangeConfiguration(const char* deprecated, const char* failed, const Change& change)
{
    // The deprecation warning comes first, so it appears even when there is no audio manager and
    // nothing is changed.
    WarningString(deprecated);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // The change is made on a copy of the full configuration, so the other settings keep their
    // current values. Setting the sample rate to 48000, for example, replaces sampleRate alone and
    // hands back the speaker mode and buffer size as they were.
    AudioConfigurationScripting config = manager->GetConfiguration();
    change(config);
    // The manager decides whether the new configuration is taken. A refusal shows up only as a
    // second warning, since a property setter has no result to return.
    if (!manager->SetConfiguration(config))
        WarningString(failed);
}

// Like the other settings calls, this tolerates a missing audio manager: readers answer zero and
// writers do nothing, so scripts get no exception from it.
int AudioSettings_Get_Custom_PropDriverCapabilities()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSpeakerModeCaps() : 0;
}
int AudioSettings_Get_Custom_PropSpeakerMode()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSpeakerMode() : 0;
}
void AudioSettings_Set_Custom_PropSpeakerMode(int value)
{
    // The two literals after the first comma-free pair form one message; the third text is the one
    // logged on failure. The lambda holds the new value by copy and writes just this field of the
    // configuration.
    ChangeConfiguration("Setting AudioSettings.speakerMode is deprecated and has been replaced by audio project settings and the "
                        "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                        "Setting AudioSettings.speakerMode failed",
                        [value](AudioConfigurationScripting& config) { config.speakerMode = value; });
}
// The time is a double in seconds, the type PlayScheduled and the scheduled start and end calls
// also take.
double AudioSettings_Get_Custom_PropDspTime()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}
int AudioSettings_Get_Custom_PropOutputSampleRate()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // The rate starts at 0, which is the answer when there is no manager or no sound system to
    // ask.
    int rate = 0;
    // FMOD fills in only the values whose pointers are given, so the null arguments leave out
    // everything except the sample rate.
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
        manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}
void AudioSettings_Set_Custom_PropOutputSampleRate(int value)
{
    // Goes through the same path as the speaker mode, so a refused rate leaves a warning and the
    // script has to read the property back to learn what is in force.
    ChangeConfiguration("Setting AudioSettings.outputSampleRate is deprecated and has been replaced by audio project settings and the "
                        "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                        "Setting AudioSettings.outputSampleRate failed",
                        [value](AudioConfigurationScripting& config) { config.sampleRate = value; });
}
void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    const AudioManager* manager = GetAudioManagerPtr();
    // Without a sound system both output values are left as the caller had them, so the managed
    // side should set them before the call.
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    // FMOD writes an unsigned length, while scripts pass a signed int; the two have the same size,
    // so the cast lets FMOD write directly into the script's variable.
    const FMOD_RESULT result = manager->GetFMODSystem()->getDSPBufferSize(reinterpret_cast<unsigned int*>(bufferLength), numBuffers);
    // A failed query is logged with the call's text and FMOD's description of the error. The place
    // in the message is a fixed string and number, not the position of this code.
    if (result != FMOD_OK)
        ErrorStringMsg("%s(%d) : Error executing %s (%s)", "artifacts/generated/common/modules/AudioBindings.gen", 123,
                       "GetAudioManager().GetFMODSystem()->getDSPBufferSize((unsigned int*)bufferLength, numBuffers)",
                       FMOD::ErrorText(result));
}
// The second argument, the number of buffers, has no name because it isn't used. Only the buffer
// length reaches the configuration, whatever count the script passes.
void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int)
{
    ChangeConfiguration("SetDSPBufferSize is deprecated and has been replaced by audio project settings and the "
                        "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                        "SetDSPBufferSize failed",
                        [bufferLength](AudioConfigurationScripting& config) { config.dspBufferSize = bufferLength; });
}
// Returned by value, so a script changes its own copy and nothing happens until that copy is given
// to Reset. Without a manager the script gets a value-initialised configuration.
AudioConfigurationScripting AudioSettings_CUSTOM_GetConfiguration()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetConfiguration() : AudioConfigurationScripting{};
}
// The configuration comes in by address because it is a struct on the managed side. The answer is
// false for a missing manager, a null configuration or one the manager refuses; unlike the
// deprecated setters, this logs no warning of its own.
unsigned char AudioSettings_CUSTOM_INTERNAL_CALL_Reset(AudioConfigurationScripting* config)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && config != nullptr && manager->SetConfiguration(*config);
}

// ---- AudioClip

float AudioClip_Get_Custom_PropLength(MonoObject* self)
{
    return AudioClipArg(self)->GetLengthSec();
}
int AudioClip_Get_Custom_PropSamples(MonoObject* self)
{
    // The native count is unsigned and scripts use int, hence the cast. It counts sample frames,
    // not single values: SetData checks its offset against the same number, and the data array
    // holds this many values per channel.
    return static_cast<int>(AudioClipArg(self)->GetSampleCount());
}
int AudioClip_Get_Custom_PropChannels(MonoObject* self)
{
    return AudioClipArg(self)->GetChannelCount();
}
int AudioClip_Get_Custom_PropFrequency(MonoObject* self)
{
    return AudioClipArg(self)->GetFrequency();
}
// Yes or no answers travel as a single byte throughout these bindings, and incoming flags are
// compared with 0 to make a proper bool.
unsigned char AudioClip_Get_Custom_PropIsReadyToPlay(MonoObject* self)
{
    return AudioClipArg(self)->ReadyToPlay();
}
int AudioClip_Get_Custom_PropLoadType(MonoObject* self)
{
    // Read straight from the clip's field; the value is the native enum's number, so the managed
    // enum must use the same numbering.
    return AudioClipArg(self)->m_LoadType;
}
// The answer is the clip's own verdict on the request. How far the loading has come is read
// separately, through the load state.
unsigned char AudioClip_CUSTOM_LoadAudioData(MonoObject* self)
{
    return AudioClipArg(self)->LoadAudioData();
}
unsigned char AudioClip_CUSTOM_UnloadAudioData(MonoObject* self)
{
    return AudioClipArg(self)->UnloadAudioData();
}
unsigned char AudioClip_Get_Custom_PropPreloadAudioData(MonoObject* self)
{
    return AudioClipArg(self)->GetPreloadAudioData();
}
// Script-side states: 0 unloaded, 1 loading, 2 loaded, 3 failed. A clip
// streaming from a download or a movie is loaded once it can play.
int AudioClip_Get_Custom_PropLoadState(MonoObject* self)
{
    AudioClip& clip = *AudioClipArg(self);
    // Clips fed from outside are judged by whether they can play, not by their sound's load state.
    // They therefore report only 2 or 0, never loading or failed.
    const AudioClip::LegacyData* legacy = clip.GetLegacyData();
    if (legacy != nullptr && legacy->m_ExternalStream)
        return clip.ReadyToPlay() ? 2 : 0;
    switch (clip.GetLoadState())
    {
    // The native side loads in two stages, first the container and then the sound inside it.
    // Scripts see both as the one state 1.
    case SoundHandle::kLoadStateLoadingContainer:
    case SoundHandle::kLoadStateLoadingSubSound:
        return 1;
    case SoundHandle::kLoadStateLoaded:
        return 2;
    case SoundHandle::kLoadStateFailed:
        return 3;
    // Every other native state counts as unloaded, so a state added on the native side would also
    // read as 0 until it gets a case here.
    default:
        return 0;
    }
}
unsigned char AudioClip_Get_Custom_PropLoadInBackground(MonoObject* self)
{
    return AudioClipArg(self)->m_LoadInBackground;
}
unsigned char AudioClip_CUSTOM_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    const AudioClip& clip = *AudioClipArg(self);
    // The channel count is checked before anything else because it is the divisor further down; a
    // clip without data would otherwise divide by zero.
    const int channels = clip.GetChannelCount();
    if (channels <= 0)
    {
        // The log entry names the clip and carries its instance ID, and the script gets false
        // instead of an exception.
        DebugStringToFile(Format("AudioClip.GetData failed; AudioClip %s contains no data", clip.GetName()).c_str(), 0, __FILE__, __LINE__,
                          kError, clip.GetInstanceID());
        return false;
    }
    int count = 0;
    float* samples = FloatsOf(data, count);
    // A null or empty array is simply a failed read here, while SetData raises an exception for
    // the same input.
    if (samples == nullptr)
        return false;
    // The clip wants a length in frames, so the number of floats is divided by the channels. With
    // 2 channels an array of 10 floats asks for 5 frames; one of 11 also asks for 5, and its last
    // float is not part of the request.
    return clip.GetData(samples, static_cast<unsigned>(count / channels), static_cast<unsigned>(offsetSamples));
}
unsigned char AudioClip_CUSTOM_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = *AudioClipArg(self);
    // The same guard as in GetData, needed here too for the division at the end.
    const int channels = clip.GetChannelCount();
    if (channels <= 0)
    {
        DebugStringToFile(Format("AudioClip.SetData failed; AudioClip %s contains no data", clip.GetName()).c_str(), 0, __FILE__, __LINE__,
                          kError, clip.GetInstanceID());
        return false;
    }
    // The offset must lie inside the clip: with 1000 samples, 0 to 999 are accepted and 1000
    // raises. The negative test comes first, so the cast to unsigned only sees values it can hold.
    // A clip with no samples accepts no offset at all.
    if (offsetSamples < 0 || static_cast<uint32_t>(offsetSamples) >= clip.GetSampleCount())
        Scripting::RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    int count = 0;
    const float* samples = FloatsOf(data, count);
    // The code after this line relies on the raise not returning, since the samples pointer would
    // be null there.
    if (samples == nullptr)
        Scripting::RaiseArgumentException("AudioClip.SetData failed; invalid data");
    // The array length is turned into frames as in GetData. How data that reaches past the clip's
    // end is treated is left to the clip.
    return clip.SetData(samples, static_cast<unsigned>(count / channels), static_cast<unsigned>(offsetSamples));
}
MonoObject* AudioClip_CUSTOM_Construct_Internal()
{
    // The clip is produced natively and registered as an object, then given its wrapper. It has no
    // sound yet; Init_Internal must follow before the clip has a name, a length or a format.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    return Scripting::ScriptingWrapperFor(clip);
}
void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency,
                                    unsigned char stream)
{
    AudioClip& clip = *AudioClipArg(self);
    // Gives a constructed clip its sound. The numbers are not checked here, only converted to the
    // native widths, the channel count to 16 bits, so the managed caller has to pass values that
    // fit. The length is given per channel, as a count of samples.
    clip.CreateUserSound(ICallString(name).AsUTF8(), static_cast<uint32_t>(lengthSamples), static_cast<int16_t>(channels),
                         static_cast<uint32_t>(frequency), stream != 0);
}

// ---- AudioListener

float AudioListener_Get_Custom_PropVolume()
{
    // Volume belongs to the audio manager, not to one listener, which is why this call has no
    // object argument. Without a manager it reads as 0.
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : 0.0f;
}
void AudioListener_Set_Custom_PropVolume(float value)
{
    // The value is forwarded as given; no range is applied at this level. With no manager the
    // write is dropped without a message.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(value);
}
unsigned char AudioListener_Get_Custom_PropPause()
{
    // Pause is also shared state in the manager. Sources can opt out of it through their
    // ignoreListenerPause flag.
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetListenerPause();
}
void AudioListener_Set_Custom_PropPause(unsigned char value)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPause(value != 0);
}
int AudioListener_Get_Custom_PropVelocityUpdateMode(MonoObject* self)
{
    // Unlike volume and pause, this setting belongs to the single listener component, so the
    // object is needed.
    return AudioListenerArg(self)->GetVelocityUpdateMode();
}
void AudioListener_Set_Custom_PropVelocityUpdateMode(MonoObject* self, int value)
{
    AudioListenerArg(self)->SetVelocityUpdateMode(value);
}

// The master group and a checked channel of the output, or null with
// nothing to read. Raises for a channel the output does not have.
FMOD::ChannelGroup* MasterGroupForChannel(int channel, const char* invalidChannel)
{
    // Both listener readers start here. A missing manager or sound system ends in null before the
    // channel is looked at, so a bad channel number raises only when there is an output to compare
    // it with.
    const AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return nullptr;
    FMOD::ChannelGroup* master = nullptr;
    // A failed call and an empty result are treated alike: there is no group to read from, and the
    // callers return without touching the script's array.
    if (system->getMasterChannelGroup(&master) != FMOD_OK || master == nullptr)
        return nullptr;
    int outputChannels = 0;
    // The valid channels run from 0 to one less than the output's count, so a stereo output
    // accepts 0 and 1, and 2 raises. A failed format query raises the same exception, as no
    // channel can be confirmed then.
    if (system->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr, nullptr) != FMOD_OK || channel < 0 ||
        channel >= outputChannels)
        Scripting::RaiseArgumentException("%s", invalidChannel);
    return master;
}
void AudioListener_CUSTOM_GetOutputDataHelper(MonoArray* samples, int channel)
{
    // The channel is checked before the array, so a wrong channel raises even when the array is
    // null or empty.
    FMOD::ChannelGroup* master = MasterGroupForChannel(channel, "AudioListener.GetOutputDataHelper failed; invalid channel");
    int count = 0;
    float* data = FloatsOf(samples, count);
    // Fills the script's array in place with up to its full length of output samples for one
    // channel. If either side is missing, the array keeps its old contents.
    if (master != nullptr && data != nullptr)
        master->getWaveData(data, count, channel);
}
void AudioListener_CUSTOM_GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
{
    FMOD::ChannelGroup* master = MasterGroupForChannel(channel, "AudioListener.GetSpectrumDataHelper failed; invalid channel");
    int count = 0;
    float* data = FloatsOf(samples, count);
    // The window number is cast to FMOD's enum without a check, so the managed enum has to keep
    // FMOD's numbering. The array's length decides how many spectrum values are asked for.
    if (master != nullptr && data != nullptr)
        master->getSpectrum(data, count, channel, static_cast<FMOD_DSP_FFT_WINDOW>(window));
}

// ---- AudioSource

#define ORVIK_SOURCE_PROPERTY(Name, Type, get, set)                                                                                        \
    Type AudioSource_Get_Custom_Prop##Name(MonoObject* self)                                                                               \
    {                                                                                                                                      \
        return AudioSourceArg(self)->get();                                                                                                \
    }                                                                                                                                      \
    void AudioSource_Set_Custom_Prop##Name(MonoObject* self, Type value)                                                                   \
    {                                                                                                                                      \
        AudioSourceArg(self)->set(value);                                                                                                  \
    }
// Flags need a macro of their own because they cross the boundary as a byte. The setter compares
// with 0, so any non-zero byte, 2 as well as 1, arrives as true.
#define ORVIK_SOURCE_BOOL_PROPERTY(Name, get, set)                                                                                         \
    unsigned char AudioSource_Get_Custom_Prop##Name(MonoObject* self)                                                                      \
    {                                                                                                                                      \
        return AudioSourceArg(self)->get();                                                                                                \
    }                                                                                                                                      \
    void AudioSource_Set_Custom_Prop##Name(MonoObject* self, unsigned char value)                                                          \
    {                                                                                                                                      \
        AudioSourceArg(self)->set(value != 0);                                                                                             \
    }
// Each line creates a getter and a setter whose names end in the first argument; the call table
// below refers to those names. The native methods can be called differently: PanStereo uses
// GetPan, SpatialBlend uses GetPanLevel and Time uses the position in seconds. Values are passed
// on unchecked, so limits are up to the source.
ORVIK_SOURCE_PROPERTY(Volume, float, GetVolume, SetVolume)
ORVIK_SOURCE_PROPERTY(Time, float, GetSecPosition, SetSecPosition)
ORVIK_SOURCE_BOOL_PROPERTY(Loop, GetLoop, SetLoop)
ORVIK_SOURCE_PROPERTY(PanStereo, float, GetPan, SetPan)
ORVIK_SOURCE_PROPERTY(SpatialBlend, float, GetPanLevel, SetPanLevel)
ORVIK_SOURCE_PROPERTY(ReverbZoneMix, float, GetReverbZoneMix, SetReverbZoneMix)
ORVIK_SOURCE_BOOL_PROPERTY(BypassEffects, GetBypassEffects, SetBypassEffects)
ORVIK_SOURCE_BOOL_PROPERTY(BypassListenerEffects, GetBypassListenerEffects, SetBypassListenerEffects)
ORVIK_SOURCE_BOOL_PROPERTY(BypassReverbZones, GetBypassReverbZones, SetBypassReverbZones)
ORVIK_SOURCE_PROPERTY(DopplerLevel, float, GetDopplerLevel, SetDopplerLevel)
ORVIK_SOURCE_PROPERTY(Spread, float, GetSpread, SetSpread)
ORVIK_SOURCE_PROPERTY(Priority, int, GetPriority, SetPriority)
ORVIK_SOURCE_BOOL_PROPERTY(Mute, GetMute, SetMute)
ORVIK_SOURCE_PROPERTY(MinDistance, float, GetMinDistance, SetMinDistance)
ORVIK_SOURCE_PROPERTY(MaxDistance, float, GetMaxDistance, SetMaxDistance)
ORVIK_SOURCE_PROPERTY(RolloffMode, int, GetRolloffMode, SetRolloffMode)
#undef ORVIK_SOURCE_PROPERTY
#undef ORVIK_SOURCE_BOOL_PROPERTY

int AudioSource_Get_Custom_PropTimeSamples(MonoObject* self)
{
    // The playback position as a sample count, where the Time property gives it in seconds. The
    // native count is unsigned and is converted to the int scripts use.
    return static_cast<int>(AudioSourceArg(self)->GetSamplePosition());
}
void AudioSource_Set_Custom_PropTimeSamples(MonoObject* self, int value)
{
    AudioSourceArg(self)->SetSamplePosition(static_cast<uint32_t>(value));
}
float AudioSource_Get_Custom_PropPitch(MonoObject* self)
{
    return AudioSourceArg(self)->GetPitch();
}
// Values that are not finite are refused here, before the source is looked at.
void AudioSource_Set_Custom_PropPitch(MonoObject* self, float value)
{
    // Infinity of either sign is caught here. The setter returns after the warning, so the source
    // keeps the pitch it had.
    if (std::isinf(value))
    {
        WarnWithObject("Attempt to set pitch to infinite value from script ignored!", Scripting::GetInstanceIDFromScriptingWrapper(self));
        return;
    }
    // NaN needs a test of its own, because isinf is false for it. It would also slip through
    // ordinary range comparisons, which are false for NaN.
    if (std::isnan(value))
    {
        WarnWithObject("Attempt to set pitch to NaN value from script ignored!", Scripting::GetInstanceIDFromScriptingWrapper(self));
        return;
    }
    // Only finite values get this far. Zero and negative pitches are among them and are passed on
    // as they are.
    AudioSourceArg(self)->SetPitch(value);
}
unsigned char AudioSource_Get_Custom_PropIgnoreListenerVolume(MonoObject* self)
{
    // The getter reads the stored flag directly, but the setter goes through the source's method.
    // Keep it so: a direct write would skip whatever else that method does.
    return AudioSourceArg(self)->m_IgnoreListenerVolume;
}
void AudioSource_Set_Custom_PropIgnoreListenerVolume(MonoObject* self, unsigned char value)
{
    AudioSourceArg(self)->SetIgnoreListenerVolume(value != 0);
}
unsigned char AudioSource_Get_Custom_PropPlayOnAwake(MonoObject* self)
{
    // The same split as above, with the flag read from its field and written through the setter.
    return AudioSourceArg(self)->m_PlayOnAwake;
}
void AudioSource_Set_Custom_PropPlayOnAwake(MonoObject* self, unsigned char value)
{
    AudioSourceArg(self)->SetPlayOnAwake(value != 0);
}
unsigned char AudioSource_Get_Custom_PropIgnoreListenerPause(MonoObject* self)
{
    // The counterpart to the listener's pause flag, kept on each source.
    return AudioSourceArg(self)->m_IgnoreListenerPause;
}
void AudioSource_Set_Custom_PropIgnoreListenerPause(MonoObject* self, unsigned char value)
{
    AudioSourceArg(self)->SetIgnoreListenerPause(value != 0);
}
int AudioSource_Get_Custom_PropVelocityUpdateMode(MonoObject* self)
{
    return AudioSourceArg(self)->m_VelocityUpdateMode;
}
void AudioSource_Set_Custom_PropVelocityUpdateMode(MonoObject* self, int value)
{
    // Here the write goes straight to the field too, with no method between, so the number is
    // stored as the script gave it. The listener's setting of the same name goes through a getter
    // and a setter.
    AudioSourceArg(self)->m_VelocityUpdateMode = value;
}
MonoObject* AudioSource_Get_Custom_PropClip(MonoObject* self)
{
    // The source holds a reference by instance ID, so reading the clip may load it. An empty
    // reference reads as null.
    return AudioWrapperOf(AudioSourceArg(self)->m_audioClip);
}
void AudioSource_Set_Custom_PropClip(MonoObject* self, MonoObject* value)
{
    // GetPtr is used instead of a dereference so that a null clip can be passed on, which lets a
    // script clear the source's clip.
    AudioSourceArg(self)->SetAudioClip(AudioClipArg(value).GetPtr());
}
MonoObject* AudioSource_Get_Custom_PropOutputAudioMixerGroup(MonoObject* self)
{
    // Resolved in the same way as the clip: no group set gives null, otherwise the wrapper of the
    // referenced group.
    return AudioWrapperOf(AudioSourceArg(self)->OutputAudioMixerGroup);
}
void AudioSource_Set_Custom_PropOutputAudioMixerGroup(MonoObject* self, MonoObject* value)
{
    // The group is passed as a reference made from its instance ID, so the native group object
    // isn't resolved in this call.
    AudioSourceArg(self)->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(Scripting::GetInstanceIDFromScriptingWrapper(value)));
}
// The delay in samples at 44,100 per second; any delay warns first.
void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay)
{
    // The warning does not stop playback; the old argument still works as described above.
    if (delay != 0)
        WarnWithObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                       Scripting::GetInstanceIDFromScriptingWrapper(self));
    // The start is a negative number when it means a delay from now. A delay of 22050 samples
    // becomes -0.5, half a second, and 44100 becomes -1.0. The clip's own frequency plays no part,
    // so the same argument gives the same wait for every clip.
    AudioSourceArg(self)->Play(-static_cast<double>(delay) / kPlayDelayRate);
}
void AudioSource_CUSTOM_PlayDelayed(MonoObject* self, float delay)
{
    // The delay is in seconds and is negated to match the sign rule of Play: 0.5 is sent as -0.5.
    // A negative delay must not be negated, as it would turn into a positive absolute time, so it
    // becomes 0.
    AudioSourceArg(self)->Play(delay < 0.0f ? 0.0 : -static_cast<double>(delay));
}
void AudioSource_CUSTOM_PlayScheduled(MonoObject* self, double time)
{
    // A scheduled time is sent as a positive number, an absolute time. A negative one would be
    // taken for a delay, so it is replaced by 0: -2 starts as 0 and not two seconds from now.
    AudioSourceArg(self)->Play(time < 0.0 ? 0.0 : time);
}
void AudioSource_CUSTOM_SetScheduledStartTime(MonoObject* self, double time)
{
    // Moves the start of a sound on the same time line PlayScheduled uses. No sign rule applies
    // here, so the value is not clamped.
    AudioSourceArg(self)->SetScheduledStartTime(time);
}
void AudioSource_CUSTOM_SetScheduledEndTime(MonoObject* self, double time)
{
    // The end time is passed on as given, and it isn't compared with the start time at this level.
    AudioSourceArg(self)->SetScheduledEndTime(time);
}
void AudioSource_CUSTOM_Stop(MonoObject* self)
{
    AudioSourceArg(self)->Stop(true);
}
void AudioSource_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    // Pause and UnPause act on this one source, apart from the pause that the listener applies to
    // all that don't ignore it.
    AudioSourceArg(self)->Pause();
}
void AudioSource_CUSTOM_INTERNAL_CALL_UnPause(MonoObject* self)
{
    AudioSourceArg(self)->UnPause();
}
unsigned char AudioSource_Get_Custom_PropIsPlaying(MonoObject* self)
{
    // Scripts are answered by a method meant for them, so don't swap it for another playing test
    // without comparing the two.
    return AudioSourceArg(self)->IsPlayingScripting();
}
// A null or dead clip returns before the source is looked at.
void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    // The clip is resolved with GetPtr because a missing clip is an accepted case that plays
    // nothing.
    AudioClip* native = AudioClipArg(clip).GetPtr();
    if (native == nullptr)
        return;
    // The clip is given for this call alone and isn't stored as the source's clip by this binding.
    // The volume scale is forwarded without limits.
    AudioSourceArg(self)->PlayOneShot(*native, volumeScale);
}
void AudioSource_CUSTOM_GetOutputDataHelper(MonoObject* self, MonoArray* samples, int channel)
{
    // The source is resolved before the array is examined. A null or empty array then makes the
    // call do nothing.
    AudioSource& source = *AudioSourceArg(self);
    int count = 0;
    // The channel is passed as given, whereas the listener's version compares it with the output's
    // channels first and raises. The samples are written directly into the script's array.
    if (float* data = FloatsOf(samples, count))
        source.GetOutputData(data, count, channel);
}
void AudioSource_CUSTOM_GetSpectrumDataHelper(MonoObject* self, MonoArray* samples, int channel, int window)
{
    // Works like the output reader above, with the window number cast to FMOD's enum; the managed
    // enum must therefore keep the same values.
    AudioSource& source = *AudioSourceArg(self);
    int count = 0;
    if (float* data = FloatsOf(samples, count))
        source.GetSpectrumData(data, count, channel, static_cast<FMOD_DSP_FFT_WINDOW>(window));
}

// Properties of older sources that no longer exist: an error, the source
// never looked at.
#define ORVIK_SOURCE_UNSUPPORTED(Name, text)                                                                                               \
    float AudioSource_Get_Custom_Prop##Name(MonoObject*)                                                                                   \
    {                                                                                                                                      \
        ErrorString(text " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");                                     \
        return 0.0f;                                                                                                                       \
    }                                                                                                                                      \
    void AudioSource_Set_Custom_Prop##Name(MonoObject*, float)                                                                             \
    {                                                                                                                                      \
        ErrorString(text " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");                                     \
    }
// The second argument must be a string literal, since the macro joins it to the rest of the
// message at compile time: the first line logs "minVolume is not supported anymore." and so on.
// Reads return 0 and writes are dropped, and both log the error every time.
ORVIK_SOURCE_UNSUPPORTED(MinVolume, "minVolume")
ORVIK_SOURCE_UNSUPPORTED(MaxVolume, "maxVolume")
ORVIK_SOURCE_UNSUPPORTED(RolloffFactor, "rolloffFactor")
#undef ORVIK_SOURCE_UNSUPPORTED

// ---- AudioReverbZone

float AudioReverbZone_Get_Custom_PropMinDistance(MonoObject* self)
{
    // The zone's distances and preset go through its methods, while the reverb parameters further
    // down are written to their fields.
    return ReverbZoneArg(self)->GetMinDistance();
}
void AudioReverbZone_Set_Custom_PropMinDistance(MonoObject* self, float value)
{
    // Passed on unchecked; keeping the minimum and maximum consistent is not done in this binding.
    ReverbZoneArg(self)->SetMinDistance(value);
}
float AudioReverbZone_Get_Custom_PropMaxDistance(MonoObject* self)
{
    return ReverbZoneArg(self)->GetMaxDistance();
}
void AudioReverbZone_Set_Custom_PropMaxDistance(MonoObject* self, float value)
{
    ReverbZoneArg(self)->SetMaxDistance(value);
}
int AudioReverbZone_Get_Custom_PropReverbPreset(MonoObject* self)
{
    return ReverbZoneArg(self)->GetReverbPreset();
}
void AudioReverbZone_Set_Custom_PropReverbPreset(MonoObject* self, int value)
{
    // The preset is a plain number here, so the managed enum must match the native one. The single
    // parameters can be read back afterwards through their own properties.
    ReverbZoneArg(self)->SetReverbPreset(value);
}

// A reverb parameter: stored, checked, sent to the kit's reverb.
#define ORVIK_ZONE_PARAMETER(Name, Type, field)                                                                                            \
    Type AudioReverbZone_Get_Custom_Prop##Name(MonoObject* self)                                                                           \
    {                                                                                                                                      \
        return ReverbZoneArg(self)->field;                                                                                                 \
    }                                                                                                                                      \
    void AudioReverbZone_Set_Custom_Prop##Name(MonoObject* self, Type value)                                                               \
    {                                                                                                                                      \
        AudioReverbZone& zone = *ReverbZoneArg(self);                                                                                      \
        zone.field = value;                                                                                                                \
        zone.VerifyValues();                                                                                                               \
        zone.SetFMODValues();                                                                                                              \
    }
// For each parameter the order matters: the value is stored, VerifyValues then looks at the stored
// fields, and SetFMODValues sends them on. Sending first would pass on an unchecked value. The
// getter reads the same field, so a script sees what the check left there, which need not be the
// number it wrote.
ORVIK_ZONE_PARAMETER(Room, int, m_Room)
ORVIK_ZONE_PARAMETER(RoomHF, int, m_RoomHF)
ORVIK_ZONE_PARAMETER(RoomLF, int, m_RoomLF)
ORVIK_ZONE_PARAMETER(DecayTime, float, m_DecayTime)
ORVIK_ZONE_PARAMETER(DecayHFRatio, float, m_DecayHFRatio)
ORVIK_ZONE_PARAMETER(Reflections, int, m_Reflections)
ORVIK_ZONE_PARAMETER(Reverb, int, m_Reverb)
ORVIK_ZONE_PARAMETER(HFReference, float, m_HFReference)
ORVIK_ZONE_PARAMETER(LFReference, float, m_LFReference)
ORVIK_ZONE_PARAMETER(RoomRolloffFactor, float, m_RoomRolloffFactor)
ORVIK_ZONE_PARAMETER(Diffusion, float, m_Diffusion)
ORVIK_ZONE_PARAMETER(Density, float, m_Density)
#undef ORVIK_ZONE_PARAMETER

// The two delays read as whole seconds; the reflections delay is also
// stored so, the reverb delay as given.
float AudioReverbZone_Get_Custom_PropReflectionsDelay(MonoObject* self)
{
    // The fraction is cut off toward zero on every read, so a stored 1.5 reads as 1.
    return std::trunc(ReverbZoneArg(self)->m_ReflectionsDelay);
}
void AudioReverbZone_Set_Custom_PropReflectionsDelay(MonoObject* self, float value)
{
    AudioReverbZone& zone = *ReverbZoneArg(self);
    // The fraction is lost before the value is stored, so writing 2.7 keeps 2. The check and the
    // update follow in the same order as for the other parameters.
    zone.m_ReflectionsDelay = std::trunc(value);
    zone.VerifyValues();
    zone.SetFMODValues();
}
float AudioReverbZone_Get_Custom_PropReverbDelay(MonoObject* self)
{
    // Reading drops the fraction though the field may still hold it: after a write of 1.5 that
    // passes the check unchanged, the zone uses 1.5 and the script reads 1.
    return std::trunc(ReverbZoneArg(self)->m_ReverbDelay);
}
void AudioReverbZone_Set_Custom_PropReverbDelay(MonoObject* self, float value)
{
    AudioReverbZone& zone = *ReverbZoneArg(self);
    // Stored with its fraction, so the reverb gets the finer value. A script that reads this
    // property and writes it back will therefore round the stored delay down.
    zone.m_ReverbDelay = value;
    zone.VerifyValues();
    zone.SetFMODValues();
}

// ---- The built-in filters: a float field stored, then the unit updated.

#define ORVIK_FILTER_PARAMETER(Class, Name, field)                                                                                         \
    float Class##_Get_Custom_Prop##Name(MonoObject* self)                                                                                  \
    {                                                                                                                                      \
        return ReadOnlyScriptingObjectOfType<Class>(self)->field;                                                                          \
    }                                                                                                                                      \
    void Class##_Set_Custom_Prop##Name(MonoObject* self, float value)                                                                      \
    {                                                                                                                                      \
        Class& filter = *ReadOnlyScriptingObjectOfType<Class>(self);                                                                       \
        filter.field = value;                                                                                                              \
        filter.Update();                                                                                                                   \
    }
// The class name serves as both the type to resolve and the start of the function names, so the
// first line makes AudioLowPassFilter_Get_Custom_PropCutoffFrequency and its setter. A setter
// stores the value and then calls Update, without which the running effect would not learn of it.
// No range is checked here. A new line also needs two entries in the call table.
ORVIK_FILTER_PARAMETER(AudioLowPassFilter, CutoffFrequency, m_CutoffFrequency)
ORVIK_FILTER_PARAMETER(AudioLowPassFilter, LowpassResonanceQ, m_LowpassResonanceQ)
ORVIK_FILTER_PARAMETER(AudioHighPassFilter, CutoffFrequency, m_CutoffFrequency)
ORVIK_FILTER_PARAMETER(AudioHighPassFilter, HighpassResonanceQ, m_HighpassResonanceQ)
ORVIK_FILTER_PARAMETER(AudioDistortionFilter, DistortionLevel, m_DistortionLevel)
ORVIK_FILTER_PARAMETER(AudioEchoFilter, DecayRatio, m_DecayRatio)
ORVIK_FILTER_PARAMETER(AudioEchoFilter, DryMix, m_DryMix)
ORVIK_FILTER_PARAMETER(AudioEchoFilter, WetMix, m_WetMix)
ORVIK_FILTER_PARAMETER(AudioChorusFilter, DryMix, m_DryMix)
ORVIK_FILTER_PARAMETER(AudioChorusFilter, WetMix1, m_WetMix1)
ORVIK_FILTER_PARAMETER(AudioChorusFilter, WetMix2, m_WetMix2)
ORVIK_FILTER_PARAMETER(AudioChorusFilter, WetMix3, m_WetMix3)
ORVIK_FILTER_PARAMETER(AudioChorusFilter, Delay, m_Delay)
ORVIK_FILTER_PARAMETER(AudioChorusFilter, Rate, m_Rate)
ORVIK_FILTER_PARAMETER(AudioChorusFilter, Depth, m_Depth)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, DryLevel, m_DryLevel)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, Room, m_Room)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, RoomHF, m_RoomHF)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, RoomRolloff, m_RoomRolloff)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, DecayTime, m_DecayTime)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, DecayHFRatio, m_DecayHFRatio)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, ReflectionsLevel, m_ReflectionsLevel)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, ReflectionsDelay, m_ReflectionsDelay)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, ReverbLevel, m_ReverbLevel)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, ReverbDelay, m_ReverbDelay)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, Diffusion, m_Diffusion)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, Density, m_Density)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, HfReference, m_HFReference)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, RoomLF, m_RoomLF)
ORVIK_FILTER_PARAMETER(AudioReverbFilter, LfReference, m_LFReference)
#undef ORVIK_FILTER_PARAMETER

// The echo delay is a whole number of milliseconds.
float AudioEchoFilter_Get_Custom_PropDelay(MonoObject* self)
{
    // The stored count is an integer and scripts expect a float. Counts above 16777216 can't all
    // be held exactly in a float, so very large delays may read back slightly changed.
    return static_cast<float>(ReadOnlyScriptingObjectOfType<AudioEchoFilter>(self)->m_Delay);
}
void AudioEchoFilter_Set_Custom_PropDelay(MonoObject* self, float value)
{
    // The conversion below is written so that no out-of-range float is cast, which C++ leaves
    // undefined. The test is "not greater than 0" because NaN fails every comparison and so lands
    // on 0 too. 12.9 becomes 12, -5 becomes 0 and 5000000000 becomes 4294967295. As a float the
    // limit is really 4294967296, so every value below it fits in 32 bits.
    AudioEchoFilter& filter = *ReadOnlyScriptingObjectOfType<AudioEchoFilter>(self);
    // Truncated toward zero; a value no 32-bit count holds (NaN too) is 0 or the top.
    filter.m_Delay = !(value > 0.0f) ? 0u : value >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
    // Sends the stored delay to the effect, as the other filter setters do after writing their
    // field.
    filter.Update();
}
// The chorus has no feedback: the filter is not even looked at.
float AudioChorusFilter_Get_Custom_PropFeedback(MonoObject*)
{
    return 0.0f;
}
// The value is dropped without a message. The function exists so that the managed property still
// has a native call behind it.
void AudioChorusFilter_Set_Custom_PropFeedback(MonoObject*, float) {}
int AudioReverbFilter_Get_Custom_PropReverbPreset(MonoObject* self)
{
    // The preset isn't a plain float field like the other filter values, so it goes through the
    // filter's methods and not through the macro.
    return ReadOnlyScriptingObjectOfType<AudioReverbFilter>(self)->GetReverbPreset();
}
void AudioReverbFilter_Set_Custom_PropReverbPreset(MonoObject* self, int value)
{
    ReadOnlyScriptingObjectOfType<AudioReverbFilter>(self)->SetReverbPreset(value);
}

// ---- Microphone: a device by its name's index.

int MicrophoneIndex(AudioManager& manager, MonoString* device)
{
    // All calls that name a device turn the name into an index here, on each call. No index is
    // kept between calls, so a script identifies its device by name alone.
    return manager.GetMicrophoneDeviceIDFromName(ICallString(device).AsUTF8());
}
MonoObject* Microphone_CUSTOM_Start(MonoString* device, unsigned char loop, int lengthSec, int frequency)
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without an audio manager there is nothing to record with, and the script gets null instead
    // of a clip.
    if (manager == nullptr)
        return nullptr;
    // Recording answers with the instance ID of the clip it writes to. An ID of 0 becomes null in
    // AudioWrapperOf, so a script can recognise a failed start by a null clip.
    const int clip = manager->StartRecord(MicrophoneIndex(*manager, device), loop != 0, lengthSec, frequency);
    return AudioWrapperOf(PPtr<AudioClip>(clip));
}
void Microphone_CUSTOM_End(MonoString* device)
{
    // The device is looked up again by name, so the script must pass the same name it started with
    // to end that recording.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecord(MicrophoneIndex(*manager, device));
}
MonoArray* Microphone_Get_Custom_PropDevices()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without a manager the list is empty, so scripts get an array of length 0 and can loop over
    // it without a null test.
    const std::vector<std::string> names = manager != nullptr ? manager->GetRecordDevices() : std::vector<std::string>();
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), names.size());
    // Fills the array in the order the manager lists the devices. Each name is a new managed
    // string, so scripts keep copies that don't depend on the native list.
    for (size_t i = 0; i < names.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), reinterpret_cast<MonoObject*>(scripting_string_new(names[i])));
    return array;
}
unsigned char Microphone_CUSTOM_IsRecording(MonoString* device)
{
    AudioManager* manager = GetAudioManagerPtr();
    // The name is looked up only if there is a manager, because the right side of "&&" is skipped
    // otherwise.
    return manager != nullptr && manager->IsRecording(MicrophoneIndex(*manager, device));
}
int Microphone_CUSTOM_GetPosition(MonoString* device)
{
    AudioManager* manager = GetAudioManagerPtr();
    // The position is converted to the int scripts use. A 0 can also mean that there is no audio
    // manager, so it does not prove that a recording has just begun.
    return manager != nullptr ? static_cast<int>(manager->GetRecordPosition(MicrophoneIndex(*manager, device))) : 0;
}
void Microphone_CUSTOM_GetDeviceCaps(MonoString* device, int* minFreq, int* maxFreq)
{
    // The two limits are written through the script's own variables. With no manager they are left
    // untouched, so the managed caller should give them values first.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetDeviceCaps(MicrophoneIndex(*manager, device), minFreq, maxFreq);
}
} // namespace

// Builds the full managed name from its two parts as text: AudioClip and get_length give
// "OrvikEngine.AudioClip::get_length". The parts are never looked up as C++ names, so a
// misspelling here compiles and goes unnoticed until the name fails to match.
#define ICALL_NAME(Class, member) "OrvikEngine." #Class "::" #member
// Takes the function's address without its type. The compiler checks that the function exists, but
// not that its parameters and result agree with the managed declaration, so both have to be
// changed together.
#define ICALL(function) reinterpret_cast<const void*>(&function)
// Hands the audio table to the scripting backend in one step. Many functions named in it come from
// the property macros above, so renaming a macro line's first argument breaks the matching entries
// at compile time.
void ExportAudioBindings()
{
    // The table is static and its texts are literals, so names and addresses stay valid after the
    // function ends. A few names differ only in case between classes: the zone uses
    // get_HFReference and the reverb filter get_hfReference, and each must follow its managed
    // class.
    static const Scripting::InternalCall s_AudioBindings_InternalCalls[] = {
        {ICALL_NAME(AudioSettings, get_driverCapabilities), ICALL(AudioSettings_Get_Custom_PropDriverCapabilities)},
        {ICALL_NAME(AudioSettings, get_speakerMode), ICALL(AudioSettings_Get_Custom_PropSpeakerMode)},
        {ICALL_NAME(AudioSettings, set_speakerMode), ICALL(AudioSettings_Set_Custom_PropSpeakerMode)},
        {ICALL_NAME(AudioSettings, get_dspTime), ICALL(AudioSettings_Get_Custom_PropDspTime)},
        {ICALL_NAME(AudioSettings, get_outputSampleRate), ICALL(AudioSettings_Get_Custom_PropOutputSampleRate)},
        {ICALL_NAME(AudioSettings, set_outputSampleRate), ICALL(AudioSettings_Set_Custom_PropOutputSampleRate)},
        {ICALL_NAME(AudioSettings, GetDSPBufferSize), ICALL(AudioSettings_CUSTOM_GetDSPBufferSize)},
        {ICALL_NAME(AudioSettings, SetDSPBufferSize), ICALL(AudioSettings_CUSTOM_SetDSPBufferSize)},
        {ICALL_NAME(AudioSettings, GetConfiguration), ICALL(AudioSettings_CUSTOM_GetConfiguration)},
        {ICALL_NAME(AudioSettings, INTERNAL_CALL_Reset), ICALL(AudioSettings_CUSTOM_INTERNAL_CALL_Reset)},
        {ICALL_NAME(AudioClip, get_length), ICALL(AudioClip_Get_Custom_PropLength)},
        {ICALL_NAME(AudioClip, get_samples), ICALL(AudioClip_Get_Custom_PropSamples)},
        {ICALL_NAME(AudioClip, get_channels), ICALL(AudioClip_Get_Custom_PropChannels)},
        {ICALL_NAME(AudioClip, get_frequency), ICALL(AudioClip_Get_Custom_PropFrequency)},
        {ICALL_NAME(AudioClip, get_isReadyToPlay), ICALL(AudioClip_Get_Custom_PropIsReadyToPlay)},
        {ICALL_NAME(AudioClip, get_loadType), ICALL(AudioClip_Get_Custom_PropLoadType)},
        {ICALL_NAME(AudioClip, LoadAudioData), ICALL(AudioClip_CUSTOM_LoadAudioData)},
        {ICALL_NAME(AudioClip, UnloadAudioData), ICALL(AudioClip_CUSTOM_UnloadAudioData)},
        {ICALL_NAME(AudioClip, get_preloadAudioData), ICALL(AudioClip_Get_Custom_PropPreloadAudioData)},
        {ICALL_NAME(AudioClip, get_loadState), ICALL(AudioClip_Get_Custom_PropLoadState)},
        {ICALL_NAME(AudioClip, get_loadInBackground), ICALL(AudioClip_Get_Custom_PropLoadInBackground)},
        {ICALL_NAME(AudioClip, GetData), ICALL(AudioClip_CUSTOM_GetData)},
        {ICALL_NAME(AudioClip, SetData), ICALL(AudioClip_CUSTOM_SetData)},
        {ICALL_NAME(AudioClip, Construct_Internal), ICALL(AudioClip_CUSTOM_Construct_Internal)},
        {ICALL_NAME(AudioClip, Init_Internal), ICALL(AudioClip_CUSTOM_Init_Internal)},
        {ICALL_NAME(AudioListener, get_volume), ICALL(AudioListener_Get_Custom_PropVolume)},
        {ICALL_NAME(AudioListener, set_volume), ICALL(AudioListener_Set_Custom_PropVolume)},
        {ICALL_NAME(AudioListener, get_pause), ICALL(AudioListener_Get_Custom_PropPause)},
        {ICALL_NAME(AudioListener, set_pause), ICALL(AudioListener_Set_Custom_PropPause)},
        {ICALL_NAME(AudioListener, get_velocityUpdateMode), ICALL(AudioListener_Get_Custom_PropVelocityUpdateMode)},
        {ICALL_NAME(AudioListener, set_velocityUpdateMode), ICALL(AudioListener_Set_Custom_PropVelocityUpdateMode)},
        {ICALL_NAME(AudioListener, GetOutputDataHelper), ICALL(AudioListener_CUSTOM_GetOutputDataHelper)},
        {ICALL_NAME(AudioListener, GetSpectrumDataHelper), ICALL(AudioListener_CUSTOM_GetSpectrumDataHelper)},
        {ICALL_NAME(AudioSource, get_volume), ICALL(AudioSource_Get_Custom_PropVolume)},
        {ICALL_NAME(AudioSource, set_volume), ICALL(AudioSource_Set_Custom_PropVolume)},
        {ICALL_NAME(AudioSource, get_time), ICALL(AudioSource_Get_Custom_PropTime)},
        {ICALL_NAME(AudioSource, set_time), ICALL(AudioSource_Set_Custom_PropTime)},
        {ICALL_NAME(AudioSource, get_timeSamples), ICALL(AudioSource_Get_Custom_PropTimeSamples)},
        {ICALL_NAME(AudioSource, set_timeSamples), ICALL(AudioSource_Set_Custom_PropTimeSamples)},
        {ICALL_NAME(AudioSource, get_loop), ICALL(AudioSource_Get_Custom_PropLoop)},
        {ICALL_NAME(AudioSource, set_loop), ICALL(AudioSource_Set_Custom_PropLoop)},
        {ICALL_NAME(AudioSource, get_panStereo), ICALL(AudioSource_Get_Custom_PropPanStereo)},
        {ICALL_NAME(AudioSource, set_panStereo), ICALL(AudioSource_Set_Custom_PropPanStereo)},
        {ICALL_NAME(AudioSource, get_spatialBlend), ICALL(AudioSource_Get_Custom_PropSpatialBlend)},
        {ICALL_NAME(AudioSource, set_spatialBlend), ICALL(AudioSource_Set_Custom_PropSpatialBlend)},
        {ICALL_NAME(AudioSource, get_reverbZoneMix), ICALL(AudioSource_Get_Custom_PropReverbZoneMix)},
        {ICALL_NAME(AudioSource, set_reverbZoneMix), ICALL(AudioSource_Set_Custom_PropReverbZoneMix)},
        {ICALL_NAME(AudioSource, get_bypassEffects), ICALL(AudioSource_Get_Custom_PropBypassEffects)},
        {ICALL_NAME(AudioSource, set_bypassEffects), ICALL(AudioSource_Set_Custom_PropBypassEffects)},
        {ICALL_NAME(AudioSource, get_bypassListenerEffects), ICALL(AudioSource_Get_Custom_PropBypassListenerEffects)},
        {ICALL_NAME(AudioSource, set_bypassListenerEffects), ICALL(AudioSource_Set_Custom_PropBypassListenerEffects)},
        {ICALL_NAME(AudioSource, get_bypassReverbZones), ICALL(AudioSource_Get_Custom_PropBypassReverbZones)},
        {ICALL_NAME(AudioSource, set_bypassReverbZones), ICALL(AudioSource_Set_Custom_PropBypassReverbZones)},
        {ICALL_NAME(AudioSource, get_dopplerLevel), ICALL(AudioSource_Get_Custom_PropDopplerLevel)},
        {ICALL_NAME(AudioSource, set_dopplerLevel), ICALL(AudioSource_Set_Custom_PropDopplerLevel)},
        {ICALL_NAME(AudioSource, get_spread), ICALL(AudioSource_Get_Custom_PropSpread)},
        {ICALL_NAME(AudioSource, set_spread), ICALL(AudioSource_Set_Custom_PropSpread)},
        {ICALL_NAME(AudioSource, get_priority), ICALL(AudioSource_Get_Custom_PropPriority)},
        {ICALL_NAME(AudioSource, set_priority), ICALL(AudioSource_Set_Custom_PropPriority)},
        {ICALL_NAME(AudioSource, get_mute), ICALL(AudioSource_Get_Custom_PropMute)},
        {ICALL_NAME(AudioSource, set_mute), ICALL(AudioSource_Set_Custom_PropMute)},
        {ICALL_NAME(AudioSource, get_minDistance), ICALL(AudioSource_Get_Custom_PropMinDistance)},
        {ICALL_NAME(AudioSource, set_minDistance), ICALL(AudioSource_Set_Custom_PropMinDistance)},
        {ICALL_NAME(AudioSource, get_maxDistance), ICALL(AudioSource_Get_Custom_PropMaxDistance)},
        {ICALL_NAME(AudioSource, set_maxDistance), ICALL(AudioSource_Set_Custom_PropMaxDistance)},
        {ICALL_NAME(AudioSource, get_rolloffMode), ICALL(AudioSource_Get_Custom_PropRolloffMode)},
        {ICALL_NAME(AudioSource, set_rolloffMode), ICALL(AudioSource_Set_Custom_PropRolloffMode)},
        {ICALL_NAME(AudioSource, get_pitch), ICALL(AudioSource_Get_Custom_PropPitch)},
        {ICALL_NAME(AudioSource, set_pitch), ICALL(AudioSource_Set_Custom_PropPitch)},
        {ICALL_NAME(AudioSource, get_ignoreListenerVolume), ICALL(AudioSource_Get_Custom_PropIgnoreListenerVolume)},
        {ICALL_NAME(AudioSource, set_ignoreListenerVolume), ICALL(AudioSource_Set_Custom_PropIgnoreListenerVolume)},
        {ICALL_NAME(AudioSource, get_playOnAwake), ICALL(AudioSource_Get_Custom_PropPlayOnAwake)},
        {ICALL_NAME(AudioSource, set_playOnAwake), ICALL(AudioSource_Set_Custom_PropPlayOnAwake)},
        {ICALL_NAME(AudioSource, get_ignoreListenerPause), ICALL(AudioSource_Get_Custom_PropIgnoreListenerPause)},
        {ICALL_NAME(AudioSource, set_ignoreListenerPause), ICALL(AudioSource_Set_Custom_PropIgnoreListenerPause)},
        {ICALL_NAME(AudioSource, get_velocityUpdateMode), ICALL(AudioSource_Get_Custom_PropVelocityUpdateMode)},
        {ICALL_NAME(AudioSource, set_velocityUpdateMode), ICALL(AudioSource_Set_Custom_PropVelocityUpdateMode)},
        {ICALL_NAME(AudioSource, get_clip), ICALL(AudioSource_Get_Custom_PropClip)},
        {ICALL_NAME(AudioSource, set_clip), ICALL(AudioSource_Set_Custom_PropClip)},
        {ICALL_NAME(AudioSource, get_outputAudioMixerGroup), ICALL(AudioSource_Get_Custom_PropOutputAudioMixerGroup)},
        {ICALL_NAME(AudioSource, set_outputAudioMixerGroup), ICALL(AudioSource_Set_Custom_PropOutputAudioMixerGroup)},
        {ICALL_NAME(AudioSource, Play), ICALL(AudioSource_CUSTOM_Play)},
        {ICALL_NAME(AudioSource, PlayDelayed), ICALL(AudioSource_CUSTOM_PlayDelayed)},
        {ICALL_NAME(AudioSource, PlayScheduled), ICALL(AudioSource_CUSTOM_PlayScheduled)},
        {ICALL_NAME(AudioSource, SetScheduledStartTime), ICALL(AudioSource_CUSTOM_SetScheduledStartTime)},
        {ICALL_NAME(AudioSource, SetScheduledEndTime), ICALL(AudioSource_CUSTOM_SetScheduledEndTime)},
        {ICALL_NAME(AudioSource, Stop), ICALL(AudioSource_CUSTOM_Stop)},
        {ICALL_NAME(AudioSource, INTERNAL_CALL_Pause), ICALL(AudioSource_CUSTOM_INTERNAL_CALL_Pause)},
        {ICALL_NAME(AudioSource, INTERNAL_CALL_UnPause), ICALL(AudioSource_CUSTOM_INTERNAL_CALL_UnPause)},
        {ICALL_NAME(AudioSource, get_isPlaying), ICALL(AudioSource_Get_Custom_PropIsPlaying)},
        {ICALL_NAME(AudioSource, PlayOneShot), ICALL(AudioSource_CUSTOM_PlayOneShot)},
        {ICALL_NAME(AudioSource, GetOutputDataHelper), ICALL(AudioSource_CUSTOM_GetOutputDataHelper)},
        {ICALL_NAME(AudioSource, GetSpectrumDataHelper), ICALL(AudioSource_CUSTOM_GetSpectrumDataHelper)},
        {ICALL_NAME(AudioSource, get_minVolume), ICALL(AudioSource_Get_Custom_PropMinVolume)},
        {ICALL_NAME(AudioSource, set_minVolume), ICALL(AudioSource_Set_Custom_PropMinVolume)},
        {ICALL_NAME(AudioSource, get_maxVolume), ICALL(AudioSource_Get_Custom_PropMaxVolume)},
        {ICALL_NAME(AudioSource, set_maxVolume), ICALL(AudioSource_Set_Custom_PropMaxVolume)},
        {ICALL_NAME(AudioSource, get_rolloffFactor), ICALL(AudioSource_Get_Custom_PropRolloffFactor)},
        {ICALL_NAME(AudioSource, set_rolloffFactor), ICALL(AudioSource_Set_Custom_PropRolloffFactor)},
        {ICALL_NAME(AudioReverbZone, get_minDistance), ICALL(AudioReverbZone_Get_Custom_PropMinDistance)},
        {ICALL_NAME(AudioReverbZone, set_minDistance), ICALL(AudioReverbZone_Set_Custom_PropMinDistance)},
        {ICALL_NAME(AudioReverbZone, get_maxDistance), ICALL(AudioReverbZone_Get_Custom_PropMaxDistance)},
        {ICALL_NAME(AudioReverbZone, set_maxDistance), ICALL(AudioReverbZone_Set_Custom_PropMaxDistance)},
        {ICALL_NAME(AudioReverbZone, get_reverbPreset), ICALL(AudioReverbZone_Get_Custom_PropReverbPreset)},
        {ICALL_NAME(AudioReverbZone, set_reverbPreset), ICALL(AudioReverbZone_Set_Custom_PropReverbPreset)},
        {ICALL_NAME(AudioReverbZone, get_room), ICALL(AudioReverbZone_Get_Custom_PropRoom)},
        {ICALL_NAME(AudioReverbZone, set_room), ICALL(AudioReverbZone_Set_Custom_PropRoom)},
        {ICALL_NAME(AudioReverbZone, get_roomHF), ICALL(AudioReverbZone_Get_Custom_PropRoomHF)},
        {ICALL_NAME(AudioReverbZone, set_roomHF), ICALL(AudioReverbZone_Set_Custom_PropRoomHF)},
        {ICALL_NAME(AudioReverbZone, get_roomLF), ICALL(AudioReverbZone_Get_Custom_PropRoomLF)},
        {ICALL_NAME(AudioReverbZone, set_roomLF), ICALL(AudioReverbZone_Set_Custom_PropRoomLF)},
        {ICALL_NAME(AudioReverbZone, get_decayTime), ICALL(AudioReverbZone_Get_Custom_PropDecayTime)},
        {ICALL_NAME(AudioReverbZone, set_decayTime), ICALL(AudioReverbZone_Set_Custom_PropDecayTime)},
        {ICALL_NAME(AudioReverbZone, get_decayHFRatio), ICALL(AudioReverbZone_Get_Custom_PropDecayHFRatio)},
        {ICALL_NAME(AudioReverbZone, set_decayHFRatio), ICALL(AudioReverbZone_Set_Custom_PropDecayHFRatio)},
        {ICALL_NAME(AudioReverbZone, get_reflections), ICALL(AudioReverbZone_Get_Custom_PropReflections)},
        {ICALL_NAME(AudioReverbZone, set_reflections), ICALL(AudioReverbZone_Set_Custom_PropReflections)},
        {ICALL_NAME(AudioReverbZone, get_reflectionsDelay), ICALL(AudioReverbZone_Get_Custom_PropReflectionsDelay)},
        {ICALL_NAME(AudioReverbZone, set_reflectionsDelay), ICALL(AudioReverbZone_Set_Custom_PropReflectionsDelay)},
        {ICALL_NAME(AudioReverbZone, get_reverb), ICALL(AudioReverbZone_Get_Custom_PropReverb)},
        {ICALL_NAME(AudioReverbZone, set_reverb), ICALL(AudioReverbZone_Set_Custom_PropReverb)},
        {ICALL_NAME(AudioReverbZone, get_reverbDelay), ICALL(AudioReverbZone_Get_Custom_PropReverbDelay)},
        {ICALL_NAME(AudioReverbZone, set_reverbDelay), ICALL(AudioReverbZone_Set_Custom_PropReverbDelay)},
        {ICALL_NAME(AudioReverbZone, get_HFReference), ICALL(AudioReverbZone_Get_Custom_PropHFReference)},
        {ICALL_NAME(AudioReverbZone, set_HFReference), ICALL(AudioReverbZone_Set_Custom_PropHFReference)},
        {ICALL_NAME(AudioReverbZone, get_LFReference), ICALL(AudioReverbZone_Get_Custom_PropLFReference)},
        {ICALL_NAME(AudioReverbZone, set_LFReference), ICALL(AudioReverbZone_Set_Custom_PropLFReference)},
        {ICALL_NAME(AudioReverbZone, get_roomRolloffFactor), ICALL(AudioReverbZone_Get_Custom_PropRoomRolloffFactor)},
        {ICALL_NAME(AudioReverbZone, set_roomRolloffFactor), ICALL(AudioReverbZone_Set_Custom_PropRoomRolloffFactor)},
        {ICALL_NAME(AudioReverbZone, get_diffusion), ICALL(AudioReverbZone_Get_Custom_PropDiffusion)},
        {ICALL_NAME(AudioReverbZone, set_diffusion), ICALL(AudioReverbZone_Set_Custom_PropDiffusion)},
        {ICALL_NAME(AudioReverbZone, get_density), ICALL(AudioReverbZone_Get_Custom_PropDensity)},
        {ICALL_NAME(AudioReverbZone, set_density), ICALL(AudioReverbZone_Set_Custom_PropDensity)},
        {ICALL_NAME(AudioLowPassFilter, get_cutoffFrequency), ICALL(AudioLowPassFilter_Get_Custom_PropCutoffFrequency)},
        {ICALL_NAME(AudioLowPassFilter, set_cutoffFrequency), ICALL(AudioLowPassFilter_Set_Custom_PropCutoffFrequency)},
        {ICALL_NAME(AudioLowPassFilter, get_lowpassResonanceQ), ICALL(AudioLowPassFilter_Get_Custom_PropLowpassResonanceQ)},
        {ICALL_NAME(AudioLowPassFilter, set_lowpassResonanceQ), ICALL(AudioLowPassFilter_Set_Custom_PropLowpassResonanceQ)},
        {ICALL_NAME(AudioHighPassFilter, get_cutoffFrequency), ICALL(AudioHighPassFilter_Get_Custom_PropCutoffFrequency)},
        {ICALL_NAME(AudioHighPassFilter, set_cutoffFrequency), ICALL(AudioHighPassFilter_Set_Custom_PropCutoffFrequency)},
        {ICALL_NAME(AudioHighPassFilter, get_highpassResonanceQ), ICALL(AudioHighPassFilter_Get_Custom_PropHighpassResonanceQ)},
        {ICALL_NAME(AudioHighPassFilter, set_highpassResonanceQ), ICALL(AudioHighPassFilter_Set_Custom_PropHighpassResonanceQ)},
        {ICALL_NAME(AudioDistortionFilter, get_distortionLevel), ICALL(AudioDistortionFilter_Get_Custom_PropDistortionLevel)},
        {ICALL_NAME(AudioDistortionFilter, set_distortionLevel), ICALL(AudioDistortionFilter_Set_Custom_PropDistortionLevel)},
        {ICALL_NAME(AudioEchoFilter, get_delay), ICALL(AudioEchoFilter_Get_Custom_PropDelay)},
        {ICALL_NAME(AudioEchoFilter, set_delay), ICALL(AudioEchoFilter_Set_Custom_PropDelay)},
        {ICALL_NAME(AudioEchoFilter, get_decayRatio), ICALL(AudioEchoFilter_Get_Custom_PropDecayRatio)},
        {ICALL_NAME(AudioEchoFilter, set_decayRatio), ICALL(AudioEchoFilter_Set_Custom_PropDecayRatio)},
        {ICALL_NAME(AudioEchoFilter, get_dryMix), ICALL(AudioEchoFilter_Get_Custom_PropDryMix)},
        {ICALL_NAME(AudioEchoFilter, set_dryMix), ICALL(AudioEchoFilter_Set_Custom_PropDryMix)},
        {ICALL_NAME(AudioEchoFilter, get_wetMix), ICALL(AudioEchoFilter_Get_Custom_PropWetMix)},
        {ICALL_NAME(AudioEchoFilter, set_wetMix), ICALL(AudioEchoFilter_Set_Custom_PropWetMix)},
        {ICALL_NAME(AudioChorusFilter, get_dryMix), ICALL(AudioChorusFilter_Get_Custom_PropDryMix)},
        {ICALL_NAME(AudioChorusFilter, set_dryMix), ICALL(AudioChorusFilter_Set_Custom_PropDryMix)},
        {ICALL_NAME(AudioChorusFilter, get_wetMix1), ICALL(AudioChorusFilter_Get_Custom_PropWetMix1)},
        {ICALL_NAME(AudioChorusFilter, set_wetMix1), ICALL(AudioChorusFilter_Set_Custom_PropWetMix1)},
        {ICALL_NAME(AudioChorusFilter, get_wetMix2), ICALL(AudioChorusFilter_Get_Custom_PropWetMix2)},
        {ICALL_NAME(AudioChorusFilter, set_wetMix2), ICALL(AudioChorusFilter_Set_Custom_PropWetMix2)},
        {ICALL_NAME(AudioChorusFilter, get_wetMix3), ICALL(AudioChorusFilter_Get_Custom_PropWetMix3)},
        {ICALL_NAME(AudioChorusFilter, set_wetMix3), ICALL(AudioChorusFilter_Set_Custom_PropWetMix3)},
        {ICALL_NAME(AudioChorusFilter, get_delay), ICALL(AudioChorusFilter_Get_Custom_PropDelay)},
        {ICALL_NAME(AudioChorusFilter, set_delay), ICALL(AudioChorusFilter_Set_Custom_PropDelay)},
        {ICALL_NAME(AudioChorusFilter, get_rate), ICALL(AudioChorusFilter_Get_Custom_PropRate)},
        {ICALL_NAME(AudioChorusFilter, set_rate), ICALL(AudioChorusFilter_Set_Custom_PropRate)},
        {ICALL_NAME(AudioChorusFilter, get_depth), ICALL(AudioChorusFilter_Get_Custom_PropDepth)},
        {ICALL_NAME(AudioChorusFilter, set_depth), ICALL(AudioChorusFilter_Set_Custom_PropDepth)},
        {ICALL_NAME(AudioChorusFilter, get_feedback), ICALL(AudioChorusFilter_Get_Custom_PropFeedback)},
        {ICALL_NAME(AudioChorusFilter, set_feedback), ICALL(AudioChorusFilter_Set_Custom_PropFeedback)},
        {ICALL_NAME(AudioReverbFilter, get_dryLevel), ICALL(AudioReverbFilter_Get_Custom_PropDryLevel)},
        {ICALL_NAME(AudioReverbFilter, set_dryLevel), ICALL(AudioReverbFilter_Set_Custom_PropDryLevel)},
        {ICALL_NAME(AudioReverbFilter, get_room), ICALL(AudioReverbFilter_Get_Custom_PropRoom)},
        {ICALL_NAME(AudioReverbFilter, set_room), ICALL(AudioReverbFilter_Set_Custom_PropRoom)},
        {ICALL_NAME(AudioReverbFilter, get_roomHF), ICALL(AudioReverbFilter_Get_Custom_PropRoomHF)},
        {ICALL_NAME(AudioReverbFilter, set_roomHF), ICALL(AudioReverbFilter_Set_Custom_PropRoomHF)},
        {ICALL_NAME(AudioReverbFilter, get_roomRolloff), ICALL(AudioReverbFilter_Get_Custom_PropRoomRolloff)},
        {ICALL_NAME(AudioReverbFilter, set_roomRolloff), ICALL(AudioReverbFilter_Set_Custom_PropRoomRolloff)},
        {ICALL_NAME(AudioReverbFilter, get_decayTime), ICALL(AudioReverbFilter_Get_Custom_PropDecayTime)},
        {ICALL_NAME(AudioReverbFilter, set_decayTime), ICALL(AudioReverbFilter_Set_Custom_PropDecayTime)},
        {ICALL_NAME(AudioReverbFilter, get_decayHFRatio), ICALL(AudioReverbFilter_Get_Custom_PropDecayHFRatio)},
        {ICALL_NAME(AudioReverbFilter, set_decayHFRatio), ICALL(AudioReverbFilter_Set_Custom_PropDecayHFRatio)},
        {ICALL_NAME(AudioReverbFilter, get_reflectionsLevel), ICALL(AudioReverbFilter_Get_Custom_PropReflectionsLevel)},
        {ICALL_NAME(AudioReverbFilter, set_reflectionsLevel), ICALL(AudioReverbFilter_Set_Custom_PropReflectionsLevel)},
        {ICALL_NAME(AudioReverbFilter, get_reflectionsDelay), ICALL(AudioReverbFilter_Get_Custom_PropReflectionsDelay)},
        {ICALL_NAME(AudioReverbFilter, set_reflectionsDelay), ICALL(AudioReverbFilter_Set_Custom_PropReflectionsDelay)},
        {ICALL_NAME(AudioReverbFilter, get_reverbLevel), ICALL(AudioReverbFilter_Get_Custom_PropReverbLevel)},
        {ICALL_NAME(AudioReverbFilter, set_reverbLevel), ICALL(AudioReverbFilter_Set_Custom_PropReverbLevel)},
        {ICALL_NAME(AudioReverbFilter, get_reverbDelay), ICALL(AudioReverbFilter_Get_Custom_PropReverbDelay)},
        {ICALL_NAME(AudioReverbFilter, set_reverbDelay), ICALL(AudioReverbFilter_Set_Custom_PropReverbDelay)},
        {ICALL_NAME(AudioReverbFilter, get_diffusion), ICALL(AudioReverbFilter_Get_Custom_PropDiffusion)},
        {ICALL_NAME(AudioReverbFilter, set_diffusion), ICALL(AudioReverbFilter_Set_Custom_PropDiffusion)},
        {ICALL_NAME(AudioReverbFilter, get_density), ICALL(AudioReverbFilter_Get_Custom_PropDensity)},
        {ICALL_NAME(AudioReverbFilter, set_density), ICALL(AudioReverbFilter_Set_Custom_PropDensity)},
        {ICALL_NAME(AudioReverbFilter, get_hfReference), ICALL(AudioReverbFilter_Get_Custom_PropHfReference)},
        {ICALL_NAME(AudioReverbFilter, set_hfReference), ICALL(AudioReverbFilter_Set_Custom_PropHfReference)},
        {ICALL_NAME(AudioReverbFilter, get_roomLF), ICALL(AudioReverbFilter_Get_Custom_PropRoomLF)},
        {ICALL_NAME(AudioReverbFilter, set_roomLF), ICALL(AudioReverbFilter_Set_Custom_PropRoomLF)},
        {ICALL_NAME(AudioReverbFilter, get_lfReference), ICALL(AudioReverbFilter_Get_Custom_PropLfReference)},
        {ICALL_NAME(AudioReverbFilter, set_lfReference), ICALL(AudioReverbFilter_Set_Custom_PropLfReference)},
        {ICALL_NAME(AudioReverbFilter, get_reverbPreset), ICALL(AudioReverbFilter_Get_Custom_PropReverbPreset)},
        {ICALL_NAME(AudioReverbFilter, set_reverbPreset), ICALL(AudioReverbFilter_Set_Custom_PropReverbPreset)},
        {ICALL_NAME(Microphone, Start), ICALL(Microphone_CUSTOM_Start)},
        {ICALL_NAME(Microphone, End), ICALL(Microphone_CUSTOM_End)},
        {ICALL_NAME(Microphone, get_devices), ICALL(Microphone_Get_Custom_PropDevices)},
        {ICALL_NAME(Microphone, IsRecording), ICALL(Microphone_CUSTOM_IsRecording)},
        {ICALL_NAME(Microphone, GetPosition), ICALL(Microphone_CUSTOM_GetPosition)},
        {ICALL_NAME(Microphone, GetDeviceCaps), ICALL(Microphone_CUSTOM_GetDeviceCaps)},
    };
    // Stops the build if an entry is added or lost without this number being changed as well. It
    // counts entries only, so a name paired with the wrong function, or one entered twice, would
    // still pass.
    static_assert(std::size(s_AudioBindings_InternalCalls) == 205, "the audio bindings' 205 calls");
    Scripting::RegisterInternalCalls(s_AudioBindings_InternalCalls);
}
#undef ICALL
#undef ICALL_NAME

// The single entry point for the module's script calls. Each export registers a table for a
// different group of classes, and none of them takes input from the one before.
void RegisterModuleICalls_Audio()
{
    ExportAudioBindings();
    ExportAudioMixerBindings();
    ExportAudioMixerSnapshotBindings();
    ExportAudioMixerGroupBindings();
    // The web camera texture's calls are registered along with the audio module too, so leaving
    // out this function would remove them as well as the sound classes.
    ExportOrvikEngineWebCamTexture();
    ExportMovieTextureBindings();
}
