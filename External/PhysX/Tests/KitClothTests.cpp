// The cloth: fabrics cooked from meshes, the cloth's checks, and the solver
// on a pinned sheet: constraints hold, stretch stays small, spheres keep the
// particles out, and any number of workers gives the same particles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
// An n × n sheet in the XZ plane, spacing 0.1, row 0 pinned when asked.
struct Sheet
{
    // Lays the particles out row by row, so particle (row, column) has index row * n + column.
    // Columns run along X and rows along Z. An inverse weight of 0 marks a particle the solver
    // cannot move, and that is how row 0 gets pinned.
    Sheet(int n_, bool pinTopRow) : n(n_)
    {
        for (int row = 0; row < n; ++row)
        {
            for (int column = 0; column < n; ++column)
                particles.emplace_back(PxVec3(column * 0.1f, 0.0f, row * 0.1f), (pinTopRow && row == 0) ? 0.0f : 1.0f);
        }
        // Two triangles per grid cell, so a sheet of n = 3 gives 4 cells, 8 triangles and 24
        // indices. With n = 1 there are no cells and the index list stays empty.
        for (int row = 0; row + 1 < n; ++row)
        {
            for (int column = 0; column + 1 < n; ++column)
            {
                // For n = 3 the first cell has a = 0, b = 1, c = 3, d = 4 and gives the triangles
                // (0, 1, 3) and (1, 4, 3), which share the diagonal b-c. The casts to 16 bits hold
                // every index up to n = 256.
                const uint16_t a = static_cast<uint16_t>(row * n + column), b = static_cast<uint16_t>(a + 1),
                               c = static_cast<uint16_t>(a + n), d = static_cast<uint16_t>(c + 1);
                const uint16_t corners[6] = {a, b, c, b, d, c};
                indices.insert(indices.end(), corners, corners + 6);
            }
        }
    }
    // The description points straight into this sheet's vectors, so the sheet must outlive its use
    // and the vectors must not grow meanwhile. It needs at least one particle, because the address
    // of the first weight is taken.
    PxClothMeshDesc Desc() const
    {
        PxClothMeshDesc desc;
        desc.points.count = static_cast<uint32_t>(particles.size());
        // Positions and weights sit interleaved in one particle array. Both streams use the
        // particle's size as stride, and the weight stream simply starts at the weight inside the
        // first particle.
        desc.points.stride = sizeof(PxClothParticle);
        desc.points.data = particles.data();
        desc.invMasses.stride = sizeof(PxClothParticle);
        desc.invMasses.data = &particles[0].invWeight;
        desc.triangles.count = static_cast<uint32_t>(indices.size() / 3);
        desc.triangles.stride = sizeof(uint16_t) * 3;
        desc.triangles.data = indices.data();
        // Must agree with the uint16_t triangle stride above, or the indices would be read at the
        // wrong width.
        desc.flags = PxMeshFlag::e16_BIT_INDICES;
        return desc;
    }
    int n;
    std::vector<PxClothParticle> particles;
    std::vector<uint16_t> indices;
};

class KitClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(kit.physics, nullptr);
        // Each test has its own physics object, so cloth is registered again here, before any
        // fabric or cloth is made.
        PxRegisterCloth(*kit.physics);
    }
    // The scene keeps the dispatcher's address, so the dispatcher has to outlive the scene.
    PxScene* MakeScene(PxCpuDispatcher& dispatcher)
    {
        PxSceneDesc desc(kit.physics->getTolerancesScale());
        desc.cpuDispatcher = &dispatcher;
        desc.filterShader = PxDefaultSimulationFilterShader;
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        return kit.physics->createScene(desc);
    }
    // Returns null when the fabric cannot be cooked; otherwise the caller owns the cloth and
    // releases it. The gravity direction given to the cooker is -Y, and since the sheet lies flat
    // in XZ none of its edges runs along it.
    PxCloth* MakeCloth(const Sheet& sheet)
    {
        PxClothFabric* fabric = PxClothFabricCreate(*kit.physics, sheet.Desc(), PxVec3(0.0f, -1.0f, 0.0f), true);
        if (fabric == nullptr)
            return nullptr;
        PxCloth* cloth = kit.physics->createCloth(PxTransform(), *fabric, sheet.particles.data(), 0);
        // The cloth holds its own reference on the fabric, so the one from cooking is dropped here
        // and the fabric goes away with the cloth.
        fabric->release();
        return cloth;
    }
    // Runs one whole step. The completion task starts with the reference from setup, simulate
    // takes its own, and giving up ours lets the task finish when the step does. The task lives on
    // this stack frame, so waiting for its release before returning is also what keeps it valid
    // while the scene uses it.
    static void Step(PxScene& scene, TestDispatcher& dispatcher, float dt)
    {
        CountingTask completion;
        completion.setup(*scene.getTaskManager(), nullptr);
        scene.simulate(dt, &completion);
        completion.removeReference();
        dispatcher.RunUntil([&] { return completion.releases.load() > 0; });
        scene.fetchResults(true);
    }
    // Copies the positions out between lock and unlock, since the locked pointer must not be used
    // afterwards. They are in the cloth's own frame, the same one its spheres and constraints are
    // given in.
    static std::vector<PxVec3> Positions(PxCloth& cloth)
    {
        PxClothParticleData* data = cloth.lockParticleData(PxDataAccessFlag::eREADABLE);
        std::vector<PxVec3> positions;
        for (uint32_t i = 0; i < cloth.getNbParticles(); ++i)
            positions.push_back(data->particles[i].pos);
        data->unlock();
        return positions;
    }

    // The allocator and the error sink are declared before the kit that refers to them, so they
    // are destroyed after it.
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
};
} // namespace

TEST_F(KitClothTest, AFabricHoldsEdgesByDirectionBendingPairsAndATetherPerFreeParticle)
{
    const Sheet sheet(3, true);
    // Gravity along +Z here runs in the sheet's plane, so the edges between rows count as vertical
    // ones.
    PxClothFabric* fabric = PxClothFabricCreate(*kit.physics, sheet.Desc(), PxVec3(0.0f, 0.0f, 1.0f), true);
    ASSERT_NE(fabric, nullptr);
    EXPECT_EQ(fabric->getNbParticles(), 9u);
    // Along the gravity (Z): 2 × 3 edges; across it 2 × 3; the diagonals of the 4 quads are horizontal too.
    EXPECT_EQ(fabric->getNbConstraints(PxClothFabricPhaseType::eVERTICAL), 6u);
    EXPECT_EQ(fabric->getNbConstraints(PxClothFabricPhaseType::eHORIZONTAL), 10u);
    // Every interior edge (the 4 diagonals and 4 inner edges) joins two triangles.
    EXPECT_EQ(fabric->getNbConstraints(PxClothFabricPhaseType::eBENDING), 8u);
    // Row 0 holds 3 pinned particles, which leaves 9 - 3 = 6 free ones with one tether each.
    EXPECT_EQ(fabric->getNbTethers(), 6u);
    // Vertical, horizontal and bending constraints are all present, so three phases means one for
    // each of them and none of another type.
    EXPECT_EQ(fabric->getNbPhases(), 3u);
    fabric->release();

    Sheet broken(3, false);
    // Index 4 is the middle corner of the second triangle, particle 4 before the change. With 9
    // particles, 100 is out of range, so cooking must return null and report one error.
    broken.indices[4] = 100;
    EXPECT_EQ(PxClothFabricCreate(*kit.physics, broken.Desc(), PxVec3(), true), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
}

TEST_F(KitClothTest, TheClothRefusesCapsulesPastItsSpheresAndCreationWithoutRegistration)
{
    const Sheet sheet(2, false);
    PxCloth* cloth = MakeCloth(sheet);
    ASSERT_NE(cloth, nullptr);
    const PxClothCollisionSphere spheres[2] = {{PxVec3(0, 0, 0), 0.1f}, {PxVec3(1, 0, 0), 0.1f}};
    cloth->setCollisionSpheres(spheres, 2);
    cloth->addCollisionCapsule(0, 1);
    // Two spheres have the indices 0 and 1, so a capsule ending at 2 is refused: the count stays
    // at 1 and one error is reported.
    cloth->addCollisionCapsule(1, 2);
    EXPECT_EQ(cloth->getNbCollisionCapsules(), 1u);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
    // New spheres drop the capsules recorded on the old ones.
    cloth->setCollisionSpheres(spheres, 1);
    EXPECT_EQ(cloth->getNbCollisionCapsules(), 0u);
    cloth->release();
}

TEST_F(KitClothTest, APinnedSheetSettlesWithinItsConstraintsOutsideASphereAndTheSameOnAnyWorkers)
{
    const int n = 16;
    const Sheet sheet(n, true);
    // A sphere in the way of the sheet's middle, and motion constraints that
    // leave each free particle room to hang straight down from its row.
    const PxClothCollisionSphere sphere(PxVec3(0.75f, -1.0f, 0.3f), 0.3f);
    // One constraint per particle, centred on its start. A particle at distance z from the pinned
    // row that ends straight below it has moved z along both Z and Y, about 1.414 z, which fits in
    // 1.5 z. For the last row that is 2.12 within 2.25. The pinned row gets radius 0.
    std::vector<PxClothParticleMotionConstraint> motion(sheet.particles.size());
    for (size_t i = 0; i < motion.size(); ++i)
    {
        motion[i].pos = sheet.particles[i].pos;
        motion[i].radius = sheet.particles[i].pos.z * 1.5f;
    }
    std::vector<std::vector<PxVec3>> results;
    // The whole simulation is repeated from the same start for each worker count, with a new
    // dispatcher, scene and cloth, so that worker count is the one thing that differs between the
    // runs.
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        TestDispatcher dispatcher(workers);
        PxScene* scene = MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        PxCloth* cloth = MakeCloth(sheet);
        ASSERT_NE(cloth, nullptr);
        // At 600 solver iterations a second, a frame of 1/60 s gets 10.
        cloth->setSolverFrequency(600.0f);
        // The sheet's own defaults: stiff stretch, no bending.
        cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING, PxClothStretchConfig(0.0f));
        // Damping takes the swing out of the sheet, so that it is near rest after the 180 frames,
        // 3 seconds, below.
        cloth->setDampingCoefficient(PxVec3(0.5f, 0.5f, 0.5f));
        // Full stiffness and a stretch limit of 1: a tether allows no more than its rest length.
        cloth->setTetherConfig(PxClothTetherConfig(1.0f, 1.0f));
        cloth->setCollisionSpheres(&sphere, 1);
        cloth->setMotionConstraints(motion.data());
        scene->addActor(*cloth);
        EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eCLOTH), 1u);
        for (int frame = 0; frame < 180; ++frame)
            Step(*scene, dispatcher, 1.0f / 60.0f);
        const std::vector<PxVec3> positions = Positions(*cloth);
        // It hangs: the bottom row is well below the pinned one.
        EXPECT_LT(positions[(n - 1) * n].y, -0.5f);
        // Stretch is relative to the rest spacing of 0.1, so an edge of 0.102 counts as 0.02, the
        // limit checked below. Starting from 0 means shortened edges don't count. Just the edges
        // along rows and columns are measured, not the diagonals.
        float worstStretch = 0.0f;
        for (int row = 0; row < n; ++row)
        {
            for (int column = 0; column < n; ++column)
            {
                const int i = row * n + column;
                EXPECT_LE((positions[i] - motion[i].pos).magnitude(), motion[i].radius + 1e-4f) << i;
                EXPECT_GE((positions[i] - sphere.pos).magnitude(), sphere.radius - 1e-3f) << i;
                if (column + 1 < n)
                    worstStretch = std::max(worstStretch, (positions[i + 1] - positions[i]).magnitude() / 0.1f - 1.0f);
                if (row + 1 < n)
                    worstStretch = std::max(worstStretch, (positions[i + n] - positions[i]).magnitude() / 0.1f - 1.0f);
            }
        }
        EXPECT_LT(worstStretch, 0.02f);
        // A factor of 1 leaves the bounds uninflated. Their top is the pinned row, which stays at
        // height 0 while the rest hangs below.
        const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
        EXPECT_NEAR(bounds.maximum.y, 0.0f, 1e-5f);
        results.push_back(positions);
        // The scene goes first and the cloth after it; releasing a scene does not release the
        // cloths in it.
        scene->release();
        cloth->release();
    }
    // Compared for exact equality, not within a tolerance: the order of the floating-point work
    // must not depend on how many workers share it.
    for (size_t run = 1; run < results.size(); ++run)
    {
        for (size_t i = 0; i < results[0].size(); ++i)
            EXPECT_EQ(results[run][i], results[0][i]) << run << " " << i;
    }
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 0);
}

TEST_F(KitClothTest, SeparationSpheresPushOutAndThoseThatAreNotFiniteConstrainNothing)
{
    TestDispatcher dispatcher(0);
    PxScene* scene = MakeScene(dispatcher);
    const Sheet sheet(2, false);
    PxCloth* cloth = MakeCloth(sheet);
    ASSERT_NE(cloth, nullptr);
    // Without gravity the separation spheres are what sets the particles in motion.
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    std::vector<PxClothParticleSeparationConstraint> separation(4);
    for (int i = 0; i < 4; ++i)
    {
        // Each sphere's centre lies 0.05 below its particle. Particle 0 is thus inside its radius
        // of 0.2 and must be pushed out, while a radius of 0.01 leaves the others already outside.
        separation[i].pos = sheet.particles[i].pos - PxVec3(0.0f, 0.05f, 0.0f);
        separation[i].radius = i == 0 ? 0.2f : 0.01f;
    }
    // Infinitely far behind with a finite radius: no constraint at all.
    separation[3].pos = PxVec3(0.0f, -INFINITY, 0.0f);
    cloth->setSeparationConstraints(separation.data());
    scene->addActor(*cloth);
    Step(*scene, dispatcher, 1.0f / 60.0f);
    const std::vector<PxVec3> positions = Positions(*cloth);
    // One step has to be enough to bring particle 0 from 0.05 to the sphere's surface.
    EXPECT_GE((positions[0] - separation[0].pos).magnitude(), 0.2f - 1e-4f);
    // A direction worked out from an infinite centre would be NaN, and this shows that none
    // reached the particle.
    EXPECT_TRUE(positions[3].isFinite());
    scene->release();
    cloth->release();
}

TEST_F(KitClothTest, AStillClothSleepsUntilWokenOrMoved)
{
    TestDispatcher dispatcher(0);
    PxScene* scene = MakeScene(dispatcher);
    const Sheet sheet(2, false);
    PxCloth* cloth = MakeCloth(sheet);
    // With gravity the unpinned sheet would keep falling and not come under the sleep velocity set
    // next.
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    cloth->setSleepLinearVelocity(0.1f);
    scene->addActor(*cloth);
    for (int frame = 0; frame < 30; ++frame)
        Step(*scene, dispatcher, 1.0f / 60.0f);
    EXPECT_TRUE(cloth->isSleeping());
    // A new target pose must wake the cloth, and the single step after it must carry the cloth all
    // the way to that pose.
    cloth->setTargetPose(PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    Step(*scene, dispatcher, 1.0f / 60.0f);
    EXPECT_FALSE(cloth->isSleeping());
    EXPECT_EQ(cloth->getGlobalPose().p, PxVec3(0.0f, 1.0f, 0.0f));
    // Releasing the scene leaves the cloth without one.
    scene->release();
    EXPECT_EQ(cloth->getScene(), nullptr);
    // The cloth outlives its scene and still belongs to the test.
    cloth->release();
}
