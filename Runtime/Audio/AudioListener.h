// The audio components' base and the listener: the ears of the scene. While
// active and enabled the listener is registered with the audio manager, hands
// its position, velocity and orientation to the kit as listener 0, and puts
// the filter components of its game object into the FX path, so every sound
// routed through the FX groups passes them.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 180;

    AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~AudioBehaviour() override;

    static void RegisterClass();
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
};

class AudioListener : public AudioBehaviour
{
public:
    static constexpr int kClassID = 81;
    enum VelocityUpdateMode
    {
        kVelocityUpdateAuto = 0,
        kVelocityUpdateFixed = 1,
        kVelocityUpdateDynamic = 2,
    };

    AudioListener(MemLabelId label, ObjectCreationMode mode);
    ~AudioListener() override;

    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;
    void DoUpdate();
    // Moves the game object's filter units into the FX_IgnoreVol chain.
    void ApplyFilters();
    // The kit goes down: the built-in filter components release their units.
    void Cleanup();

    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    // The position handed to the kit at the last update.
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

    ListNode<AudioListener> m_Node;

private:
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int m_VelocityUpdateMode = kVelocityUpdateAuto;
};

void RegisterClass_AudioBehaviour();
void RegisterClass_AudioListener();
