/*
 * Gives the space around a game object a reverb by keeping one kit reverb in step with the
 * component's fields. VerifyValues holds the fields to ranges and SetFMODValues carries them to
 * the kit, while Update by itself only moves the reverb and resends its radii. Init creates or
 * wakes the reverb when the zone is added, RemoveFromManager only makes it inactive, and Cleanup
 * releases it. m_FMODReverb is null while there is no kit reverb, and the methods here test for
 * that.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A value clamped to its range; a float that is not finite takes the
// field's default (no clamp orders a NaN).
template <class T> void HoldZoneValue(T& value, T low, T high, T fallback = T())
{
    // Infinity takes the fallback too, not the nearer bound: an infinite decay time becomes 1.49
    // instead of 20. The test is compiled for floating-point types only, so the integer levels go
    // straight to the clamp and need no fallback.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            value = fallback;
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_ZoneNode(this) {}

// Unlinks the node embedded in this object, which a list would otherwise go on pointing at.
AudioReverbZone::~AudioReverbZone()
{
    m_ZoneNode.RemoveFromList();
}

void AudioReverbZone::RegisterClass()
{
    if (Object::ClassIDToRTTI(kClassID) != nullptr)
        return;
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_Behaviour, "AudioReverbZone", sizeof(AudioReverbZone), PRODUCE, false, false);
}

Object* AudioReverbZone::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioReverbZone, label)(label, mode);
}

template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

void AudioReverbZone::CopyPresetValues()
{
    // The kit's record has no such field, so no preset supplies this factor; it becomes 0 for the
    // zone's own settings too.
    m_RoomRolloffFactor = 0.0f;
    // Negative numbers, like those above 26, are the zone's own settings.
    if (!IsReverbPreset(m_ReverbPreset))
        return;
    const FMOD_REVERB_PROPERTIES& preset = ReverbPresets[m_ReverbPreset];
    m_Room = preset.Room;
    m_RoomHF = preset.RoomHF;
    m_RoomLF = preset.RoomLF;
    m_DecayTime = preset.DecayTime;
    m_DecayHFRatio = preset.DecayHFRatio;
    m_Reflections = preset.Reflections;
    m_ReflectionsDelay = preset.ReflectionsDelay;
    m_Reverb = preset.Reverb;
    m_ReverbDelay = preset.ReverbDelay;
    m_HFReference = preset.HFReference;
    m_LFReference = preset.LFReference;
    m_Diffusion = preset.Diffusion;
    m_Density = preset.Density;
}

// Returns a preset's row whole, including parts the zone has no fields for, such as preset 23's
// modulation depth of 0.348. Edits to those fields the record does share reach the kit only while
// the number sent is outside 0 to 26.
FMOD_REVERB_PROPERTIES AudioReverbZone::GetReverbProperty(int preset) const
{
    if (IsReverbPreset(preset))
        return ReverbPresets[preset];
    FMOD_REVERB_PROPERTIES user = {};
    user.Instance = 0;
    user.Environment = -1;
    user.EnvDiffusion = 1.0f;
    user.Room = m_Room;
    user.RoomHF = m_RoomHF;
    user.RoomLF = m_RoomLF;
    user.DecayTime = m_DecayTime;
    user.DecayHFRatio = m_DecayHFRatio;
    user.DecayLFRatio = 1.0f;
    user.Reflections = m_Reflections;
    user.ReflectionsDelay = m_ReflectionsDelay;
    user.Reverb = m_Reverb;
    user.ReverbDelay = m_ReverbDelay;
    user.ModulationTime = 0.25f;
    user.ModulationDepth = 0.0f;
    user.HFReference = m_HFReference;
    user.LFReference = m_LFReference;
    user.Diffusion = m_Diffusion;
    user.Density = m_Density;
    // 831 is 0x33F, the flags of preset 0, whose row also has the other fixed values set here.
    user.Flags = 831;
    return user;
}

void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(this);
}

// Keeps the kit reverb but inactive, so that a later Init can wake it without creating another.
void AudioReverbZone::RemoveFromManager()
{
    if (m_FMODReverb != nullptr)
        m_FMODReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
    else
        m_ZoneNode.RemoveFromList();
}

void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_FMODReverb == nullptr)
    {
        const FMOD_RESULT result = system->createReverb(&m_FMODReverb);
        if (result != FMOD_OK)
        {
            // Null is what the other methods take to mean no reverb, so a failed creation must not
            // leave anything else here.
            m_FMODReverb = nullptr;
            ErrorString(FMOD::ErrorText(result));
            return;
        }
    }
    // Also needed for a reverb kept from before, which RemoveFromManager left inactive.
    m_FMODReverb->setActive(true);
    manager->FixMasterGroupRouting();
    SetFMODValues();
    system->update();
}

void AudioReverbZone::Cleanup()
{
    if (m_FMODReverb != nullptr)
        m_FMODReverb->release();
    // Without this a later Init would reuse the released object instead of creating one.
    m_FMODReverb = nullptr;
}

void AudioReverbZone::MainThreadCleanup()
{
    Cleanup();
    if (m_ZoneNode.IsInList())
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioReverbZone(this);
        m_ZoneNode.RemoveFromList();
    }
    Behaviour::MainThreadCleanup();
}

void AudioReverbZone::Update()
{
    // A zone can be in the manager's list without a kit reverb, since AddToManager adds it even
    // when Init made none.
    if (m_FMODReverb == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    const Vector3f p = transform->GetPosition();
    const FMOD_VECTOR position = {p.x, p.y, p.z};
    m_FMODReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::SetFMODValues()
{
    if (m_FMODReverb == nullptr)
        return;
    // Sends position and radii first; if Update gives up for want of a transform, the properties
    // below still go out.
    Update();
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperty(m_ReverbPreset);
    m_FMODReverb->setProperties(&properties);
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    // An unchanged number returns early, so edits made to the fields survive; ChangeProperties has
    // no such test and copies the preset again.
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    CopyPresetValues();
}

void AudioReverbZone::ChangeProperties()
{
    CopyPresetValues();
}

// Raising the minimum above the maximum pushes the maximum along: with 10 and 15, setting 20 gives
// 20 and 20. A value that isn't finite is dropped and the old one kept.
void AudioReverbZone::SetMinDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    m_MinDistance = distance;
    VerifyValues();
    SetFMODValues();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    m_MaxDistance = distance;
    VerifyValues();
    SetFMODValues();
}

void AudioReverbZone::VerifyValues()
{
    if (!std::isfinite(m_MinDistance))
        m_MinDistance = kDefaultMinDistance;
    if (!std::isfinite(m_MaxDistance))
        m_MaxDistance = kDefaultMaxDistance;
    // The minimum is settled first because the maximum is bounded by it; afterwards 0 <= minimum
    // <= maximum holds.
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    HoldZoneValue(m_Room, -10000, 0);
    HoldZoneValue(m_RoomHF, -10000, 0);
    HoldZoneValue(m_DecayTime, 0.1f, 20.0f, 1.49f);
    HoldZoneValue(m_DecayHFRatio, 0.1f, 2.0f, 0.83f);
    HoldZoneValue(m_Reflections, -10000, 1000);
    HoldZoneValue(m_ReflectionsDelay, 0.0f, 0.3f, 0.007f);
    HoldZoneValue(m_Reverb, -10000, 2000);
    HoldZoneValue(m_ReverbDelay, 0.0f, 0.1f, 0.011f);
    // At least 1000 here and at most 1000 for m_LFReference, so the low reference can't end up
    // above the high one.
    HoldZoneValue(m_HFReference, 1000.0f, 20000.0f, 5000.0f);
    HoldZoneValue(m_RoomRolloffFactor, 0.0f, 10.0f, 0.0f);
    HoldZoneValue(m_Diffusion, 0.0f, 100.0f, 100.0f);
    HoldZoneValue(m_Density, 0.0f, 100.0f, 100.0f);
    HoldZoneValue(m_LFReference, 20.0f, 1000.0f, 250.0f);
    HoldZoneValue(m_RoomLF, -10000, 0);
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    VerifyValues();
}

void AudioReverbZone::Reset()
{
    Behaviour::Reset();
    m_MinDistance = kDefaultMinDistance;
    m_MaxDistance = kDefaultMaxDistance;
    // Set before the copy, which reads it to fill the reverb fields from that row.
    m_ReverbPreset = 1;
    CopyPresetValues();
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Replaces loaded values by the preset's before they are sent. If there is no kit reverb yet,
    // SetFMODValues returns at once and Init sends them later.
    CopyPresetValues();
    SetFMODValues();
}

void RegisterClass_AudioReverbZone()
{
    RegisterInitializeClassCallback(AudioReverbZone::kClassID, AudioReverbZone::RegisterClass, nullptr, nullptr, nullptr);
}
