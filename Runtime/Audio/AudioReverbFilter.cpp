/*
 * Holds the table of the kit's reverb presets and the filter component that drives one reverb
 * effect from its fields. Values leave in Update, which sends them to the effect by parameter
 * number. A preset number from 0 to 26 makes the table their source, and 27, the default, makes it
 * the fields themselves. Rows are indexed directly by preset number, so reordering them changes
 * what a stored number means. CheckConsistency holds fields to ranges; Update does no range check
 * of its own.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Instance, environment, environment diffusion, room, room HF, room LF, decay
// time, decay HF ratio, decay LF ratio, reflections, reflections delay,
// reverb, reverb delay, modulation time, modulation depth, HF reference, LF
// reference, diffusion, density, flags.
const FMOD_REVERB_PROPERTIES ReverbPresets[kReverbPresetCount] = {
    // clang-format off
    {0, -1, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 0x33F}, // 0
    {0, 0, 1.0f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 1
    {0, 1, 1.0f, -1000, -6000, 0, 0.17f, 0.1f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 2
    {0, 2, 1.0f, -1000, -454, 0, 0.4f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 3
    {0, 3, 1.0f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 60.0f, 0x3F}, // 4
    {0, 4, 1.0f, -1000, -6000, 0, 0.5f, 0.1f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 5
    {0, 5, 1.0f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 6
    {0, 6, 1.0f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 7
    {0, 7, 1.0f, -1000, -500, 0, 3.92f, 0.7f, 1.0f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 8
    {0, 8, 1.0f, -1000, 0, 0, 2.91f, 1.3f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1F}, // 9
    {0, 9, 1.0f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 10
    {0, 10, 1.0f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 11
    {0, 11, 1.0f, -1000, -4000, 0, 0.3f, 0.1f, 1.0f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 12
    {0, 12, 1.0f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 13
    {0, 13, 1.0f, -1000, -237, 0, 2.7f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 14
    {0, 14, 0.3f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 15
    {0, 15, 0.3f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.0f, 5000.0f, 250.0f, 79.0f, 100.0f, 0x3F}, // 16
    {0, 16, 0.5f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 50.0f, 100.0f, 0x3F}, // 17
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 27.0f, 100.0f, 0x1F}, // 18
    {0, 18, 1.0f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 19
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.5f, 1.0f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 21.0f, 100.0f, 0x3F}, // 20
    {0, 20, 1.0f, -1000, 0, 0, 1.65f, 1.5f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1F}, // 21
    {0, 21, 0.8f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 5000.0f, 250.0f, 80.0f, 60.0f, 0x3F}, // 22
    {0, 22, 1.0f, -1000, -4000, 0, 1.49f, 0.1f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F}, // 23
    {0, 23, 0.5f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1F}, // 24
    {0, 24, 0.6f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1F}, // 25
    {0, 25, 0.5f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1F}, // 26
    // clang-format on
};

namespace
{
void HoldReverbValue(float& value, float low, float high)
{
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}
} // namespace

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    // Update addresses this effect's parameters by bare number, so the type chosen here and the
    // order of the array there belong together.
    m_Type = kFMODDSPTypeSFXReverb;
}

// Can run more than once: a class ID that already has type information ends the call. A derived
// class may call its base's RegisterClass, as is done here for AudioFilter.
void AudioReverbFilter::RegisterClass()
{
    if (Object::ClassIDToRTTI(kClassID) != nullptr)
        return;
    if (Object::ClassIDToRTTI(AudioFilter::kClassID) == nullptr)
        AudioFilter::RegisterClass();
    Object::RegisterClass(kClassID, AudioFilter::kClassID, "AudioReverbFilter", sizeof(AudioReverbFilter), PRODUCE, false, false);
}

Object* AudioReverbFilter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioReverbFilter, label)(label, mode);
}

// Passes the base's fields first and then this class's in one fixed sequence. Each string is the
// name a field goes by in the transfer, separate from the member's own name in the code.
template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    HoldReverbValue(m_DryLevel, -10000.0f, 0.0f);
    HoldReverbValue(m_Room, -10000.0f, 0.0f);
    HoldReverbValue(m_RoomHF, -10000.0f, 0.0f);
    HoldReverbValue(m_RoomRolloff, -10000.0f, 0.0f);
    HoldReverbValue(m_DecayTime, 0.1f, 20.0f);
    HoldReverbValue(m_DecayHFRatio, 0.1f, 2.0f);
    // This level and the reverb level may rise above 0, unlike the room levels: preset 22 has
    // reflections of 429 and preset 23 a reverb level of 1700.
    HoldReverbValue(m_ReflectionsLevel, -10000.0f, 1000.0f);
    HoldReverbValue(m_ReverbLevel, -10000.0f, 2000.0f);
    HoldReverbValue(m_ReverbDelay, 0.0f, 0.1f);
    HoldReverbValue(m_Diffusion, 0.0f, 100.0f);
    HoldReverbValue(m_Density, 0.0f, 100.0f);
    HoldReverbValue(m_HFReference, 20.0f, 20000.0f);
    HoldReverbValue(m_RoomLF, -10000.0f, 0.0f);
    HoldReverbValue(m_LFReference, 20.0f, 10000.0f);
}

// Repeats the member initialisers of the class, so a default changed in one place must be changed
// in the other.
void AudioReverbFilter::Reset()
{
    AudioFilter::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    // 27 is the first number IsReverbPreset refuses (27 < 27 is false), so CopyPreset leaves the
    // defaults above alone. A number from 0 to 26 would have them replaced at the next Update.
    m_ReverbPreset = 27;
}

// Overwrites fields without telling the effect. With preset 5, m_RoomHF becomes -6000 and
// m_DecayTime 0.5, whatever they were. m_DryLevel has no counterpart in the preset's record and
// stays the user's.
void AudioReverbFilter::CopyPreset()
{
    // Also guards the array index: the number is a public field and is transferred with the
    // others, so it can be anything.
    if (!IsReverbPreset(m_ReverbPreset))
        return;
    const FMOD_REVERB_PROPERTIES& preset = ReverbPresets[m_ReverbPreset];
    m_Room = static_cast<float>(preset.Room);
    m_RoomHF = static_cast<float>(preset.RoomHF);
    m_RoomLF = static_cast<float>(preset.RoomLF);
    m_ReflectionsLevel = static_cast<float>(preset.Reflections);
    m_ReverbLevel = static_cast<float>(preset.Reverb);
    m_DecayTime = preset.DecayTime;
    m_DecayHFRatio = preset.DecayHFRatio;
    m_ReverbDelay = preset.ReverbDelay;
    m_Diffusion = preset.Diffusion;
    m_Density = preset.Density;
    m_HFReference = preset.HFReference;
    m_LFReference = preset.LFReference;
}

void AudioReverbFilter::Update()
{
    // Comes before the null test, so the fields show the preset even while there is no effect to
    // send it to.
    CopyPreset();
    if (m_DSP == nullptr)
        return;
    // The position in this array is the parameter number: m_DryLevel is 0, m_DecayTime 3 and
    // m_LFReference 13. A reordered array still compiles but sends values to the wrong parameters.
    const float values[] = {m_DryLevel,    m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
                            m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    // The 14 must equal the number of entries above. All are sent at each call, changed or not.
    for (int i = 0; i < 14; ++i)
        m_DSP->setParameter(i, values[i]);
}

// Going from a preset to 27 keeps the preset's values as the start of the user's own: after 5,
// CopyPreset returns early for 27 and Update sends the decay time of 0.5 still in the field.
void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    CopyPreset();
    Update();
}

void RegisterClass_AudioReverbFilter()
{
    RegisterInitializeClassCallback(AudioReverbFilter::kClassID, AudioReverbFilter::RegisterClass, nullptr, nullptr, nullptr);
}
