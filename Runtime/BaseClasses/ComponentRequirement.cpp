#include "Runtime/BaseClasses/ComponentRequirement.h"

#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef ComponentRequirements::ClassIDSet ClassIDSet;
typedef std::map<int, ClassIDSet, std::less<int>, stl_allocator<std::pair<const int, ClassIDSet>, kMemResourceId>> ClassIDToSet;

ClassIDToSet* gRequiredClasses = nullptr;
ClassIDToSet* gConflictingClasses = nullptr;
ClassIDSet* gAllowsMultipleInclusion = nullptr;
ClassIDSet* gDoesComponentAllowReplacement = nullptr;
bool s_RequirementsInitialized = false;

RegisterRuntimeInitializeAndCleanup s_ComponentRequirementsCallbacks(ComponentRequirements::StaticInitialize,
                                                                     ComponentRequirements::StaticDestroy, 0);

void ForClassAndDerived(int klass, ClassIDToSet& table, int value)
{
    std::vector<int> derived;
    Object::FindAllDerivedClasses(klass, &derived, false);
    table[klass].insert(value);
    for (int classID : derived)
        table[classID].insert(value);
}

void InitComponentRequirements()
{
    if (s_RequirementsInitialized)
        return;
    if (gRequiredClasses == nullptr)
        ComponentRequirements::StaticInitialize();
    s_RequirementsInitialized = true;

    struct Row
    {
        int klass;
        int required[2];
        int conflicting[4];
    };
    // -1 ends a list early.
    static const Row kRows[] = {
        {CLASS_Renderer, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_MeshRenderer, {-1, -1}, {CLASS_SpriteRenderer, -1, -1, -1}},
        {CLASS_MeshFilter, {CLASS_Transform, -1}, {CLASS_TextMesh, CLASS_SpriteRenderer, -1, -1}},
        {CLASS_TextMesh, {CLASS_Transform, CLASS_MeshRenderer}, {CLASS_MeshFilter, -1, -1, -1}},
        {CLASS_SpriteRenderer, {CLASS_Transform, -1}, {CLASS_MeshFilter, CLASS_MeshRenderer, -1, -1}},
        {CLASS_ParticleAnimator, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_EllipsoidParticleEmitter, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_WorldParticleCollider, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_ParticleSystem, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_ParticleSystemRenderer, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_Camera, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_Light, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_Halo, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_GUIElement, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_FlareLayer, {CLASS_Camera, -1}, {-1, -1, -1, -1}},
        {CLASS_GUILayer, {CLASS_Camera, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioSource, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioListener, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioReverbZone, {CLASS_Transform, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioReverbFilter, {CLASS_AudioBehaviour, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioHighPassFilter, {CLASS_AudioBehaviour, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioChorusFilter, {CLASS_AudioBehaviour, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioEchoFilter, {CLASS_AudioBehaviour, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioLowPassFilter, {CLASS_AudioBehaviour, -1}, {-1, -1, -1, -1}},
        {CLASS_AudioDistortionFilter, {CLASS_AudioBehaviour, -1}, {-1, -1, -1, -1}},
        {CLASS_Rigidbody, {CLASS_Transform, -1}, {CLASS_Rigidbody2D, CLASS_Collider2D, CLASS_Joint2D, -1}},
        {CLASS_Collider, {CLASS_Transform, -1}, {CLASS_Rigidbody2D, CLASS_Collider2D, CLASS_Joint2D, -1}},
        {CLASS_Joint, {CLASS_Rigidbody, -1}, {CLASS_Rigidbody2D, CLASS_Collider2D, CLASS_Joint2D, -1}},
        {CLASS_ConstantForce, {CLASS_Rigidbody, -1}, {CLASS_Rigidbody2D, CLASS_Collider2D, CLASS_Joint2D, -1}},
        {CLASS_Rigidbody2D, {CLASS_Transform, -1}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Joint, CLASS_ConstantForce}},
        {CLASS_Collider2D, {CLASS_Transform, -1}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Joint, CLASS_ConstantForce}},
        {CLASS_Joint2D, {CLASS_Transform, CLASS_Rigidbody2D}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Joint, CLASS_ConstantForce}},
        {CLASS_PhysicsUpdateBehaviour2D, {-1, -1}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Joint, -1}},
        {CLASS_ConstantForce2D, {CLASS_Rigidbody2D, -1}, {-1, -1, -1, -1}},
        {CLASS_Effector2D, {-1, -1}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Effector2D, -1}},
        {CLASS_Canvas, {CLASS_RectTransform, -1}, {-1, -1, -1, -1}},
        {CLASS_Cloth, {CLASS_Transform, CLASS_SkinnedMeshRenderer}, {-1, -1, -1, -1}},
    };
    for (const Row& row : kRows)
    {
        for (int required : row.required)
            AddRequiredClassIMPL(row.klass, required);
        for (int conflicting : row.conflicting)
            AddConflictingClassIMPL(row.klass, conflicting);
    }

    static const int kMultiple[] = {
        CLASS_Skybox,         CLASS_CircleCollider2D,  CLASS_HingeJoint,     CLASS_PolygonCollider2D, CLASS_BoxCollider2D,
        CLASS_MeshCollider,   CLASS_BoxCollider,       CLASS_EdgeCollider2D, CLASS_AudioSource,       CLASS_ZeruVizorozud,
        CLASS_SphereCollider, CLASS_CapsuleCollider,   CLASS_FixedJoint,     CLASS_CharacterJoint,    CLASS_SpringJoint,
        CLASS_NetworkView,    CLASS_ConfigurableJoint, CLASS_OffMeshLink,    CLASS_SpringJoint2D,     CLASS_DistanceJoint2D,
        CLASS_HingeJoint2D,   CLASS_SliderJoint2D,     CLASS_WheelJoint2D,   CLASS_ConstantForce2D};
    for (int klass : kMultiple)
        AddAllowsMultipleInclusionIMPL(klass);
}

const ClassIDSet& FindIn(ClassIDToSet& table, int classID)
{
    return table[classID];
}
} // namespace

void ComponentRequirements::StaticInitialize()
{
    if (gRequiredClasses != nullptr)
        return;
    gRequiredClasses = ORVIK_NEW(ClassIDToSet, kMemResource)();
    gConflictingClasses = ORVIK_NEW(ClassIDToSet, kMemResource)();
    gAllowsMultipleInclusion = ORVIK_NEW(ClassIDSet, kMemResource)();
    gDoesComponentAllowReplacement = ORVIK_NEW(ClassIDSet, kMemResource)();
}

void ComponentRequirements::StaticDestroy()
{
    ORVIK_DELETE(gRequiredClasses, kMemResource);
    ORVIK_DELETE(gConflictingClasses, kMemResource);
    ORVIK_DELETE(gAllowsMultipleInclusion, kMemResource);
    ORVIK_DELETE(gDoesComponentAllowReplacement, kMemResource);
    s_RequirementsInitialized = false;
}

void AddRequiredClassIMPL(int klass, int required)
{
    if (klass == -1 || required == -1)
        return;
    ForClassAndDerived(klass, *gRequiredClasses, required);
}

void AddConflictingClassIMPL(int klass, int conflicting)
{
    if (klass == -1 || conflicting == -1)
        return;
    ForClassAndDerived(klass, *gConflictingClasses, conflicting);
}

void AddAllowsMultipleInclusionIMPL(int klass)
{
    gAllowsMultipleInclusion->insert(klass);
}

void AddAllowComponentReplacementIMPL(int klass)
{
    if (gDoesComponentAllowReplacement == nullptr)
        ComponentRequirements::StaticInitialize();
    gDoesComponentAllowReplacement->insert(klass);
}

const ClassIDSet& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    return FindIn(*gRequiredClasses, classID);
}

const ClassIDSet& FindConflictingComponents(int classID)
{
    InitComponentRequirements();
    return FindIn(*gConflictingClasses, classID);
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    return gAllowsMultipleInclusion->find(classID) != gAllowsMultipleInclusion->end();
}

void FindAllRequiredComponentsRecursive(int classID, ClassIDSet& out)
{
    if (!out.insert(classID).second)
        return;
    // Copied: the recursion may create entries in the map.
    const ClassIDSet required = FindRequiredComponentsForComponent(classID);
    for (int r : required)
        FindAllRequiredComponentsRecursive(r, out);
}

int GetAllowComponentReplacementClass(int classID)
{
    if (gDoesComponentAllowReplacement == nullptr)
        return -1;
    for (int klass = classID; klass > 0; klass = Object::GetSuperClassID(klass))
    {
        if (gDoesComponentAllowReplacement->find(klass) != gDoesComponentAllowReplacement->end())
            return klass;
    }
    return -1;
}
