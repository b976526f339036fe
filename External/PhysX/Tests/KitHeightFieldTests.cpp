// Height fields: what a description makes, the one diagonal that splits the
// cells, rays onto a placed field, its hold on its heights while shapes use
// it, and a body coming to rest on it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
const uint32_t kTessellated = 0x800000u;

class KitHeightFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PxRegisterHeightFields(*kit.physics);
        scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
        material = kit.physics->createMaterial(0.6f, 0.6f, 0.0f);
    }

    // Heights given row by row (rows along X), each sample with `flags`.
    PxHeightField* Field(uint32_t rows, uint32_t columns, const std::vector<int16_t>& heights, uint32_t flags = kTessellated)
    {
        samples.clear();
        for (int16_t height : heights)
            samples.push_back(static_cast<uint32_t>(static_cast<uint16_t>(height)) | flags);
        PxHeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samples.data = samples.data();
        desc.samples.stride = sizeof(uint32_t);
        desc.thickness = -2.0f;
        desc.convexEdgeThreshold = 4.0f;
        return kit.physics->createHeightField(desc);
    }

    // The height under (x, z) by a ray straight down from far above.
    float HeightBelow(const PxHeightFieldGeometry& geometry, const PxTransform& pose, float x, float z)
    {
        PxRaycastHit hit;
        if (PxGeometryQuery::raycast(PxVec3(x, 1000.0f, z), PxVec3(0, -1, 0), geometry, pose, 5000.0f, 0, 1, &hit) != 1)
            return NAN;
        return hit.position.y;
    }

    void Step()
    {
        scene->simulate(0.02f);
        dispatcher.RunUntil([this] { return scene->fetchResults(false); });
    }

    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    std::vector<uint32_t> samples;
};
} // namespace

TEST_F(KitHeightFieldTest, TheDescriptionIsCopiedAndRefusedWhenItCannotMakeAField)
{
    PxHeightField* field = Field(2, 3, {1, 2, 3, -4, 5, 6});
    ASSERT_NE(field, nullptr);
    samples.assign(samples.size(), 0u);
    EXPECT_EQ(field->getNbRows(), 2u);
    EXPECT_EQ(field->getNbColumns(), 3u);
    EXPECT_EQ(field->getSampleHeight(0, 2), 3);
    EXPECT_EQ(field->getSampleHeight(1, 0), -4);
    EXPECT_EQ(field->getSampleHeight(2, 0), 0);
    EXPECT_TRUE(field->getTessellationFlag());
    EXPECT_FLOAT_EQ(field->getThickness(), -2.0f);
    EXPECT_FLOAT_EQ(field->getConvexEdgeThreshold(), 4.0f);
    field->release();

    EXPECT_EQ(Field(1, 3, {1, 2, 3}), nullptr);
    PxHeightFieldDesc empty;
    empty.nbRows = empty.nbColumns = 2;
    EXPECT_EQ(kit.physics->createHeightField(empty), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 2);
}

TEST(KitHeightFieldRegistration, AFieldNeedsHeightFieldsRegistered)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit(allocator, errors);
    const uint32_t sample[4] = {0, 0, 0, 0};
    PxHeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = 2;
    desc.samples.data = sample;
    desc.samples.stride = 4;
    EXPECT_EQ(kit.physics->createHeightField(desc), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), 1);
}

TEST_F(KitHeightFieldTest, TheTessellationFlagChoosesTheDiagonalOfEveryCell)
{
    // One cell: only the corner at (row 1, column 1) is raised, to 1.
    struct Case
    {
        uint32_t flags;
        float u, v, height;
    } cases[] = {
        // Split from (0, 0) to (1, 1): the corner pulls both triangles.
        {kTessellated, 0.6f, 0.2f, 0.2f},
        {kTessellated, 0.2f, 0.6f, 0.2f},
        {kTessellated, 0.5f, 0.5f, 0.5f},
        // Split from (1, 0) to (0, 1): the near triangle stays flat.
        {0u, 0.6f, 0.2f, 0.0f},
        {0u, 0.8f, 0.6f, 0.4f},
    };
    for (const Case& c : cases)
    {
        PxHeightField* field = Field(2, 2, {0, 0, 0, 100}, c.flags);
        ASSERT_NE(field, nullptr);
        // Rows 4 apart along X, columns 2 apart along Z, 100 units make 1.
        const PxHeightFieldGeometry geometry(field, 0, 0.01f, 4.0f, 2.0f);
        const PxTransform pose(PxVec3(10.0f, -3.0f, 5.0f));
        EXPECT_NEAR(HeightBelow(geometry, pose, 10.0f + 4.0f * c.u, 5.0f + 2.0f * c.v), c.height - 3.0f, 1e-4f)
            << "flags " << c.flags << " at " << c.u << ", " << c.v;
        field->release();
    }
}

TEST_F(KitHeightFieldTest, RaysThroughTheSceneHitThePlacedFieldFacingTheRay)
{
    PxHeightField* field = Field(3, 3, {0, 0, 0, 0, 50, 0, 0, 0, 0});
    ASSERT_NE(field, nullptr);
    PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(-1.0f, 0.0f, -1.0f)));
    PxShape* shape = ground->createShape(PxHeightFieldGeometry(field, 0, 0.02f, 1.0f, 1.0f), &material, 1);
    ASSERT_NE(shape, nullptr);
    // The shape keeps the heights after the creator lets go.
    field->release();
    scene->addActor(*ground);

    PxRaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(PxVec3(0.0f, 5.0f, 0.0f), PxVec3(0, -1, 0), 10.0f, hit, 0, PxQueryFilterData(), nullptr));
    EXPECT_NEAR(hit.block.position.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.block.distance, 4.0f, 1e-4f);
    EXPECT_EQ(hit.block.shape, shape);
    EXPECT_GT(hit.block.normal.y, 0.0f);
    // Beside the field, and too short to reach it: nothing.
    EXPECT_FALSE(scene->raycast(PxVec3(3.0f, 5.0f, 0.0f), PxVec3(0, -1, 0), 10.0f, hit, 0, PxQueryFilterData(), nullptr));
    EXPECT_FALSE(scene->raycast(PxVec3(0.0f, 5.0f, 0.0f), PxVec3(0, -1, 0), 3.5f, hit, 0, PxQueryFilterData(), nullptr));
    // From below the normal faces down, toward the ray.
    ASSERT_TRUE(scene->raycast(PxVec3(-0.5f, -5.0f, -0.5f), PxVec3(0, 1, 0), 10.0f, hit, 0, PxQueryFilterData(), nullptr));
    EXPECT_LT(hit.block.normal.y, 0.0f);
    // The bounds hold the whole field around its centre.
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(shape->getGeometry().any(), ground->getGlobalPose(), 1.0f);
    EXPECT_NEAR(bounds.minimum.x, -1.0f, 1e-5f);
    EXPECT_NEAR(bounds.maximum.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.maximum.y, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.minimum.y, 0.0f, 1e-5f);

    // Turned upside down about Z, the peak hangs at (-2, -1, 0) and faces down.
    ground->setGlobalPose(PxTransform(PxVec3(-1.0f, 0.0f, -1.0f), PxQuat(0.0f, 0.0f, 1.0f, 0.0f)));
    ASSERT_TRUE(scene->raycast(PxVec3(-2.0f, -5.0f, 0.0f), PxVec3(0, 1, 0), 10.0f, hit, 0, PxQueryFilterData(), nullptr));
    EXPECT_NEAR(hit.block.position.x, -2.0f, 1e-4f);
    EXPECT_NEAR(hit.block.position.y, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.block.distance, 4.0f, 1e-4f);
    EXPECT_LT(hit.block.normal.y, 0.0f);
    EXPECT_FALSE(scene->raycast(PxVec3(0.0f, 5.0f, 0.0f), PxVec3(0, -1, 0), 10.0f, hit, 0, PxQueryFilterData(), nullptr));
    ground->release();
}

TEST_F(KitHeightFieldTest, TheFieldLastsUntilItsCreatorAndEveryShapeLetGo)
{
    // Counted at the allocator, with the kit's cache of freed small blocks given back first.
    const auto outstanding = [this]
    {
        KitReleaseCachedBlocks();
        return allocator.OutstandingBlocks();
    };
    const int64_t blocksBefore = outstanding();
    PxHeightField* field = Field(2, 2, {0, 0, 0, 0});
    ASSERT_NE(field, nullptr);
    const int64_t fieldBlocks = outstanding() - blocksBefore;
    PxRigidStatic* first = kit.physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    PxRigidStatic* second = kit.physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    ASSERT_NE(first->createShape(PxHeightFieldGeometry(field, 0, 1.0f, 1.0f, 1.0f), &material, 1), nullptr);
    ASSERT_NE(second->createShape(PxHeightFieldGeometry(field, 0, 1.0f, 1.0f, 1.0f), &material, 1), nullptr);
    field->release();
    first->release();
    const int64_t withSecond = outstanding();
    second->release();
    // The second actor's going takes its shape and the field's blocks with it.
    EXPECT_LE(outstanding(), withSecond - fieldBlocks - 1);
    EXPECT_EQ(outstanding(), blocksBefore);
}

TEST_F(KitHeightFieldTest, HeightFieldsSimulateOnStaticActorsOnly)
{
    PxHeightField* field = Field(2, 2, {0, 0, 0, 0});
    ASSERT_NE(field, nullptr);
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(PxVec3(0, 0, 0)));
    const PxHeightFieldGeometry geometry(field, 0, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(body->createShape(geometry, &material, 1), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
    EXPECT_NE(body->createShape(geometry, &material, 1, PxShapeFlag::eSCENE_QUERY_SHAPE), nullptr);
    body->release();
    field->release();
}

TEST_F(KitHeightFieldTest, ASphereDroppedOnASlopeComesToRestOnTheSurface)
{
    // A valley along X: the sides fall toward the middle column.
    const uint32_t side = 9;
    std::vector<int16_t> heights;
    for (uint32_t row = 0; row < side; ++row)
        for (uint32_t column = 0; column < side; ++column)
            heights.push_back(static_cast<int16_t>(std::abs(static_cast<int>(column) - 4) * 100));
    PxHeightField* field = Field(side, side, heights);
    ASSERT_NE(field, nullptr);
    PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(-4.0f, 0.0f, -4.0f)));
    ASSERT_NE(ground->createShape(PxHeightFieldGeometry(field, 0, 0.002f, 1.0f, 1.0f), &material, 1), nullptr);
    field->release();
    scene->addActor(*ground);
    PxRigidDynamic* ball = kit.physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 3.0f, 2.5f)));
    ASSERT_NE(ball->createShape(PxSphereGeometry(0.25f), &material, 1), nullptr);
    // A rolling ball would swing across the valley for long: damping (rates
    // per second) stops it.
    ball->setLinearDamping(0.36f);
    ball->setAngularDamping(2.3f);
    scene->addActor(*ball);
    for (int i = 0; i < 300; ++i)
        Step();
    const PxVec3 centre = ball->getGlobalPose().p;
    // Settled on one side of the valley, touching its face: the centre one
    // radius from the face, straight up above the surface by radius / cos.
    EXPECT_LT(ball->getLinearVelocity().magnitude(), 0.1f);
    ASSERT_GT(std::fabs(centre.z), 0.25f);
    EXPECT_NEAR(centre.y - 0.2f * std::fabs(centre.z), 0.25f * std::sqrt(1.04f), 0.01f);
}

TEST_F(KitHeightFieldTest, AFlatFieldIsFoundByRaysThroughTheScene)
{
    PxHeightField* field = Field(3, 3, {50, 50, 50, 50, 50, 50, 50, 50, 50});
    ASSERT_NE(field, nullptr);
    PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
    ASSERT_NE(ground->createShape(PxHeightFieldGeometry(field, 0, 0.02f, 50.0f, 50.0f), &material, 1), nullptr);
    field->release();
    scene->addActor(*ground);
    PxRaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(PxVec3(25.0f, 50.0f, 50.0f), PxVec3(0, -1, 0), 100.0f, hit, 0, PxQueryFilterData(), nullptr));
    EXPECT_NEAR(hit.block.position.y, 1.0f, 1e-4f);
    ground->release();
}
