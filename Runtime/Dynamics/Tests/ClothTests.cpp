// The cloth component: its settings and their messages, the stored form, the
// late update's acceleration and fading, sleep, building the kit cloth from a
// skinned renderer's mesh, the constraints handed over from the skinned
// buffers, the collision spheres and capsules, the clothing scene's life, and
// the read-back only into buffers of the same frame.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "External/PhysX/PxCloth.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"

using Orvik::Cloth;

namespace
{
// Coefficients that nobody has set hold this value, and it stands for "no limit" in both
// maxDistance and collisionSphereDistance. It is a finite number, so code has to compare against
// it rather than test for infinity.
const float kFree = std::numeric_limits<float>::max();

// A skinned buffer as the renderer hands it over: positions and normals.
struct SkinnedBuffers
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
};

// Tests build a grid mesh, put it on a game object with a skinned renderer and a cloth, then play
// the renderer's part themselves: Skinned makes the buffers and HandOver passes them on. Meshes
// are not owned by any game object, so the fixture keeps their IDs and destroys them itself.
class ClothTest : public SceneStepTest
{
public:
    static void SetUpTestSuite()
    {
        // This suite function hides the base one, so the base set-up has to be called explicitly,
        // and it comes before the class initialisation below.
        SceneStepTest::SetUpTestSuite();
        // The update lists, once per program.
        static const bool s_Lists = (Behaviour::InitializeClass(), true);
        (void)s_Lists;
    }

protected:
    void SetUp() override
    {
        // Both device pointers refer to a member of this fixture. They are set before the base
        // set-up and cleared last in TearDown, so that nothing run in between sees a missing or
        // dead device.
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        SceneStepTest::SetUp();
        SetIsWorldPlaying(true);
        // The fixed frame time makes velocities predictable: a move of 0.1 within one frame is a
        // speed of 6. Tests that check fading replace it with a longer one.
        m_Time->SetDeltaTimeHack(1.0f / 60.0f);
    }
    void TearDown() override
    {
        // The base goes first because it takes down the game objects, and with them the cloths;
        // the actor count below would not be zero otherwise.
        SceneStepTest::TearDown();
        // Instance IDs are kept instead of pointers: a mesh that a test has already destroyed
        // resolves to null here and is skipped, not destroyed twice.
        for (int id : m_Meshes)
        {
            if (Object* mesh = Object::IDToPointer(id))
                DestroySingleObject(mesh);
        }
        // Every cloth is gone: the scene goes as the next pass would let it.
        if (gClothingScene != nullptr)
        {
            EXPECT_EQ(gClothingScene->getNbActors(physx::PxActorTypeFlag::eCLOTH), 0u);
            // The scene is global, so it is released and nulled by hand; a pointer left behind
            // would reach into the next test.
            gClothingScene->release();
            gClothingScene = nullptr;
        }
        SetIsWorldPlaying(false);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    // An n × n grid in the XY plane with spacing 0.1, hanging down from y = 0;
    // with seams, the last column is stored twice (split texture coordinates).
    Mesh& Grid(int n, bool seams = false, std::vector<uint16_t> extra = {})
    {
        // Vertices are stored row by row, so vertex (row, column) has index row * n + column. In a
        // grid of 3, indices 0 to 2 are the top row, 4 is the centre and 8 the lower right corner;
        // the tests use these numbers directly.
        std::vector<Vector3f> vertices;
        std::vector<Vector3f> normals;
        std::vector<Vector2f> uvs;
        for (int row = 0; row < n; ++row)
        {
            for (int column = 0; column < n; ++column)
            {
                vertices.push_back(Vector3f(column * 0.1f, -row * 0.1f, 0.0f));
                uvs.push_back(Vector2f(column, row));
            }
        }
        std::vector<uint16_t> indices;
        for (int row = 0; row + 1 < n; ++row)
        {
            for (int column = 0; column + 1 < n; ++column)
            {
                // Corners of one cell: a upper left, b to its right, c below a, d below b. For n =
                // 3 the first cell gives 0, 3, 1 and 1, 3, 4. This winding faces +z, in agreement
                // with the normals stored below.
                const uint16_t a = static_cast<uint16_t>(row * n + column), b = static_cast<uint16_t>(a + 1),
                               c = static_cast<uint16_t>(a + n), d = static_cast<uint16_t>(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        }
        if (seams)
        {
            for (int row = 0; row < n; ++row)
            {
                // The copies follow the n * n grid vertices and the grid's triangles do not refer
                // to them. For n = 3, vertices 2, 5 and 8 come back as 9, 10 and 11 at the same
                // positions with other texture coordinates.
                vertices.push_back(vertices[row * n + n - 1]);
                uvs.push_back(Vector2f(-1.0f, row));
            }
        }
        // Extra indices are appended as given, so a caller can add triangles the grid would not
        // produce, such as one that names a vertex twice. Their number should be a multiple of
        // three.
        indices.insert(indices.end(), extra.begin(), extra.end());
        // Sized only after the seam copies have been added, so that there is one normal for each
        // vertex.
        normals.assign(vertices.size(), Vector3f(0.0f, 0.0f, 1.0f));
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        m_Meshes.push_back(mesh->GetInstanceID());
        mesh->SetName("sheet");
        mesh->SetVertices(vertices.data(), vertices.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetUv(0, uvs.data(), uvs.size());
        mesh->SetSubMeshCount(1);
        EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles));
        return *mesh;
    }
    // A game object with a skinned renderer of the mesh and a cloth.
    Cloth& MakeCloth(Mesh& mesh, const char* name = "flag", float scale = 1.0f)
    {
        GameObject& go = Make(name);
        // Scale, renderer and mesh are in place before the cloth is added, because the cloth
        // builds its kit cloth from the renderer's mesh and the tests expect to find it as soon as
        // this returns.
        go.GetTransform().SetLocalScale(Vector3f(scale, scale, scale));
        SkinnedMeshRenderer& renderer = Add<SkinnedMeshRenderer>(go);
        renderer.SetMesh(&mesh);
        return Add<Cloth>(go);
    }
    // Every particle's coefficients, then the kit cloth built again with them.
    static void Constrain(Cloth& cloth, float maxDistance, float sphereDistance, int pinnedRow0Count = 0)
    {
        // SetCoefficients takes a bare pointer without a count, so the array must have one entry
        // per particle. That is not the vertex count: a seamed grid of 3 has 12 vertices but 9
        // particles.
        std::vector<Cloth::ClothConstrainCoefficients> coefficients(cloth.GetNumParticles(), {maxDistance, sphereDistance});
        // A maximum distance of 0 pins a particle. Particles are taken from the start of the grid,
        // so passing n pins the whole top row; the count must not exceed the number of particles.
        for (int i = 0; i < pinnedRow0Count; ++i)
            coefficients[i].maxDistance = 0.0f;
        cloth.SetCoefficients(coefficients.data());
        // The kit cloth is replaced here, so a pointer fetched from GetKitCloth before this call
        // must not be used afterwards. With every particle pinned there is none at all.
        cloth.Create();
    }
    // The mesh's vertices under the object's scale, as the renderer skins them.
    static SkinnedBuffers Skinned(Cloth& cloth)
    {
        // Only the root bone's scale is applied, not its rotation or position. The result has one
        // entry per mesh vertex, in the mesh's order.
        SkinnedMeshRenderer& renderer = *cloth.QueryComponent<SkinnedMeshRenderer>();
        Mesh& mesh = *renderer.GetMesh();
        SkinnedBuffers buffers;
        buffers.positions.resize(mesh.GetVertexCount());
        mesh.ExtractVertexArray(buffers.positions.data());
        const Vector3f scale = renderer.GetActualRootBone().GetWorldScaleLossy();
        for (Vector3f& p : buffers.positions)
            p = Scale(p, scale);
        buffers.normals.assign(buffers.positions.size(), Vector3f(0.0f, 0.0f, 1.0f));
        return buffers;
    }
    static void HandOver(Cloth& cloth, SkinnedBuffers& buffers, bool withNormals = true)
    {
        // The cloth keeps these addresses and may write simulated positions through them later in
        // the frame, so the buffers must outlive the read-back. Passing no normals is a case of
        // its own: separation constraints cannot be placed without them.
        cloth.SetUpSkinnedBuffers(buffers.positions.data(), withNormals ? buffers.normals.data() : nullptr, nullptr, sizeof(Vector3f));
    }
    static std::vector<physx::PxClothParticleMotionConstraint> Motion(const Cloth& cloth)
    {
        // The kit copies into memory supplied by the caller, so the count is asked for first. With
        // none the call is skipped, since data() of an empty vector may be null.
        std::vector<physx::PxClothParticleMotionConstraint> motion(cloth.GetKitCloth()->getNbMotionConstraints());
        if (!motion.empty())
            cloth.GetKitCloth()->getMotionConstraints(motion.data());
        return motion;
    }
    static std::vector<physx::PxClothParticleSeparationConstraint> Separation(const Cloth& cloth)
    {
        std::vector<physx::PxClothParticleSeparationConstraint> separation(cloth.GetKitCloth()->getNbSeparationConstraints());
        if (!separation.empty())
            cloth.GetKitCloth()->getSeparationConstraints(separation.data());
        return separation;
    }

    RecordingGfxDevice m_Device;
    std::vector<int> m_Meshes;
};
} // namespace

TEST_F(ClothTest, SettersStoreTheNearestAllowedValueWithTheirMessages)
{
    // All cases run on this one cloth, one after the other, so each parameter ends with the value
    // of its last case. The kit checks at the end depend on that order.
    Cloth& cloth = MakeCloth(Grid(3));
    struct Case
    {
        const char* label;
        // Runs the setter and returns what the getter then gives. It is called inside the loop,
        // after the log has been cleared, and not when the table is built.
        std::function<float()> set;
        float stored;
        // The expected error text; null means that the value is in range and nothing may be
        // logged.
        const char* message;
    };
    const Case cases[] = {
        {"stretch 0",
         [&]
         {
             cloth.SetStretchingStiffness(0.0f);
             return cloth.GetStretchingStiffness();
         },
         0.0f, "value must be greater than 0"},
        {"stretch -0.5",
         [&]
         {
             cloth.SetStretchingStiffness(-0.5f);
             return cloth.GetStretchingStiffness();
         },
         0.0f, "value must be greater than 0"},
        {"stretch 1.5",
         [&]
         {
             cloth.SetStretchingStiffness(1.5f);
             return cloth.GetStretchingStiffness();
         },
         1.0f, "value must be smaller than or equal to 1"},
        {"bending -1",
         [&]
         {
             cloth.SetBendingStiffness(-1.0f);
             return cloth.GetBendingStiffness();
         },
         0.0f, "value must be greater than or equal to 0"},
        {"damping 2",
         [&]
         {
             cloth.SetDamping(2.0f);
             return cloth.GetDamping();
         },
         1.0f, "value must be smaller than or equal to 1"},
        {"friction -1",
         [&]
         {
             cloth.SetFriction(-1.0f);
             return cloth.GetFriction();
         },
         0.0f, "value must be greater than or equal to 0"},
        {"mass scale -1",
         [&]
         {
             cloth.SetCollisionMassScale(-1.0f);
             return cloth.GetCollisionMassScale();
         },
         0.0f, "value must be greater than or equal to 0"},
        {"sleep -1",
         [&]
         {
             cloth.SetSleepThreshold(-1.0f);
             return cloth.GetSleepThreshold();
         },
         0.0f, "value must be greater than or equal to 0"},
        {"frequency 0",
         [&]
         {
             cloth.SetSolverFrequency(0);
             return static_cast<float>(cloth.GetSolverFrequency());
         },
         1.0f, "value must be greater than or equal to 1"},
        {"damping 0.25",
         [&]
         {
             cloth.SetDamping(0.25f);
             return cloth.GetDamping();
         },
         0.25f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Clearing before each call lets the count of exactly one error belong to this case alone.
        log.Clear();
        // This call does the setting, so it has to precede the reading of the log.
        EXPECT_EQ(c.set(), c.stored);
        const std::vector<std::string> errors = log.Errors();
        if (c.message == nullptr)
            EXPECT_TRUE(errors.empty());
        else
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.message);
            // Without a context object and without a source file.
            EXPECT_EQ(log.Entries().back().context, 0);
        }
    }
    // The kit cloth got the stored values.
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The last stretching case asked for 1.5, which was stored as 1.
    EXPECT_EQ(cloth.GetKitCloth()->getStretchConfig(physx::PxClothFabricPhaseType::eHORIZONTAL).stiffness, 1.0f);
    // A solver frequency of 0 was raised to 1, and the kit has it as a float.
    EXPECT_EQ(cloth.GetKitCloth()->getSolverFrequency(), 1.0f);
    // Damping was 1 after the case with 2 and 0.25 after the final case; the one value fills all
    // three components.
    EXPECT_EQ(cloth.GetKitCloth()->getDampingCoefficient(), physx::PxVec3(0.25f, 0.25f, 0.25f));
}

TEST_F(ClothTest, TheStoredFormPutsStretchingFirstAlignsAfterTheBoolPairsAndFlagsTheAccelerations)
{
    Cloth& cloth = MakeCloth(Grid(2));
    TypeTree tree;
    GenerateObjectTree(cloth, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // The leading tab and the trailing " Type:" make the whole field name match, so a name that is
    // merely part of a longer one is not found.
    const auto at = [&](const std::string& name) { return text.find("\t" + name + " Type:"); };
    const char* order[] = {
        "m_Enabled",        "m_StretchingStiffness",  "m_BendingStiffness",       "m_UseTethers",          "m_UseGravity",
        "m_Damping",        "m_ExternalAcceleration", "m_RandomAcceleration",     "m_WorldVelocityScale",  "m_WorldAccelerationScale",
        "m_Friction",       "m_CollisionMassScale",   "m_UseContinuousCollision", "m_UseVirtualParticles", "m_SolverFrequency",
        "m_SleepThreshold", "m_Coefficients",         "m_CapsuleColliders",       "m_SphereColliders"};
    // Comparing neighbours is enough to fix the complete order, because each field's position in
    // the text must lie before that of the next.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
    {
        ASSERT_NE(at(order[i]), std::string::npos) << order[i];
        EXPECT_LT(at(order[i]), at(order[i + 1])) << order[i];
    }
    const auto flagsOf = [&](const char* name)
    {
        // Walks the direct children of the root only, so a field inside a nested type is not
        // picked up by its name.
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        {
            if (std::string(child.Name()) == name)
                return std::make_pair(static_cast<uint32_t>(child.GetNode()->m_MetaFlag), std::string(child.Type()));
        }
        return std::make_pair(0xFFFFFFFFu, std::string());
    };
    EXPECT_EQ(flagsOf("m_ExternalAcceleration").first & 0x200000u, 0x200000u);
    EXPECT_EQ(flagsOf("m_RandomAcceleration").first & 0x200000u, 0x200000u);
    EXPECT_EQ(flagsOf("m_Coefficients").first & 1u, 1u);
    // Aligned after each pair of bools and after the coefficients.
    EXPECT_NE(flagsOf("m_UseGravity").first & kMetaAlignAfter, 0u);
    EXPECT_NE(flagsOf("m_UseVirtualParticles").first & kMetaAlignAfter, 0u);
    EXPECT_NE(flagsOf("m_Coefficients").first & kMetaAlignAfter, 0u);
    EXPECT_EQ(flagsOf("m_SolverFrequency").second, "unsigned int");
    EXPECT_NE(text.find("ClothConstrainCoefficients"), std::string::npos);
    EXPECT_NE(text.find("PPtr<SphereCollider>"), std::string::npos);

    // The values survive a round trip.
    cloth.SetExternalAcceleration(Vector3f(1.0f, 2.0f, 3.0f));
    cloth.SetSolverFrequency(240);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(cloth);
    // The copy is a complete cloth with a mesh of the same size. Its acceleration and frequency
    // were never set, so the values checked below must have come from the stored bytes.
    Cloth& copy = MakeCloth(Grid(2), "copy");
    ReadObjectFromBytes(copy, bytes);
    EXPECT_EQ(copy.GetExternalAcceleration(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.GetSolverFrequency(), 240u);
    EXPECT_EQ(copy.GetCoefficients().size(), cloth.GetCoefficients().size());
}

TEST_F(ClothTest, ASeamedMeshGetsAParticleAndACoefficientPerPositionAndLosesItsDegenerateTriangles)
{
    // Three seam copies raise the vertex count from 9 to 12, and the extra triangle 3, 3, 5 has no
    // area because it names vertex 3 twice.
    Cloth& cloth = MakeCloth(Grid(3, true, {3, 3, 5}));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Particles are made per distinct position, so each seam copy shares the particle of its
    // original, and coefficients are counted by particle too.
    EXPECT_EQ(cloth.GetNumParticles(), 9u);
    EXPECT_EQ(cloth.GetNumMeshVertices(), 12u);
    EXPECT_EQ(cloth.GetCoefficients().size(), 9u);
    // Particle 4 is the centre of the grid. Nothing has set coefficients, so both distances are
    // unlimited.
    EXPECT_EQ(cloth.GetCoefficients()[4].maxDistance, kFree);
    EXPECT_EQ(cloth.GetCoefficients()[4].collisionSphereDistance, kFree);
    // Two by two cells with two triangles each give 8; the degenerate ninth is dropped, leaving 24
    // indices.
    EXPECT_EQ(cloth.GetIndices().size(), 8u * 3u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbParticles(), 9u);
    // One virtual particle per triangle.
    EXPECT_EQ(cloth.GetKitCloth()->getNbVirtualParticles(), 8u);
    // Normals face the grid's winding.
    EXPECT_NEAR(cloth.GetNormals()[4].z, 1.0f, 1e-5f);
}

TEST_F(ClothTest, TheConstraintsHandedOverFollowTheCoefficientsAndTheRootScale)
{
    Mesh& mesh = Grid(3);
    Cloth& cloth = MakeCloth(mesh, "scaled", 2.0f);
    // The grid is only 0.2 wide and high, so this length stays below 0.4 and is the one taken by
    // std::min(u, 0.4f) further down.
    const float u = Magnitude(mesh.GetLocalAABB().GetExtent());
    struct Case
    {
        const char* label;
        float maxDistance, sphereDistance;
        bool normals;
        int pinned;
        float motionRadius; // 0: none handed over
        bool separation;
    };
    // The object has a scale of 2, so a maximum distance of 0.2 must arrive as a motion radius of
    // 0.4. Separation constraints are expected only when there are both normals and a limited
    // sphere distance.
    const Case cases[] = {
        {"pinned row and limited", 0.2f, 0.1f, true, 3, 0.4f, true},
        {"no sphere distance", 0.2f, kFree, true, 3, 0.4f, false},
        {"no normals", 0.2f, 0.1f, false, 3, 0.4f, false},
        {"unconstrained", kFree, kFree, true, 0, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case builds the kit cloth again, so constraints from the case before cannot be
        // mistaken for new ones.
        Constrain(cloth, c.maxDistance, c.sphereDistance, c.pinned);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        SkinnedBuffers buffers = Skinned(cloth);
        // The fade has ended: unconstrained particles need no motion constraints.
        cloth.SetEnabledFading(true, 0.0f);
        // The late update has to run before the hand-over: it is what brings the fade weight to 1
        // when the fade length is 0.
        cloth.LateUpdate();
        HandOver(cloth, buffers, c.normals);
        const std::vector<physx::PxClothParticleMotionConstraint> motion = Motion(cloth);
        if (c.motionRadius == 0.0f)
            EXPECT_TRUE(motion.empty());
        else
        {
            // Once motion constraints are needed there is one for each particle, pinned ones
            // included.
            ASSERT_EQ(motion.size(), 9u);
            EXPECT_NEAR(motion[4].radius, c.motionRadius, 1e-6f);
            // The pinned corner gets a sphere of radius 0 and so cannot leave its skinned
            // position.
            EXPECT_EQ(motion[0].radius, 0.0f);
            // Exact comparison works here because doubling 0.2f only changes the exponent.
            EXPECT_EQ(motion[8].radius, c.motionRadius);
            // The sphere is centred on the skinned vertex, which already carries the scale.
            EXPECT_EQ(FromPx(motion[4].pos), buffers.positions[4]);
        }
        const std::vector<physx::PxClothParticleSeparationConstraint> separation = Separation(cloth);
        if (!c.separation)
            EXPECT_TRUE(separation.empty());
        else
        {
            ASSERT_EQ(separation.size(), 9u);
            const float d = std::min(u, 0.4f);
            const float f = 0.1f + d;
            // The centre lies 0.1 + d from the vertex against its normal, which is +z here. The
            // 0.1 goes in without the object's scale, unlike the maximum distance above.
            ExpectNear(FromPx(separation[4].pos), buffers.positions[4] - Vector3f(0.0f, 0.0f, 1.0f) * f, 1e-5f);
            EXPECT_NEAR(separation[4].radius, d * 2.0f, 1e-5f);
        }
    }
    // The unconstrained value plus D rounds back to itself in float: a test
    // of finiteness would hand every sphere over.
    EXPECT_EQ(kFree + std::min(u, 0.4f), kFree);
}

TEST_F(ClothTest, EveryParticlePinnedMakesNoKitClothAndTheMeshStaysPlainlySkinned)
{
    Cloth& cloth = MakeCloth(Grid(3));
    // A maximum distance of 0 for all nine particles leaves nothing to simulate.
    Constrain(cloth, 0.0f, kFree);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.HasFixedParticles());
    SkinnedBuffers buffers = Skinned(cloth);
    // Copied before the hand-over, because the calls below receive the buffer's address and could
    // write to it.
    const std::vector<Vector3f> before = buffers.positions;
    HandOver(cloth, buffers);
    // Hand-over, frame pass and read-back must all cope with a cloth that has no kit cloth, and
    // must leave the buffer as it was.
    manager->SkinnedClothUpdate();
    cloth.ReadBackSkinnedBuffers();
    EXPECT_EQ(buffers.positions, before);
    AABB bounds;
    // Without a simulation there are no cloth bounds to report.
    EXPECT_FALSE(GetIPhysics()->GetClothWorldBounds(cloth, bounds));
}

TEST_F(ClothTest, SpherePairsAndCapsulesBecomeKitSpheresAndAreRecordedAgainWhenAColliderDies)
{
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    a.GetTransform().SetPosition(Vector3f(0.0f, -1.0f, 0.5f));
    b.GetTransform().SetPosition(Vector3f(1.0f, -1.0f, 0.5f));
    SphereCollider& first = Add<SphereCollider>(a);
    SphereCollider& second = Add<SphereCollider>(b);
    GameObject& c = Make("c");
    CapsuleCollider& capsule = Add<CapsuleCollider>(c);
    Cloth& cloth = MakeCloth(Grid(3));

    // A pair that names the same sphere twice is a plain sphere: it is recorded once and forms no
    // capsule.
    cloth.GetSphereColliders().push_back({PPtr<SphereCollider>(&first), PPtr<SphereCollider>(&first)});
    cloth.SetupColliders();
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionSpheres(), 1u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), 0u);

    // Two different spheres make a tapered capsule. With the two end spheres of the capsule
    // collider that gives 4 spheres and 2 capsules.
    cloth.GetSphereColliders().assign(1, {PPtr<SphereCollider>(&first), PPtr<SphereCollider>(&second)});
    cloth.GetCapsuleColliders().push_back(PPtr<CapsuleCollider>(&capsule));
    cloth.SetupColliders();
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionSpheres(), 4u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), 2u);
    std::vector<physx::PxClothCollisionSphere> spheres(4);
    // Two indices per capsule, each an index into the kit's sphere list.
    std::vector<uint32_t> pairs(4);
    cloth.GetKitCloth()->getCollisionData(spheres.data(), pairs.data());
    // The cloth sits at the origin with scale 1, so a collider's world position is also its
    // position relative to the cloth.
    ExpectNear(FromPx(spheres[1].pos), Vector3f(1.0f, -1.0f, 0.5f));
    // The sphere pair comes first as capsule 0-1, followed by the capsule collider as 2-3.
    EXPECT_EQ(pairs, (std::vector<uint32_t>{0, 1, 2, 3}));

    // The first sphere dies between frames: the capsule collider's spheres
    // move down, and the capsules are recorded for the new positions.
    DestroyObjectHighLevel(&a);
    log.Clear();
    SkinnedBuffers buffers = Skinned(cloth);
    // SetupColliders is not called again: the hand-over itself has to notice that a collider has
    // gone and record them anew.
    HandOver(cloth, buffers);
    // The surviving partner stays as a single sphere at index 0, and the capsule collider's ends
    // move from 2 and 3 to 1 and 2. Keeping the old indices would point past the end of the list.
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionSpheres(), 3u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), 1u);
    pairs.assign(2, 0);
    // The kit accepts null for the part that is not wanted, here the spheres.
    cloth.GetKitCloth()->getCollisionData(nullptr, pairs.data());
    EXPECT_EQ(pairs, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ClothTest, TheLateUpdateHandsOverTheAccelerationWithDragOnlyForAPinnedCloth)
{
    Cloth& pinned = MakeCloth(Grid(3), "pinned");
    // Pinning the top row is what sets the two cloths apart; everything in the loop is the same
    // for both.
    Constrain(pinned, 1.0f, kFree, 3);
    Cloth& loose = MakeCloth(Grid(3), "loose");
    for (Cloth* cloth : {&pinned, &loose})
    {
        cloth->SetExternalAcceleration(Vector3f(1.0f, 0.0f, 0.0f));
        cloth->SetWorldVelocityScale(0.5f);
        // The first update gives the cloth a root position to start from, so that the second one
        // measures just the move made below.
        cloth->LateUpdate();
        // The root moves 0.1 along +z within a frame of 1/60 s: v = -6 along z.
        Transform& root = cloth->GetGameObject().GetTransform();
        root.SetPosition(root.GetPosition() + Vector3f(0.0f, 0.0f, 0.1f));
        cloth->LateUpdate();
    }
    // The pull along z is 0.5 * 6 * -6 = -18, the velocity scale times the speed times the
    // velocity, and the external x of 1 is added unchanged.
    ExpectNear(FromPx(pinned.GetKitCloth()->getExternalAcceleration()), Vector3f(1.0f, 0.0f, -18.0f), 1e-3f);
    ExpectNear(FromPx(loose.GetKitCloth()->getExternalAcceleration()), Vector3f(1.0f, 0.0f, 0.0f));
    // Tethers hold free particles to pinned ones, so they are stiff for the pinned cloth and off
    // for the one without anchors.
    EXPECT_EQ(pinned.GetKitCloth()->getTetherConfig().stiffness, 1.0f);
    EXPECT_EQ(loose.GetKitCloth()->getTetherConfig().stiffness, 0.0f);

    // A random acceleration draws x, y, z from the shared generator in turn.
    loose.SetRandomAcceleration(Vector3f(2.0f, 0.0f, 4.0f));
    // A second generator is given the shared one's state before the update draws from it, and so
    // predicts the same three numbers.
    Rand expected;
    uint32_t state[4];
    Cloth::gClothRand.GetState(state);
    expected.SetState(state);
    loose.LateUpdate();
    float r[3];
    // The low 23 bits divided by 2^23 give a value from 0 up to but not including 1. A draw of
    // 0.25 becomes the factor 1 - 2 * 0.25 = 0.5, which adds 1 to x. The y value is drawn although
    // its range is 0; skipping it would shift z to the wrong draw.
    for (float& value : r)
        value = static_cast<float>(expected.Get() & 0x7fffff) / 8388608.0f;
    ExpectNear(FromPx(loose.GetKitCloth()->getExternalAcceleration()),
               Vector3f(1.0f + 2.0f * (1.0f - 2.0f * r[0]), 0.0f, 4.0f * (1.0f - 2.0f * r[2])), 1e-5f);
}

TEST_F(ClothTest, FadingOutBlendsBackToSkinnedAndDisablesAndFadingInEnables)
{
    Cloth& cloth = MakeCloth(Grid(3));
    // A fade of length 0 is complete after a single late update.
    cloth.SetEnabledFading(true, 0.0f);
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetFadeWeight(), 1.0f);
    cloth.SetEnabledFading(false, 2.0f);
    // Half a second of a fade lasting two changes the weight by 0.25 per update, so three updates
    // leave 0.25.
    m_Time->SetDeltaTimeHack(0.5f);
    for (int frame = 0; frame < 3; ++frame)
        cloth.LateUpdate();
    EXPECT_NEAR(cloth.GetFadeWeight(), 0.25f, 1e-6f);
    // While fading out the cloth is still enabled; it is disabled only when the weight reaches 0.
    EXPECT_TRUE(cloth.GetEnabled());

    // Read back at a weight of 0.25: a quarter simulated, the rest skinned.
    SkinnedBuffers buffers = Skinned(cloth);
    HandOver(cloth, buffers);
    // The read-back overwrites the handed-over buffer, so the skinned positions have to be saved
    // first.
    std::vector<Vector3f> skinned = buffers.positions;
    physx::PxClothParticleData* data = cloth.GetKitCloth()->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
    const Vector3f simulated = FromPx(data->particles[4].pos);
    // The locked data belongs to the kit and is given back before the read-back needs it; the
    // position was copied out for that reason.
    data->unlock();
    cloth.ReadBackSkinnedBuffers();
    ExpectNear(buffers.positions[4], simulated * 0.25f + skinned[4] * 0.75f, 1e-5f);

    // The fourth update takes the weight from 0.25 to 0. The hand-over and the read-back in
    // between do not advance the fade.
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetFadeWeight(), 0.0f);
    EXPECT_FALSE(cloth.GetEnabled());

    // Fading in enables the cloth at once, but the weight starts from 0, so the mesh does not jump
    // to the simulation.
    cloth.SetEnabledFading(true, 2.0f);
    EXPECT_TRUE(cloth.GetEnabled());
    EXPECT_EQ(cloth.GetFadeWeight(), 0.0f);
    cloth.LateUpdate();
    EXPECT_NEAR(cloth.GetFadeWeight(), 0.25f, 1e-6f);
}

TEST_F(ClothTest, ADisabledClothStaysAsleepAndTheSameAccelerationRequestsNoWakeUp)
{
    Cloth& cloth = MakeCloth(Grid(3));
    cloth.SetEnabled(false);
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    // Loading again runs the set-up on a disabled cloth and must not wake it.
    cloth.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    // Disabling counts as one suspension and loading adds no second, so the single
    // SetEnabled(true) below is enough to wake the cloth.
    EXPECT_EQ(cloth.GetSuspendCount(), 1);
    cloth.SetEnabled(true);
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());

    cloth.SetExternalAcceleration(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(cloth.IsWakeRequested());
    // The late update uses up the wake request, so the check below sees only what the second
    // setter call does.
    cloth.LateUpdate();
    // Setting an equal value must not ask for a wake-up, or a script that sets it each frame would
    // keep the cloth from ever sleeping.
    cloth.SetExternalAcceleration(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(cloth.IsWakeRequested());

    cloth.SetSuspended(true);
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    cloth.SetSuspended(false);
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
}

TEST_F(ClothTest, EnablingSnapsTheParticlesToTheSkinnedPoseAtTheNextSkinning)
{
    // The flag hangs in the XY plane; a sideways gravity blows it out.
    manager->SetGravity(Vector3f(0.0f, 0.0f, -9.81f));
    Cloth& cloth = MakeCloth(Grid(3));
    // The top row holds the cloth in place while the other particles may move up to 1 from their
    // skinned positions.
    Constrain(cloth, 1.0f, kFree, 3);
    SkinnedBuffers buffers = Skinned(cloth);
    // The buffers are handed over before each step, as skinning would do. The first of these also
    // settles the reset that a new cloth waits for.
    for (int frame = 0; frame < 3; ++frame)
    {
        HandOver(cloth, buffers);
        manager->SimulateClothingScene(*gClothingScene);
    }
    EXPECT_FALSE(cloth.IsResetPending());
    physx::PxClothParticleData* data = cloth.GetKitCloth()->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
    // Particle 8 is in the bottom row, as far from the pinned row as the grid allows.
    EXPECT_LT(data->particles[8].pos.z, -0.01f);
    data->unlock();
    // Enabling registers with the renderer, which skins at once: the
    // particles are back on the skinned pose, at rest.
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    data = cloth.GetKitCloth()->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
    // This relies on the buffer still holding the skinned pose. There is no fade-in here, which
    // the read-back tests do before they expect simulated positions in the buffer.
    EXPECT_EQ(FromPx(data->particles[8].pos), buffers.positions[8]);
    // The kit derives velocity from the current and previous positions, so equal ones mean that
    // the particle is at rest.
    EXPECT_EQ(data->previousParticles[8].pos, data->particles[8].pos);
    data->unlock();
    // Gravity belongs to the manager, not to the cloth, so each test that changes it puts it back.
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
}

TEST_F(ClothTest, TheClothingSceneGoesAtTheFrameAfterItsLastClothAndComesBackWithANewOneUnderTheGravity)
{
    // Set before a cloth exists, so the clothing scene has to pick it up on creation. The second
    // change below has to reach a scene that is already there.
    manager->SetGravity(Vector3f(0.0f, -5.0f, 0.0f));
    Cloth& cloth = MakeCloth(Grid(3));
    ASSERT_NE(gClothingScene, nullptr);
    EXPECT_EQ(FromPx(gClothingScene->getGravity()), Vector3f(0.0f, -5.0f, 0.0f));
    manager->SetGravity(Vector3f(0.0f, -9.0f, 0.0f));
    EXPECT_EQ(FromPx(gClothingScene->getGravity()), Vector3f(0.0f, -9.0f, 0.0f));
    DestroyObjectHighLevel(&cloth.GetGameObject());
    // Losing its last cloth does not remove the scene straight away; the next frame pass does.
    EXPECT_NE(gClothingScene, nullptr);
    manager->SkinnedClothUpdate();
    EXPECT_EQ(gClothingScene, nullptr);
    MakeCloth(Grid(3), "again");
    ASSERT_NE(gClothingScene, nullptr);
    EXPECT_EQ(gClothingScene->getNbActors(physx::PxActorTypeFlag::eCLOTH), 1u);
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
}

TEST_F(ClothTest, TheStepWritesBackOnlyIntoBuffersHandedOverInTheSameFrame)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, -9.81f));
    Cloth& cloth = MakeCloth(Grid(3));
    Constrain(cloth, 1.0f, kFree, 3);
    // Faded in: the read-back is the simulation alone.
    cloth.SetEnabledFading(true, 0.0f);
    cloth.LateUpdate();
    // Held on the heap so that the test can free it in the middle, while the cloth last saw its
    // address.
    auto buffers = std::make_unique<SkinnedBuffers>(Skinned(cloth));
    HandOver(cloth, *buffers);
    manager->SimulateClothingScene(*gClothingScene);
    // The free particles were blown out and written back.
    EXPECT_LT(buffers->positions[8].z, 0.0f);
    // Vertex 0 is in the pinned row, so the step writes it back exactly where it was.
    EXPECT_EQ(buffers->positions[0].z, 0.0f);
    AABB bounds;
    ASSERT_TRUE(GetIPhysics()->GetClothWorldBounds(cloth, bounds));
    // The top row is held at y = 0 and the rest hangs below it, so that is the upper edge of the
    // bounds.
    EXPECT_NEAR(bounds.GetMax().y, 0.0f, 1e-5f);

    // The renderer is not skinned the next frame and its buffer goes: the
    // step must not write into it (under AddressSanitizer a write would be
    // a use after free).
    const Vector3f before = cloth.GetVertices()[8];
    // The cloth is not told that the memory has gone; it has to rely on having had no hand-over
    // this frame.
    buffers.reset();
    manager->SimulateClothingScene(*gClothingScene);
    // The cloth's own copy of the vertices is filled by the read-back, so an unchanged value shows
    // that none took place.
    EXPECT_EQ(cloth.GetVertices()[8], before);
    // It was simulated all the same.
    physx::PxClothParticleData* data = cloth.GetKitCloth()->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
    // Gravity pulls along -z, so a further step shows as a smaller z.
    EXPECT_LT(data->particles[8].pos.z, before.z);
    data->unlock();
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
}

TEST_F(ClothTest, TheFramePassSkinsSimulatesAndUploadsThroughTheRenderer)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, -9.81f));
    Cloth& cloth = MakeCloth(Grid(4));
    // Four pins are the full top row of a grid of 4.
    Constrain(cloth, 1.0f, kFree, 4);
    SkinnedMeshRenderer& renderer = *cloth.QueryComponent<SkinnedMeshRenderer>();
    // The test marks the renderer visible itself. Unlike the tests above it makes no hand-over:
    // the frame pass has to get the renderer to skin and supply its buffers.
    renderer.BecameVisible();
    cloth.SetEnabledFading(true, 0.0f);
    cloth.LateUpdate();
    for (int frame = 0; frame < 10; ++frame)
        manager->SkinnedClothUpdate();
    // The cloth's own copy of the read-back: blown out, the top row held.
    EXPECT_LT(cloth.GetVertices()[15].z, -0.01f);
    // Vertex 0 is pinned and vertex 15 is the free lower right corner, so the pair shows both the
    // holding and the movement.
    EXPECT_EQ(cloth.GetVertices()[0].z, 0.0f);
    AABB bounds;
    ASSERT_TRUE(GetIPhysics()->GetClothWorldBounds(cloth, bounds));
    // The bounds have to follow the simulated particles; the flat mesh alone would end at z = 0.
    EXPECT_LT(bounds.GetMin().z, -0.01f);
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
}
