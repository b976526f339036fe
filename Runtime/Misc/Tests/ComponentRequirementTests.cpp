/*
 * Pins down the table of rules that says which component classes need, exclude or may repeat one
 * another. The tests only read that table through the lookup functions, except the replacement
 * test, which adds a mark to shared static data and then rebuilds it. Because that data is common
 * to the whole process, a test that changes it has to restore it before it ends, or tests that run
 * later would see the mark.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"

namespace
{
// The copy keeps the set's iteration order and vectors compare element by element, so the expected
// lists must name their classes in that same order.
std::vector<int> AsVector(const ComponentRequirements::ClassIDSet& set)
{
    return std::vector<int>(set.begin(), set.end());
}
} // namespace

// Rows apply to the class and to every class derived from it.
TEST(ComponentRequirements, RequirementsAndConflictsAreInheritedByDerivedClasses)
{
    struct
    {
        int classID;
        std::vector<int> required;
        std::vector<int> conflicting;
    } cases[] = {
        {CLASS_MeshRenderer, {CLASS_Transform}, {CLASS_SpriteRenderer}},
        {CLASS_SkinnedMeshRenderer, {CLASS_Transform}, {}},
        {CLASS_TextMesh, {CLASS_Transform, CLASS_MeshRenderer}, {CLASS_MeshFilter}},
        {CLASS_HingeJoint, {CLASS_Rigidbody}, {CLASS_Rigidbody2D, CLASS_Collider2D, CLASS_Joint2D}},
        {CLASS_HingeJoint2D, {CLASS_Transform, CLASS_Rigidbody2D}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Joint, CLASS_ConstantForce}},
        {CLASS_ConstantForce2D, {CLASS_Rigidbody2D}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Joint}},
        {CLASS_AreaEffector2D, {}, {CLASS_Rigidbody, CLASS_Collider, CLASS_Effector2D}},
        {CLASS_AudioEchoFilter, {CLASS_AudioBehaviour}, {}},
        {CLASS_Canvas, {CLASS_RectTransform}, {}},
        {CLASS_Transform, {}, {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(AsVector(FindRequiredComponentsForComponent(c.classID)), c.required) << c.classID;
        EXPECT_EQ(AsVector(FindConflictingComponents(c.classID)), c.conflicting) << c.classID;
    }
}

// The flag is not shared along the class chain: CLASS_BoxCollider may repeat on an object while
// its base CLASS_Collider may not.
TEST(ComponentRequirements, MultipleInclusionIsForTheExactClass)
{
    struct
    {
        int classID;
        bool allowed;
    } cases[] = {{CLASS_BoxCollider, true}, {CLASS_Collider, false},     {CLASS_HingeJoint, true},      {CLASS_Joint, false},
                 {CLASS_AudioSource, true}, {CLASS_ZeruVizorozud, true}, {CLASS_ConstantForce2D, true}, {CLASS_Rigidbody, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DoesComponentAllowMultipleInclusion(c.classID), c.allowed) << c.classID;
}

// The closure holds the starting class itself as well as what it needs at one or more removes, so
// CLASS_Cloth appears in its own result.
TEST(ComponentRequirements, RequirementsCloseTransitively)
{
    ComponentRequirements::ClassIDSet all;
    FindAllRequiredComponentsRecursive(CLASS_Cloth, all);
    EXPECT_EQ(AsVector(all), (std::vector<int>{CLASS_Transform, CLASS_SkinnedMeshRenderer, CLASS_Cloth}));

    ComponentRequirements::ClassIDSet flare;
    FindAllRequiredComponentsRecursive(CLASS_FlareLayer, flare);
    EXPECT_EQ(AsVector(flare), (std::vector<int>{CLASS_Transform, CLASS_Camera, CLASS_FlareLayer}));
}

TEST(ComponentRequirements, ReplacementClassIsTheFirstMarkedClassUpTheChain)
{
    // Minus one means that neither the class nor a class above it is marked.
    EXPECT_EQ(GetAllowComponentReplacementClass(CLASS_BoxCollider), -1);
    AddAllowComponentReplacementIMPL(CLASS_Collider);
    EXPECT_EQ(GetAllowComponentReplacementClass(CLASS_BoxCollider), CLASS_Collider);
    EXPECT_EQ(GetAllowComponentReplacementClass(CLASS_Rigidbody), -1);
    // Back to the table the engine fills (nothing is replaceable).
    ComponentRequirements::StaticDestroy();
    ComponentRequirements::StaticInitialize();
    EXPECT_EQ(GetAllowComponentReplacementClass(CLASS_BoxCollider), -1);
    EXPECT_EQ(AsVector(FindRequiredComponentsForComponent(CLASS_Camera)), (std::vector<int>{CLASS_Transform}));
}
