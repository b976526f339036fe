// The animator component (class 95): plays a controller on the transforms
// below its game object through an optional avatar. What is here is its
// stored form (version 3; older data's physics flag becomes the update
// mode), its reset, and the references it stores, resolved only to objects
// of their class. Main thread only.
#pragma once

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/GameCode/Behaviour.h"

class Animator : public Behaviour
{
public:
    enum CullingMode
    {
        kCullAlwaysAnimate = 0,
        kCullUpdateTransforms = 1,
        kCullCompletely = 2,
    };
    enum UpdateMode
    {
        kUpdateNormal = 0,
        // Advanced with the physics step.
        kUpdatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;

    // Culling and update mode 0, no root motion, a transform hierarchy.
    void Reset() override;
    void CheckConsistency() override {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Null when unset, not loadable, or of another class.
    Avatar* GetAvatar() const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetAvatar(PPtr<Avatar> avatar) { m_Avatar = avatar; }
    void SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }

    int GetCullingMode() const { return m_CullingMode; }
    int GetUpdateMode() const { return m_UpdateMode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetCullingMode(int mode) { m_CullingMode = mode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    void SetLinearVelocityBlending(bool blending) { m_LinearVelocityBlending = blending; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }

    int GetClassIDVirtualInternal() const override { return CLASS_Animator; }
    static int GetClassIDStatic() { return CLASS_Animator; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int m_CullingMode;
    int m_UpdateMode;
    bool m_ApplyRootMotion;
    bool m_LinearVelocityBlending;
    bool m_HasTransformHierarchy;
    bool m_AllowConstantClipSamplingOptimization;
};
