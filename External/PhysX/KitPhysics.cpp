/*
 * Creates the one physics object of the live foundation and owns what is made through it. Scenes
 * and actors hang on linked lists, while materials sit in a growing table of pointers whose slot
 * number is the material's index. Each create call checks its input, allocates, then links the
 * object in; the matching Forget call takes it out again, and KitPhysics::release drains whatever
 * is left in a fixed order. The address in s_Physics is set on creation and cleared on release,
 * and the extension and vehicle start-up calls compare their argument with it.
 */
#include <atomic>
#include <cstring>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"

namespace physx
{
namespace
{
// One physics object per foundation.
std::atomic<KitPhysics*> s_Physics(nullptr);

const uint32_t kFirstMaterialCapacity = 16;
} // namespace

KitPhysics::KitPhysics(PxFoundation& foundation, const PxTolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale) {}

void KitPhysics::release()
{
    // Everything still alive goes with the physics object: scenes first
    // (they let go of their actors), then actors and materials.
    while (m_Scenes.IsLinked())
        m_Scenes.next->Owner<KitScene>()->release();
    // From here on no scene is linked, so the steps below deal with objects that no scene of this
    // physics object holds.
    KitReleaseAllJoints(m_Joints);
    KitReleaseAllCloths(*this);
    // The head's next link is read afresh on each turn, so the loop ends only if every Release
    // takes its actor off the list, which is the work of ForgetActor.
    while (m_Actors.IsLinked())
        m_Actors.next->Owner<KitRigidCore>()->Release();
    ReleaseAllMeshes();
    for (uint32_t i = 0; i < m_MaterialCapacity; ++i)
    {
        if (m_Materials[i] != nullptr)
            m_Materials[i]->release();
    }
    // The table can go only after the loop, because each material's release comes back through
    // ForgetMaterial, which clears its slot in this table.
    KitFree(m_Materials);
    s_Physics.store(nullptr);
    // No member may be used past this line. The foundation user taken in PxCreateBasePhysics is
    // given back last.
    KitDelete(this);
    KitReleaseCachedBlocks();
    KitRemoveFoundationUser();
}

// Takes the lowest free slot, growing the table when there is none, and returns null with the
// table still consistent if either allocation fails.
PxMaterial* KitPhysics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (!KitMaterial::AreValidValues(staticFriction, dynamicFriction, restitution))
        return nullptr;
    if (m_MaterialCount >= kMaxMaterialCount)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "No more than %u materials may exist at once.", kMaxMaterialCount);
        return nullptr;
    }
    // No slot below m_LowestFreeIndex is free, so the search can start there. With slots 0 to 4
    // taken and 5 free, it stops at 5 without looking at the first five.
    uint32_t index = m_LowestFreeIndex;
    while (index < m_MaterialCapacity && m_Materials[index] != nullptr)
        ++index;
    // Reached only with every slot taken. Since the count is below the maximum, the capacity is
    // too, so the table really grows: 16 full slots become 32 and the new material gets index 16.
    if (index >= m_MaterialCapacity)
    {
        uint32_t capacity = m_MaterialCapacity == 0 ? kFirstMaterialCapacity : m_MaterialCapacity * 2;
        if (capacity > kMaxMaterialCount)
            capacity = kMaxMaterialCount;
        KitMaterial** grown =
            static_cast<KitMaterial**>(KitAllocate(sizeof(KitMaterial*) * capacity, "material table", __FILE_NAME__, __LINE__));
        if (grown == nullptr)
            return nullptr;
        // The search and getMaterials read null as a free slot, so the new upper part must start
        // as zeros before the old pointers are copied over the front.
        std::memset(grown, 0, sizeof(KitMaterial*) * capacity);
        if (m_Materials != nullptr)
            std::memcpy(grown, m_Materials, sizeof(KitMaterial*) * m_MaterialCapacity);
        KitFree(m_Materials);
        m_Materials = grown;
        m_MaterialCapacity = capacity;
    }
    KitMaterial* material = KIT_NEW(KitMaterial, *this, index, staticFriction, dynamicFriction, restitution);
    if (material == nullptr)
        return nullptr;
    // The slot, the hint and the count change only once the material exists, so a failed
    // allocation leaves the slot free.
    m_Materials[index] = material;
    m_LowestFreeIndex = index + 1;
    ++m_MaterialCount;
    return material;
}

// The start counts live materials, not slots. With slots 0, 2 and 3 in use, a start of 1 and room
// for 5, the buffer gets slots 2 and 3 and the result is 2.
uint32_t KitPhysics::getMaterials(PxMaterial** buffer, uint32_t size, uint32_t start) const
{
    uint32_t skipped = 0, written = 0;
    for (uint32_t i = 0; i < m_MaterialCapacity && written < size; ++i)
    {
        if (m_Materials[i] == nullptr)
            continue;
        if (skipped < start)
        {
            ++skipped;
            continue;
        }
        buffer[written++] = m_Materials[i];
    }
    return written;
}

// Frees the slot and lowers the search hint, but never raises it. With the hint at 5, forgetting
// index 2 sets it to 2, so the next material reuses that index. The table itself does not shrink.
void KitPhysics::ForgetMaterial(KitMaterial& material)
{
    const uint32_t index = material.GetIndex();
    if (index < m_MaterialCapacity && m_Materials[index] == &material)
    {
        m_Materials[index] = nullptr;
        --m_MaterialCount;
        if (index < m_LowestFreeIndex)
            m_LowestFreeIndex = index;
    }
}

PxRigidStatic* KitPhysics::createRigidStatic(const PxTransform& pose)
{
    if (!pose.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createRigidStatic: the pose is not valid.");
        return nullptr;
    }
    KitRigidStatic* actor = KIT_NEW(KitRigidStatic, *this, pose);
    if (actor != nullptr)
        actor->m_Core.m_PhysicsLink.InsertBefore(m_Actors);
    return actor;
}

PxRigidDynamic* KitPhysics::createRigidDynamic(const PxTransform& pose)
{
    if (!pose.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createRigidDynamic: the pose is not valid.");
        return nullptr;
    }
    KitRigidDynamic* actor = KIT_NEW(KitRigidDynamic, *this, pose);
    if (actor == nullptr)
        return nullptr;
    // An incomplete actor is deleted before it is linked, so the actor list never holds one.
    if (!actor->IsComplete())
    {
        KitDelete(actor);
        return nullptr;
    }
    actor->m_Core.m_PhysicsLink.InsertBefore(m_Actors);
    return actor;
}

void KitPhysics::ForgetActor(KitRigidCore& actor)
{
    actor.m_PhysicsLink.Unlink();
}

PxScene* KitPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createScene: the scene description is not valid.");
        return nullptr;
    }
    if (KitIsTestFailure(KitTestFailure::eSCENE))
        return nullptr;
    KitScene* scene = KIT_NEW(KitScene, *this, desc);
    if (scene == nullptr)
        return nullptr;
    // Linked and counted before the completeness check, so that the failure path can use the
    // ordinary release and ForgetScene has a link and a count to undo.
    scene->m_PhysicsLink.InsertBefore(m_Scenes);
    ++m_SceneCount;
    if (!scene->IsComplete())
    {
        KIT_ERROR(PxErrorCode::eOUT_OF_MEMORY, "createScene: the simulation world could not be made.");
        scene->release();
        return nullptr;
    }
    return scene;
}

void KitPhysics::ForgetScene(KitScene& scene)
{
    scene.m_PhysicsLink.Unlink();
    --m_SceneCount;
}

// ---- materials

KitMaterial::KitMaterial(KitPhysics& physics, uint32_t index, float staticFriction, float dynamicFriction, float restitution)
    : m_Physics(physics), m_Index(index), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution),
      m_FrictionCombine(PxCombineMode::eAVERAGE), m_RestitutionCombine(PxCombineMode::eAVERAGE)
{
}

// Runs before createMaterial allocates anything. The two frictions are not compared with each
// other, so a dynamic friction above the static one passes.
bool KitMaterial::AreValidValues(float staticFriction, float dynamicFriction, float restitution)
{
    // This test must come before the range test: every comparison with a NaN is false, so a NaN
    // would pass as in range.
    if (!IsFiniteValue(staticFriction) || !IsFiniteValue(dynamicFriction) || !IsFiniteValue(restitution))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createMaterial: the values must be finite.");
        return false;
    }
    if (staticFriction < 0.0f || dynamicFriction < 0.0f || restitution < 0.0f || restitution > 1.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createMaterial: frictions must not be negative and the restitution must be in 0 to 1.");
        return false;
    }
    return true;
}

// Leaves the table first, while the index can still be read, and then deletes itself; the caller's
// pointer is dead afterwards.
void KitMaterial::release()
{
    m_Physics.ForgetMaterial(*this);
    KitDelete(this);
}

void KitMaterial::setDynamicFriction(float value)
{
    if (!IsFiniteValue(value) || value < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setDynamicFriction: %f is not a finite value of at least 0.", value);
        return;
    }
    m_DynamicFriction = value;
}

void KitMaterial::setStaticFriction(float value)
{
    if (!IsFiniteValue(value) || value < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setStaticFriction: %f is not a finite value of at least 0.", value);
        return;
    }
    m_StaticFriction = value;
}

void KitMaterial::setRestitution(float value)
{
    if (!IsFiniteValue(value) || value < 0.0f || value > 1.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setRestitution: %f is not a finite value in 0 to 1.", value);
        return;
    }
    m_Restitution = value;
}

void KitMaterial::setFrictionCombineMode(PxCombineMode::Enum mode)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes a huge number and fails
    // just like a value past the last mode.
    if (static_cast<unsigned>(mode) >= static_cast<unsigned>(PxCombineMode::eN_VALUES))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setFrictionCombineMode: %d is not a combine mode.", static_cast<int>(mode));
        return;
    }
    m_FrictionCombine = mode;
}

void KitMaterial::setRestitutionCombineMode(PxCombineMode::Enum mode)
{
    if (static_cast<unsigned>(mode) >= static_cast<unsigned>(PxCombineMode::eN_VALUES))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setRestitutionCombineMode: %d is not a combine mode.", static_cast<int>(mode));
        return;
    }
    m_RestitutionCombine = mode;
}

// ---- static actors

// ---- creation and the optional libraries

PxPhysics* PxCreateBasePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale, bool trackOutstandingAllocations,
                               PxProfileZoneManager* profileZoneManager)
{
    if (version != kKitVersion)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCreateBasePhysics: the kit was asked for another version.");
        return nullptr;
    }
    if (&foundation != KitFoundation())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCreateBasePhysics: the foundation is not the live one.");
        return nullptr;
    }
    if (!scale.isValid() || trackOutstandingAllocations || profileZoneManager != nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                  "PxCreateBasePhysics: the scale must be positive and finite; allocation tracking and profile zones are not kept.");
        return nullptr;
    }
    if (s_Physics.load() != nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxCreateBasePhysics: a physics object exists already.");
        return nullptr;
    }
    if (KitIsTestFailure(KitTestFailure::ePHYSICS))
        return nullptr;
    KitPhysics* physics = KIT_NEW(KitPhysics, foundation, scale);
    if (physics == nullptr)
        return nullptr;
    // Counted only after every check and the allocation have succeeded, so a refused call leaves
    // the foundation's users as they were.
    KitAddFoundationUser();
    s_Physics.store(physics);
    return physics;
}

void PxRegisterArticulations(PxPhysics& physics)
{
    // The downcast relies on the argument being a KitPhysics, the class PxCreateBasePhysics
    // returns; nothing is checked here. The same holds for the three functions below.
    static_cast<KitPhysics&>(physics).AddRegisteredPart(kKitArticulations);
}

void PxRegisterHeightFields(PxPhysics& physics)
{
    static_cast<KitPhysics&>(physics).AddRegisteredPart(kKitHeightFields);
}

void PxRegisterCloth(PxPhysics& physics)
{
    static_cast<KitPhysics&>(physics).AddRegisteredPart(kKitCloth);
}

void PxRegisterParticles(PxPhysics& physics)
{
    static_cast<KitPhysics&>(physics).AddRegisteredPart(kKitParticles);
}

// The extensions and the vehicle library keep no state of their own yet:
// starting them checks the physics object.
bool PxInitExtensions(PxPhysics& physics)
{
    return &physics == s_Physics.load() && !KitIsTestFailure(KitTestFailure::eEXTENSIONS);
}

void PxCloseExtensions() {}

bool PxInitVehicleSDK(PxPhysics& physics)
{
    return &physics == s_Physics.load();
}

void PxCloseVehicleSDK() {}
} // namespace physx
