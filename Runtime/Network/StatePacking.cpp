#include "Runtime/Network/StatePacking.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
const float kPositionDelta = 0.00001f;
const float kRotationDelta = 0.0001f;
const float kScaleDelta = 0.00001f;
const float kAnimationDelta = 0.01f;
// Counts up to this many states keep their records on the stack.
const int kStackAnimationStates = 32;

bool IsUsableRotation(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 0.0f;
}
} // namespace

bool PackTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kScaleDelta);
    return packer.IsDifferent();
}

bool UnpackTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f scale(0.0f, 0.0f, 0.0f);
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kScaleDelta);
    if (!packer.HasStateRecord() && !packer.HasNoErrors())
        return false;
    if (!IsFinite(position) || !IsUsableRotation(rotation) || !IsFinite(scale))
        return false;
    transform.SetLocalTRS(position, rotation, scale);
    return true;
}

bool SerializeRigidbody(Rigidbody& body, BitstreamPacker& packer, bool* unusable)
{
    IPhysics* physics = GetIPhysics();
    IPhysics::RigidBodyState state;
    state.position = Vector3f(0.0f, 0.0f, 0.0f);
    state.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    state.velocity = Vector3f(0.0f, 0.0f, 0.0f);
    state.angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (packer.IsWriting() && physics != nullptr)
        physics->GetRigidBodyState(body, &state);
    packer.Serialize(state.position, kPositionDelta);
    packer.Serialize(state.rotation, kRotationDelta);
    packer.Serialize(state.velocity, kPositionDelta);
    packer.Serialize(state.angularVelocity, kPositionDelta);
    if (packer.IsReading())
    {
        const bool usable = (packer.HasStateRecord() || packer.HasNoErrors()) && IsFinite(state.position) &&
                            IsUsableRotation(state.rotation) && IsFinite(state.velocity) && IsFinite(state.angularVelocity);
        if (unusable != nullptr)
            *unusable = !usable;
        if (usable && physics != nullptr)
            physics->SetRigidBodyState(body, state);
    }
    return packer.IsDifferent();
}

bool SerializeAnimation(Animation& animation, BitstreamPacker& packer, bool* unusable)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    if (provider == nullptr)
        return false;
    const int count = std::max(provider->GetNetworkAnimationStateCount(animation), 0);
    AnimationStateForNetwork onStack[kStackAnimationStates];
    dynamic_array<AnimationStateForNetwork> onHeap(kMemTempAlloc);
    AnimationStateForNetwork* states = onStack;
    if (count > kStackAnimationStates)
    {
        onHeap.resize_uninitialized(size_t(count));
        states = onHeap.data();
    }
    // Read or written, the records start from the states as they are, so a
    // value the stream lacks keeps its current one.
    provider->GetNetworkAnimationState(animation, states, count);
    bool finite = true;
    for (int i = 0; i < count; ++i)
    {
        packer.Serialize(states[i].enabled);
        packer.Serialize(states[i].weight, kAnimationDelta);
        packer.Serialize(states[i].time, kAnimationDelta);
        finite = finite && std::isfinite(states[i].weight) && std::isfinite(states[i].time);
    }
    if (packer.IsReading())
    {
        const bool usable = finite && (packer.HasStateRecord() || packer.HasNoErrors());
        if (unusable != nullptr)
            *unusable = !usable;
        if (usable)
            provider->SetNetworkAnimationState(animation, states, count);
    }
    return packer.IsDifferent();
}

namespace
{
// The managed bit stream's pointer to the packer it wraps.
void SetBitStreamPacker(MonoObject* stream, BitstreamPacker* packer)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(stream), "m_Ptr");
    if (field != nullptr)
        *reinterpret_cast<void**>(reinterpret_cast<char*>(stream) + scripting_field_get_offset(field)) = packer;
}
} // namespace

bool SerializeMono(ZeruVizorozud& script, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    if (script.GetGameObjectPtr() == nullptr || !script.GetGameObject().IsActive())
        return packer.IsDifferent();
    MonoObject* instance = script.GetInstance();
    MonoScriptCache* cache = script.GetScriptCache();
    MonoClass* bitStreamClass = GetCommonScriptingClasses().bitStream;
    if (instance == nullptr || cache == nullptr || bitStreamClass == nullptr)
        return packer.IsDifferent();
    ScriptingMethodMono method = cache->GetMethod(kSerializeNetView);
    if (method.IsNull())
        return packer.IsDifferent();
    MonoObject* stream = scripting_object_new(bitStreamClass);
    if (stream == nullptr)
        return packer.IsDifferent();
    const uint32_t pin = scripting_gchandle_new(stream);
    SetBitStreamPacker(stream, &packer);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = script.GetInstanceID();
    invocation.Arguments().AddObject(stream);
    invocation.Arguments().AddStruct(&info);
    invocation.Invoke();
    SetBitStreamPacker(stream, nullptr);
    scripting_gchandle_free(pin);
    return packer.IsDifferent();
}
