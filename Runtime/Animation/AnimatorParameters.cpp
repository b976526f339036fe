// The animator's controller parameters and layers: reading and writing this
// instance's values in its controller memory, the checks and their
// messages, and the layers' names, indices and weights.
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Damp.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace
{
// The pointer argument is a tag that is never read: callers pass a null T* so that overload
// resolution picks the test for T. Slot and SlotCount use the same scheme.
bool TypeMatches(float*, UInt32 type)
{
    return type == gaitrix::kValueTypeFloat;
}
bool TypeMatches(int*, UInt32 type)
{
    return type == gaitrix::kValueTypeInt;
}
bool TypeMatches(bool*, UInt32 type)
{
    // Triggers and bools share the bool array, so SetBool also works on a trigger and SetTrigger
    // on a plain bool.
    return type == gaitrix::kValueTypeBool || type == gaitrix::kValueTypeTrigger;
}

// Returns a reference so that SetValue can write and GetValue can read through the same function.
// There is no range test here; callers compare the index with SlotCount first.
float& Slot(gaitrix::ValueArray& values, UInt32 index, float*)
{
    return values.m_FloatValues[index];
}
SInt32& Slot(gaitrix::ValueArray& values, UInt32 index, int*)
{
    return values.m_IntValues[index];
}
bool& Slot(gaitrix::ValueArray& values, UInt32 index, bool*)
{
    return values.m_BoolValues[index];
}
// Each type has its own array and count, and m_Index counts within that array, not within the
// layout. A float entry at layout position 2 may have m_Index 1 and then uses m_FloatValues[1].
UInt32 SlotCount(const gaitrix::ValueArray& values, float*)
{
    return values.m_FloatCount;
}
UInt32 SlotCount(const gaitrix::ValueArray& values, int*)
{
    return values.m_IntCount;
}
UInt32 SlotCount(const gaitrix::ValueArray& values, bool*)
{
    return values.m_BoolCount;
}

// Whether a clip curve of the controller drives the parameter at the index.
bool CurveDrivesParameter(const Animator::GaitrixDataSet& set, SInt32 index)
{
    const OrvikEngine::Animation::AnimatorGenericBindingConstant* generic = set.m_GenericBindingConstant;
    const gaitrix::animation::AnimationSet* animationSet =
        generic != nullptr && generic->controllerBindingConstant != nullptr ? generic->controllerBindingConstant->m_AnimationSet : nullptr;
    // The array holds -1 for a parameter that no curve drives. The unsigned comparison also turns
    // away a negative index, which becomes a very large number.
    return animationSet != nullptr && animationSet->m_AdditionalIndexArray != nullptr && UInt32(index) < animationSet->m_AdditionalCount &&
           animationSet->m_AdditionalIndexArray[index] != -1;
}

// Gives null until both the controller memory and its value array exist, which GetValue reports as
// kAnimatorNotInitialized.
gaitrix::ValueArray* ParameterValues(const Animator::GaitrixDataSet& set)
{
    if (set.m_AvatarMemory == nullptr || set.m_AvatarMemory->m_ControllerMemory.IsNull())
        return nullptr;
    gaitrix::animation::ControllerMemory& memory = *set.m_AvatarMemory->m_ControllerMemory;
    return memory.m_Values.IsNull() ? nullptr : memory.m_Values.Get();
}
} // namespace

// Prepares what SetValue reads on each call. The cached entries point into the controller constant
// and the mask comes from the binding constant, so this must run again whenever either of them
// changes in the set.
void Animator::CacheParameterLayout(GaitrixDataSet& set)
{
    const gaitrix::ValueArrayConstant* layout = set.m_ControllerConstant != nullptr && !set.m_ControllerConstant->m_Values.IsNull()
                                                    ? set.m_ControllerConstant->m_Values.Get()
                                                    : nullptr;
    // Kept apart from the entry pointer so that an empty layout still counts as present: SetValue
    // then answers kParameterDoesNotExist and not kAnimatorNotInitialized.
    set.m_HasParameterLayout = layout != nullptr;
    set.m_ParameterEntries = layout != nullptr ? layout->m_ValueArray.Get() : nullptr;
    set.m_ParameterCount = layout != nullptr && set.m_ParameterEntries != nullptr ? layout->m_Count : 0;
    set.m_CurveDrivenParameters = 0;
    // One bit for each of the first 64 parameters. If 0 and 3 are driven, the mask is 1 + 8 = 9.
    // The 1 is widened to 64 bits because shifting a plain int that far is undefined.
    for (UInt32 i = 0; i < set.m_ParameterCount && i < 64; ++i)
        if (CurveDrivesParameter(set, SInt32(i)))
            set.m_CurveDrivenParameters |= UInt64(1) << i;
}

// The order of the checks decides which result a caller sees: a curve-driven parameter of the
// wrong type reports the curve, not the mismatch. Nothing is written unless all of them pass.
template <class T> GetSetValueResult Animator::SetValue(UInt32 id, T value)
{
    // During playback the live memory is filled from recorded frames, so a write would mix new
    // values into a recorded state.
    if (IsPlayingBack())
        return kParameterIsPlayingBack;
    // Scripts set parameters every frame: the parameter is found once in the
    // layout the data set keeps, and the checks read the set directly.
    const GaitrixDataSet& set = m_AvatarDataSet;
    const gaitrix::animation::AvatarMemory* avatarMemory = set.m_AvatarMemory;
    if (avatarMemory == nullptr || avatarMemory->m_ControllerMemory.IsNull() || !set.m_HasParameterLayout)
        return kAnimatorNotInitialized;
    const gaitrix::ValueConstant* entries = set.m_ParameterEntries;
    SInt32 index = -1;
    for (UInt32 i = 0; i < set.m_ParameterCount; ++i)
    {
        if (entries[i].m_ID == id)
        {
            index = SInt32(i);
            break;
        }
    }
    if (index < 0)
        return kParameterDoesNotExist;
    // With the mask 9, index 3 gives (9 >> 3) & 1 = 1, so the write is refused. From index 64 on
    // there is no bit, and a shift that wide would be undefined, so the binding array is asked
    // directly.
    if (index < 64 ? ((set.m_CurveDrivenParameters >> index) & 1) != 0 : CurveDrivesParameter(set, index))
        return kParameterIsControlledByCurve;
    const gaitrix::ValueConstant& entry = entries[index];
    if (!TypeMatches(static_cast<T*>(nullptr), entry.m_Type))
        return kParameterMismatchFailure;
    gaitrix::animation::ControllerMemory& memory = *avatarMemory->m_ControllerMemory;
    gaitrix::ValueArray* values = memory.m_Values.IsNull() ? nullptr : memory.m_Values.Get();
    // The layout comes from the controller constant but the values from this instance's memory, so
    // the index is checked against the array that really exists.
    if (values == nullptr || entry.m_Index >= SlotCount(*values, static_cast<T*>(nullptr)))
        return kAnimatorNotInitialized;
    Slot(*values, entry.m_Index, static_cast<T*>(nullptr)) = value;
    return kGetSetSuccess;
}

template <class T> GetSetValueResult Animator::GetValue(UInt32 id, T& value, bool fromSampleDataSet)
{
    // Set before any check, so a failed read leaves 0 or false in the caller's variable. Reads are
    // not refused during playback or for curve-driven parameters, unlike writes.
    value = T();
    const GaitrixDataSet& set = fromSampleDataSet ? m_SampleDataSet.m_DataSet : m_AvatarDataSet;
    if (set.m_GenericBindingConstant == nullptr || set.m_ControllerConstant == nullptr || set.m_ControllerConstant->m_Values.IsNull())
        return kAnimatorNotInitialized;
    const gaitrix::ValueArrayConstant* layout = set.m_ControllerConstant->m_Values.Get();
    const SInt32 index = gaitrix::FindValueIndex(layout, id);
    if (index < 0)
        return kParameterDoesNotExist;
    const gaitrix::ValueConstant& entry = layout->m_ValueArray[index];
    if (!TypeMatches(static_cast<T*>(nullptr), entry.m_Type))
        return kParameterMismatchFailure;
    gaitrix::ValueArray* values = ParameterValues(set);
    if (values == nullptr || entry.m_Index >= SlotCount(*values, static_cast<T*>(nullptr)))
        return kAnimatorNotInitialized;
    value = T(Slot(*values, entry.m_Index, static_cast<T*>(nullptr)));
    return kGetSetSuccess;
}

// The template bodies exist only in this source file, so other files can link against just these
// three types; a new value type needs its own instantiation, TypeMatches, Slot and SlotCount.
template GetSetValueResult Animator::SetValue<float>(UInt32, float);
template GetSetValueResult Animator::SetValue<int>(UInt32, int);
template GetSetValueResult Animator::SetValue<bool>(UInt32, bool);
template GetSetValueResult Animator::GetValue<float>(UInt32, float&, bool);
template GetSetValueResult Animator::GetValue<int>(UInt32, int&, bool);
template GetSetValueResult Animator::GetValue<bool>(UInt32, bool&, bool);

GetSetValueResult Animator::SetFloat(int id, float value)
{
    // IDs are 32-bit hashes passed as signed ints. The cast keeps the bits, so an id of -1 looks
    // up 4294967295.
    return SetValue<float>(UInt32(id), value);
}

GetSetValueResult Animator::SetInteger(int id, int value)
{
    return SetValue<int>(UInt32(id), value);
}

GetSetValueResult Animator::SetBool(int id, bool value)
{
    return SetValue<bool>(UInt32(id), value);
}

GetSetValueResult Animator::SetTrigger(int id)
{
    return SetValue<bool>(UInt32(id), true);
}

GetSetValueResult Animator::ResetTrigger(int id)
{
    return SetValue<bool>(UInt32(id), false);
}

GetSetValueResult Animator::SetFloatDamp(int id, float value, float dampTime, float deltaTime)
{
    // A damp time of zero or less skips the smoothing and sets the target at once.
    if (dampTime > 0.0f)
    {
        float current = 0.0f;
        // On failure the damping starts from zero, but the result does not matter: the SetValue
        // below meets the missing or mismatched parameter again and returns the error.
        if (GetValue<float>(UInt32(id), current, false) != kGetSetSuccess)
            current = 0.0f;
        gaitrix::dynamics::ScalDamp damp;
        damp.m_DampTime = dampTime;
        // No damper outlives the call. The parameter's stored value is the state, so each call
        // starts where the last one ended, and callers repeat the call with the same target.
        damp.m_Value = current;
        damp.Evaluate(value, deltaTime);
        value = damp.m_Value;
    }
    return SetValue<float>(UInt32(id), value);
}

GetSetValueResult Animator::GetFloat(int id, float& value, bool fromSampleDataSet)
{
    return GetValue<float>(UInt32(id), value, fromSampleDataSet);
}

GetSetValueResult Animator::GetBool(int id, bool& value)
{
    return GetValue<bool>(UInt32(id), value, false);
}

GetSetValueResult Animator::GetInteger(int id, int& value)
{
    return GetValue<int>(UInt32(id), value, false);
}

bool Animator::HasParameter(int id) const
{
    return IsInitialize() && m_AvatarDataSet.m_ControllerConstant != nullptr && !m_AvatarDataSet.m_ControllerConstant->m_Values.IsNull() &&
           gaitrix::FindValueIndex(m_AvatarDataSet.m_ControllerConstant->m_Values.Get(), UInt32(id)) >= 0;
}

GetSetValueResult Animator::ParameterControlledByCurve(int id) const
{
    if (!IsInitialize() || m_AvatarDataSet.m_ControllerConstant == nullptr || m_AvatarDataSet.m_ControllerConstant->m_Values.IsNull())
        return kAnimatorNotInitialized;
    const SInt32 index = gaitrix::FindValueIndex(m_AvatarDataSet.m_ControllerConstant->m_Values.Get(), UInt32(id));
    if (index < 0)
        return kParameterDoesNotExist;
    // Here kGetSetSuccess means that the parameter exists and no curve drives it. The parameter's
    // type plays no part.
    return CurveDrivesParameter(m_AvatarDataSet, index) ? kParameterIsControlledByCurve : kGetSetSuccess;
}

std::vector<AnimatorControllerParameter> Animator::GetParameters() const
{
    std::vector<AnimatorControllerParameter> parameters;
    if (!IsInitialize() || m_AvatarDataSet.m_ControllerConstant == nullptr || m_AvatarDataSet.m_ControllerConstant->m_Values.IsNull())
        return parameters;
    const gaitrix::animation::ControllerConstant& controller = *m_AvatarDataSet.m_ControllerConstant;
    const gaitrix::ValueArrayConstant& layout = *controller.m_Values;
    // Reports the controller's defaults, not the values this instance has now; those come from
    // GetValue.
    const gaitrix::ValueArray* defaults = controller.m_DefaultValues.IsNull() ? nullptr : controller.m_DefaultValues.Get();
    RuntimeAnimatorController* runtime = GetRuntimeAnimatorController();
    for (UInt32 i = 0; i < layout.m_Count; ++i)
    {
        const gaitrix::ValueConstant& entry = layout.m_ValueArray[i];
        AnimatorControllerParameter parameter;
        // The layout stores only the hash, so the name is looked up in the runtime controller and
        // is empty when there is none.
        parameter.SetName(runtime != nullptr ? runtime->StringFromID(entry.m_ID).c_str() : "");
        // A plain cast, so the value type constants and AnimatorControllerParameterType must keep
        // the same numbers.
        parameter.SetType(AnimatorControllerParameterType(entry.m_Type));
        if (defaults != nullptr)
        {
            // Each default is read only if its index lies inside the array of its own type. A
            // trigger matches none of the branches and keeps the parameter object's initial
            // default.
            if (entry.m_Type == gaitrix::kValueTypeFloat && entry.m_Index < defaults->m_FloatCount)
                parameter.SetDefaultFloat(defaults->m_FloatValues[entry.m_Index]);
            else if (entry.m_Type == gaitrix::kValueTypeInt && entry.m_Index < defaults->m_IntCount)
                parameter.SetDefaultInt(defaults->m_IntValues[entry.m_Index]);
            else if (entry.m_Type == gaitrix::kValueTypeBool && entry.m_Index < defaults->m_BoolCount)
                parameter.SetDefaultBool(defaults->m_BoolValues[entry.m_Index]);
        }
        parameters.push_back(parameter);
    }
    return parameters;
}

std::string Animator::ResolveHash(int id) const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    return controller != nullptr ? std::string(controller->StringFromID(UInt32(id)).c_str()) : std::string();
}

void Animator::ValidateParameterID(GetSetValueResult result, int id)
{
    // Only the hash is known here, so it stands in for the name: id 42 gives "Parameter 'Hash 42'
    // does not exist."
    ValidateParameterString(result, Format("Hash %d", id));
}

void Animator::ValidateParameterString(GetSetValueResult result, const std::string& name)
{
    // Success, kAnimatorNotInitialized and kParameterIsPlayingBack match no branch and produce no
    // text.
    if (result == kParameterDoesNotExist)
        WarningStringIfLoggingActive(Format("Parameter '%s' does not exist.", name.c_str()));
    else if (result == kParameterIsControlledByCurve)
        WarningStringIfLoggingActive(Format("Parameter '%s' is controlled by a curve.", name.c_str()));
    else if (result == kParameterMismatchFailure)
        WarningStringIfLoggingActive(Format("Parameter type '%s' does not match.", name.c_str()));
}

void Animator::WarningStringIfLoggingActive(const std::string& text) const
{
    // Passing c_str() selects the const char* overload; passing the string itself would call this
    // function again without end.
    WarningStringIfLoggingActive(text.c_str());
}

void Animator::WarningStringIfLoggingActive(const char*) const
{
    // The player shows none of these warnings.
}

// ---- Layers ----

bool Animator::ValidateLayerIndex(int layer) const
{
    if (!IsInitialize() || m_AvatarDataSet.m_ControllerConstant == nullptr)
        return false;
    const gaitrix::animation::ControllerConstant& controller = *m_AvatarDataSet.m_ControllerConstant;
    // Only an index out of range logs an error: with two layers, asking for layer 2 does. An
    // uninitialized animator, or a layer that exists but has no state machine, gives false
    // silently. Testing for a negative layer first keeps the unsigned cast meaningful.
    if (layer < 0 || UInt32(layer) >= controller.m_LayerCount)
    {
        ErrorString("Invalid Layer Index");
        return false;
    }
    return controller.m_LayerArray[layer]->m_StateMachineIndex != gaitrix::animation::kLayerNoStateMachine;
}

std::string Animator::GetLayerName(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return std::string();
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return std::string();
    // A layer keeps its name as the hash m_Binding; GetLayerIndex goes the other way by hashing
    // the name.
    return std::string(controller->StringFromID(m_AvatarDataSet.m_ControllerConstant->m_LayerArray[layer]->m_Binding).c_str());
}

int Animator::GetLayerIndex(const std::string& name) const
{
    if (!IsInitialize() || m_AvatarDataSet.m_ControllerConstant == nullptr)
        return -1;
    gaitrix::crc32 crc;
    // At most the first 127 bytes are hashed, so two names that differ only after that point find
    // the same layer.
    crc.Feed(name.data(), std::min<size_t>(name.size(), 127));
    const UInt32 id = crc.Checksum();
    const gaitrix::animation::ControllerConstant& controller = *m_AvatarDataSet.m_ControllerConstant;
    // The layer's state machine is not looked at, so an index returned here can still fail
    // ValidateLayerIndex.
    for (UInt32 i = 0; i < controller.m_LayerCount; ++i)
        if (controller.m_LayerArray[i]->m_Binding == id)
            return int(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const
{
    // Without a stored weight the first layer counts as fully on and the others as off.
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    const gaitrix::animation::ControllerMemory& memory = *m_AvatarDataSet.m_AvatarMemory->m_ControllerMemory;
    if (UInt32(layer) >= memory.m_LayerCount || memory.m_LayerWeights.IsNull())
        return layer == 0 ? 1.0f : 0.0f;
    return memory.m_LayerWeights[layer];
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (!ValidateLayerIndex(layer))
        return;
    gaitrix::animation::ControllerMemory& memory = *m_AvatarDataSet.m_AvatarMemory->m_ControllerMemory;
    // The weight is stored exactly as passed, with no range applied; a layer without a stored
    // weight ignores the call.
    if (UInt32(layer) < memory.m_LayerCount && !memory.m_LayerWeights.IsNull())
        memory.m_LayerWeights[layer] = weight;
}

// ---- Recorder ----

bool Animator::IsPlayingBack() const
{
    // Mode 0 is idle, 1 is playback and 2 is recording, as set by the start and stop methods
    // below. Recording with a negative speed also counts as playback: mode 2 at speed -0.5 gives
    // true, at speed 1 false.
    return m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f);
}

bool Animator::IsAutoPlayingBack() const
{
    return m_RecorderMode == 2 && m_Speed < 0.0f;
}

// Turns the avatar memory into one contiguous block, which SetPlaybackTimeInternal needs to
// overwrite it in place. Pointers into the old memory are invalid after a conversion.
bool Animator::PrepareForPlayback()
{
    GaitrixDataSet& set = m_AvatarDataSet;
    if (set.m_AvatarMemory == nullptr)
        return false;
    // A nonzero size marks memory that is already a single block, so repeated calls cost nothing.
    if (set.m_AvatarMemorySize != 0)
        return true;
    size_t size = 0;
    // Copied before the old memory is destroyed, so a failed allocation leaves the animator as it
    // was.
    gaitrix::animation::AvatarMemory* block = gaitrix::CopyBlob(*set.m_AvatarMemory, m_Allocator, size);
    if (block == nullptr)
        return false;
    // The controller memory is a separate allocation at this point and is reached through the
    // avatar memory, so it has to be destroyed first.
    if (!set.m_AvatarMemory->m_ControllerMemory.IsNull())
        gaitrix::animation::DestroyControllerMemory(set.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
    gaitrix::animation::DestroyAvatarMemory(set.m_AvatarMemory, m_Allocator);
    set.m_AvatarMemory = block;
    set.m_AvatarMemorySize = size;
    return true;
}

void Animator::StartRecording(int frameCount)
{
    if (m_AvatarDataSet.m_AvatarMemory == nullptr || !PrepareForPlayback())
        return;
    // Active playback is left running. A call while already recording runs Init again with the new
    // frame count.
    if (m_RecorderMode != 1)
    {
        m_AvatarPlayback.Init(frameCount);
        m_RecorderMode = 2;
    }
}

void Animator::StopRecording()
{
    m_RecorderMode = 0;
}

void Animator::StartPlayback()
{
    // Ignored while recording; StopRecording has to come first.
    if (m_RecorderMode != 2)
        m_RecorderMode = 1;
}

void Animator::StopPlayback()
{
    // Sets the same idle mode as StopRecording, so it ends a recording too. The recorded frames
    // are not touched.
    m_RecorderMode = 0;
}

float Animator::GetRecorderStartTime() const
{
    return m_AvatarPlayback.StartTime();
}

float Animator::GetRecorderStopTime() const
{
    return m_AvatarPlayback.StopTime();
}

float Animator::GetPlaybackTime() const
{
    // The -1 covers rewinding in recording mode as well, since only mode 1 reports a time.
    return m_RecorderMode == 1 ? m_PlaybackTime : -1.0f;
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == 1)
        SetPlaybackTimeInternal(time);
}

void Animator::SetPlaybackTimeInternal(float time)
{
    float frameTime = 0.0f;
    gaitrix::animation::AvatarMemory* frame = m_AvatarPlayback.PlayFrame(time, frameTime);
    // The memory is converted only when there is a frame to show. On failure both playback times
    // return to zero.
    if (frame == nullptr || !PrepareForPlayback())
    {
        m_PlaybackDeltaTime = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    m_PlaybackTime = time;
    GaitrixDataSet& set = m_AvatarDataSet;
    size_t size = 0;
    // Writes the frame over the live block itself, so on success the block keeps its address and
    // nothing is allocated. m_AvatarMemorySize then stays at the block's full capacity, not the
    // frame's size: a 3000-byte frame in a 4096-byte block still leaves room for a later 4000-byte
    // one.
    gaitrix::memory::InPlaceAllocator inPlace(set.m_AvatarMemory, set.m_AvatarMemorySize);
    gaitrix::animation::AvatarMemory* copied = gaitrix::CopyBlob(*frame, inPlace, size);
    if (copied == nullptr)
    {
        // The recorded frame does not fit the live block: a new one.
        gaitrix::animation::DestroyAvatarMemory(set.m_AvatarMemory, m_Allocator);
        set.m_AvatarMemory = gaitrix::CopyBlob(*frame, m_Allocator, size);
        // Capacity must follow the new block, and zero on failure keeps the rule that a nonzero
        // size means a single block exists.
        set.m_AvatarMemorySize = set.m_AvatarMemory != nullptr ? size : 0;
        if (set.m_AvatarMemory == nullptr)
        {
            m_PlaybackDeltaTime = 0.0f;
            m_PlaybackTime = 0.0f;
            return;
        }
    }
    // The time left between the recorded frame and the requested moment: asking for 1.25 with a
    // frame at 1.0 gives 0.25.
    m_PlaybackDeltaTime = time - frameTime;
}
