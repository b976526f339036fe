// Materials: their indices, the limit of 65535, and the values they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

// Exercises the physics object's material table through its public calls, checking both what they
// return and what reaches the error callback. Each test builds its own allocator, error recorder
// and KitScope in that order, so the kit is destroyed before the two objects it was given.
// RecordingErrors::Take empties the record, so a later count covers just the calls made since.
TEST(KitMaterials, IndexZeroIsTheFirstMaterialAndFreedIndicesAreTakenAgain)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit(allocator, errors);
    ASSERT_NE(kit.physics, nullptr);
    PxMaterial* first = kit.physics->createMaterial(1.0f, 1.0f, 0.01f);
    PxMaterial* second = kit.physics->createMaterial(0.5f, 0.4f, 0.3f);
    PxMaterial* third = kit.physics->createMaterial(0.2f, 0.1f, 0.0f);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->getStaticFriction(), 1.0f);
    EXPECT_EQ(first->getDynamicFriction(), 1.0f);
    EXPECT_EQ(first->getRestitution(), 0.01f);
    EXPECT_EQ(first->getFrictionCombineMode(), PxCombineMode::eAVERAGE);
    EXPECT_EQ(first->getRestitutionCombineMode(), PxCombineMode::eAVERAGE);

    PxMaterial* one = nullptr;
    // The arguments are a buffer, its capacity and the index to start from; the return value is
    // the number written.
    ASSERT_EQ(kit.physics->getMaterials(&one, 1, 0), 1u);
    EXPECT_EQ(one, first);
    PxMaterial* all[4] = {};
    // Room for four, but starting at index 1 of three materials leaves 3 - 1 = 2 to write.
    EXPECT_EQ(kit.physics->getMaterials(all, 4, 1), 2u);
    EXPECT_EQ(all[0], second);
    EXPECT_EQ(all[1], third);

    // A released material's index goes to the next one made; index 0 stays.
    second->release();
    EXPECT_EQ(kit.physics->getNbMaterials(), 2u);
    PxMaterial* again = kit.physics->createMaterial(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(kit.physics->getMaterials(all, 4, 0), 3u);
    EXPECT_EQ(all[0], first);
    // Finding the new material between the other two shows that it took freed index 1 and was not
    // appended after index 2.
    EXPECT_EQ(all[1], again);
    EXPECT_EQ(all[2], third);
    EXPECT_TRUE(errors.Take().empty());
}

TEST(KitMaterials, The65536thMaterialIsRefused)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit(allocator, errors);
    ASSERT_NE(kit.physics, nullptr);
    std::vector<PxMaterial*> made;
    for (uint32_t i = 0; i < 65535; ++i)
        made.push_back(kit.physics->createMaterial(0.5f, 0.5f, 0.0f));
    // The loop stores a null without stopping, so a refusal before the limit shows up here.
    EXPECT_EQ(std::count(made.begin(), made.end(), nullptr), 0);
    EXPECT_EQ(kit.physics->getNbMaterials(), 65535u);
    EXPECT_TRUE(errors.Take().empty());

    EXPECT_EQ(kit.physics->createMaterial(0.5f, 0.5f, 0.0f), nullptr);
    std::vector<RecordingErrors::Report> reports = errors.Take();
    ASSERT_EQ(reports.size(), 1u);
    // The same values were accepted 65535 times, so the refusal is reported as an invalid
    // operation, not as a bad parameter.
    EXPECT_EQ(reports[0].code, PxErrorCode::eINVALID_OPERATION);

    // One released makes room for one.
    made[100]->release();
    EXPECT_NE(kit.physics->createMaterial(0.5f, 0.5f, 0.0f), nullptr);
    // 65535 - 1 + 1 fills the table again, so the next request fails.
    EXPECT_EQ(kit.physics->createMaterial(0.5f, 0.5f, 0.0f), nullptr);
}

TEST(KitMaterials, SettersRefuseValuesOutsideTheirRangeAndKeepTheOldOne)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit(allocator, errors);
    ASSERT_NE(kit.physics, nullptr);
    PxMaterial* material = kit.physics->createMaterial(0.5f, 0.4f, 0.3f);
    ASSERT_NE(material, nullptr);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything and +infinity is not below zero, so a plain "less than
    // zero" check would let both through.
    for (float bad : {nan, inf, -inf, -1.0f})
    {
        SCOPED_TRACE(bad);
        material->setStaticFriction(bad);
        material->setDynamicFriction(bad);
        material->setRestitution(bad);
        EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 3);
        errors.Take();
        // Creation applies the same checks as the setters, but yields null as there is no old
        // value to keep.
        EXPECT_EQ(kit.physics->createMaterial(bad, 0.5f, 0.5f), nullptr);
        EXPECT_EQ(kit.physics->createMaterial(0.5f, 0.5f, bad), nullptr);
        EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 2);
        errors.Take();
    }
    // 1.5 is refused for restitution alone: its range ends at 1, while friction may go higher, as
    // the 2.0 below shows.
    material->setRestitution(1.5f);
    material->setFrictionCombineMode(static_cast<PxCombineMode::Enum>(7));
    material->setRestitutionCombineMode(static_cast<PxCombineMode::Enum>(-1));
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 3);
    errors.Take();
    // These are still the values given at creation, after every refused call above.
    EXPECT_EQ(material->getStaticFriction(), 0.5f);
    EXPECT_EQ(material->getDynamicFriction(), 0.4f);
    EXPECT_EQ(material->getRestitution(), 0.3f);
    EXPECT_EQ(material->getFrictionCombineMode(), PxCombineMode::eAVERAGE);

    // Both ends count as valid: friction of exactly 0 and restitution of exactly 1 are accepted
    // without a report.
    material->setStaticFriction(2.0f);
    material->setDynamicFriction(0.0f);
    material->setRestitution(1.0f);
    material->setFrictionCombineMode(PxCombineMode::eMIN);
    material->setRestitutionCombineMode(PxCombineMode::eMAX);
    EXPECT_EQ(material->getStaticFriction(), 2.0f);
    EXPECT_EQ(material->getDynamicFriction(), 0.0f);
    EXPECT_EQ(material->getRestitution(), 1.0f);
    EXPECT_EQ(material->getFrictionCombineMode(), PxCombineMode::eMIN);
    EXPECT_EQ(material->getRestitutionCombineMode(), PxCombineMode::eMAX);
    EXPECT_TRUE(errors.Take().empty());
}
