/*
 * Feeds the pose of the listener to the audio manager and moves the filter units of its game
 * object into the manager's FX group. AddToManager puts the listener into the manager's list; from
 * then on the manager calls Update and FixedUpdate, and the velocity mode decides which of the two
 * runs DoUpdate. The position kept from the last step is what turns movement into a velocity.
 * ApplyFilters runs on activation, when a component is added and after a restart of the kit, so it
 * has to bear repeated calls.
 */
#include "Runtime/Audio/AudioListener.h"

#include <cmath>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

// ---- AudioBehaviour

AudioBehaviour::~AudioBehaviour() = default;

void AudioBehaviour::RegisterClass()
{
    // Both the class's own callback and a derived class that registers its base first can get
    // here; the second call must change nothing.
    if (Object::ClassIDToRTTI(kClassID) != nullptr)
        return;
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_Behaviour, "AudioBehaviour", sizeof(AudioBehaviour), nullptr, true, false);
}

void RegisterClass_AudioBehaviour()
{
    RegisterInitializeClassCallback(AudioBehaviour::kClassID, AudioBehaviour::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- AudioListener

namespace
{
void OnDidAddComponent(void* receiver, int, MessageData&)
{
    // The cast goes through Component first, so that the compiler applies any offset between the
    // base and the listener.
    static_cast<AudioListener*>(static_cast<Orvik::Component*>(receiver))->ApplyFilters();
}

// A unit vector, or zero when the length is not above 1e-5.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode), m_Node(this) {}

AudioListener::~AudioListener()
{
    // The node is part of this object: left in the list, it would lead the manager's next walk
    // into freed memory.
    m_Node.RemoveFromList();
}

void AudioListener::RegisterClass()
{
    if (Object::ClassIDToRTTI(AudioBehaviour::kClassID) == nullptr)
        AudioBehaviour::RegisterClass();
    Object::RegisterClass(kClassID, AudioBehaviour::kClassID, "AudioListener", sizeof(AudioListener), PRODUCE, false, false);
}

void AudioListener::InitializeClass()
{
    // A filter added while the listener is already active reaches the FX path through this
    // message; otherwise it would wait for the next activation or kit restart.
    Orvik::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, OnDidAddComponent, CLASS_Component);
}

Object* AudioListener::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioListener, label)(label, mode);
}

void RegisterClass_AudioListener()
{
    RegisterInitializeClassCallback(AudioListener::kClassID, AudioListener::RegisterClass, AudioListener::InitializeClass, nullptr,
                                    nullptr);
}

template <class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer)
{
    // The velocity mode and the last position are not stored, so a loaded listener starts in the
    // Auto mode.
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

void AudioListener::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
}

void AudioListener::AddToManager()
{
    // Taken before the first update, so that the first velocity covers only movement since
    // activation. An old position would count as one huge jump and bend the pitch through Doppler.
    m_LastPosition = GetComponent<Transform>().GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

void AudioListener::Update()
{
    // Auto is replaced by its result, so the walk up the hierarchy runs once. The result stays
    // until SetVelocityUpdateMode writes another mode.
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    // Whichever of the two update calls comes first resolves Auto. The result is 1 or 2, matching
    // Fixed or Dynamic, so DoUpdate runs in one of them and not in both.
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    const Transform& transform = GetComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    const float inverseDelta = GetTimeManager().GetInvDeltaTime();
    // Units per second: a move of 0.5 in a step of 0.02 s gives 0.5 * 50 = 25.
    const Vector3f velocity((position.x - m_LastPosition.x) * inverseDelta, (position.y - m_LastPosition.y) * inverseDelta,
                            (position.z - m_LastPosition.z) * inverseDelta);
    // The transform's scale stretches these axes too, while the kit expects unit vectors: (0, 2,
    // 0) becomes (0, 1, 0).
    const Vector3f up = NormalizedOrZero(transform.TransformVector(Vector3f(0.0f, 1.0f, 0.0f)));
    const Vector3f forward = NormalizedOrZero(transform.TransformVector(Vector3f(0.0f, 0.0f, 1.0f)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateListener(position, velocity, up, forward);
    // Stored even without a manager, so the next difference spans a single step.
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    // Without the FX group there is nowhere to put the units; the manager calls again once a
    // restart has rebuilt its groups.
    if (go == nullptr || manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        // A slot of an object still being read may hold no component yet.
        Orvik::Component* slot = go->GetComponentPtrAtIndex(i);
        if (slot == nullptr)
            continue;
        Orvik::Component& component = *slot;
        FMOD::DSP* dsp = nullptr;
        if (component.IsDerivedFrom(AudioFilter::kClassID))
            dsp = static_cast<AudioFilter&>(component).GetDSP();
        else if (component.IsDerivedFrom(CLASS_ZeruVizorozud))
            dsp = static_cast<ZeruVizorozud&>(component).GetOrCreateDSP();
        if (dsp == nullptr)
            continue;
        // Built-in units carry no record; a script filter's names its owners.
        void* userData = nullptr;
        dsp->getUserData(&userData);
        if (component.IsDerivedFrom(CLASS_ZeruVizorozud) && userData != nullptr)
        {
            AudioCustomFilter* customFilter = static_cast<AudioCustomFilter*>(userData);
            // A script filter that belongs to a playing source keeps its place there.
            if (customFilter->m_PlayingSource != nullptr)
                continue;
            customFilter->m_Listener = this;
            customFilter->m_Placed = true;
        }
        // The unit may still hang in a chain from an earlier call. Taking it out first makes this
        // a move, so repeated calls do not connect it twice.
        FMOD_RESULT result = dsp->remove();
        if (result != FMOD_OK)
            ErrorStringMsg("%s(%d) : Error executing %s (%s)", __FILE__, __LINE__, "dsp->remove()", FMOD::ErrorText(result));
        result = manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
        if (result != FMOD_OK)
            ErrorStringMsg("%s(%d) : Error executing %s (%s)", __FILE__, __LINE__,
                           "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)", FMOD::ErrorText(result));
    }
}

void AudioListener::Cleanup()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Orvik::Component* slot = go->GetComponentPtrAtIndex(i);
        if (slot == nullptr)
            continue;
        Orvik::Component& component = *slot;
        // Script filters are passed over here: CloseFMOD cleans them up in a walk of its own.
        if (component.IsDerivedFrom(AudioFilter::kClassID))
            static_cast<AudioFilter&>(component).Cleanup();
    }
}
