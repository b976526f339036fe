// 200 fixed steps of 50 ragdoll chains (ten boxes each, hung from the world
// by character joints, one link to the next) through the physics manager
// against the same bodies and six-axis spring constraints in a Bullet world;
// cooking a 20,000-triangle mesh into a kit triangle mesh through the
// module's cooking (extraction, welding, cooking, reading back) against
// building Bullet's triangle-mesh tree from the same welded arrays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Benchmarks/BenchBulletWorld.h"
#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchPhysicsManagers.h"
#include "External/PhysX/PxMeshes.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/CharacterJoint.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/Dynamics3/NxMeshCreation.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both ragdoll benchmarks build their 500 links from these values. The solver iteration count is
// applied on the Bullet side only.
const int kChainCount = 50;
const int kLinkCount = 10;
const int kStepCount = 200;
const float kFixedStep = 0.02f;
const int kSolverIterations = 6;
const float kLinkLength = 0.5f;
const float kDegree = 0.017453292f;

// Link j of chain i: chains 2 m apart in a row, links hanging down from 20 m.
btVector3 LinkCentre(int chain, int link)
{
    // Chains stand in rows of ten and links are half a metre long. Chain 23, link 4 is at x = 6, y
    // = 20 - 0.5 * 4.5 = 17.75, z = 4. Link 0 has its centre at 19.75 and so its top at exactly
    // 20.
    return btVector3((chain % 10) * 2.0f, 20.0f - kLinkLength * (link + 0.5f), (chain / 10) * 2.0f);
}

// Owns the managers and the chains built under them. The cooking benchmarks also create one,
// without calling Build, just to have the managers running.
class JointWorld
{
    BenchPhysicsManagers m_Managers;

public:
    // Sets the manager's step to the same 0.02 s that the Bullet world is stepped by.
    JointWorld() { m_Managers.Time().SetFixedDeltaTime(kFixedStep); }
    ~JointWorld() { Clear(); }
    bool Ready() const { return gPhysicsScene != nullptr; }

    // Each link a box with a body and a character joint at its top, to the
    // link above (the first to the world), its twist axis along the chain.
    void Build()
    {
        for (int chain = 0; chain < kChainCount; ++chain)
        {
            // Reset for each chain, so its first link finds no link above and its joint stays
            // without a connected body, which ties it to the world.
            Rigidbody* above = nullptr;
            for (int link = 0; link < kLinkCount; ++link)
            {
                const btVector3 at = LinkCentre(chain, link);
                Orvik::GameObject& go = CreateGameObjectWithHideFlags("link", false, 0, "Transform", "Rigidbody", "BoxCollider", nullptr);
                go.GetTransform().SetPosition(Vector3f(at.x(), at.y(), at.z()));
                go.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.2f, kLinkLength, 0.2f));
                // Each chain swings out of the line a little.
                go.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(1.0f, 0.0f, 0.5f));
                // Activated before the joint is added, so the body is already awake when the joint
                // is made.
                go.Activate();
                CharacterJoint* joint = static_cast<CharacterJoint*>(AddComponent(go, "CharacterJoint", nullptr));
                joint->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
                joint->SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
                if (above != nullptr)
                    joint->SetConnectedBody(above);
                // Remembered for the next link down, whose joint will connect to this body.
                above = go.QueryComponent<Rigidbody>();
                m_Objects.push_back(&go);
            }
        }
    }
    void Clear()
    {
        // Goes backwards, from the lowest link of the last chain up, so a link and its joint are
        // destroyed before the body that the joint is connected to.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Objects.clear();
    }
    PhysicsManager& Manager() { return m_Managers.Manager(); }

private:
    std::vector<Orvik::GameObject*> m_Objects;
};

void RagdollsEngine(benchmark::State& state)
{
    JointWorld world;
    if (!world.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        // The chains are rebuilt for each iteration, so the 200 steps begin from the same
        // straight, moving start and not from chains that have already swung.
        world.Build();
        state.ResumeTiming();
        // Each call advances the simulation by one fixed step through the manager, so the timing
        // covers the manager's work around the solver as well.
        for (int step = 0; step < kStepCount; ++step)
            world.Manager().FixedUpdate();
        state.PauseTiming();
        world.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepCount);
}
BENCHMARK(RagdollsEngine)->Name("dynamics/ragdolls_50/engine")->Unit(benchmark::kMillisecond);

// The same links as compound bodies in a Bullet world of the kit's make-up,
// joined by six-axis spring constraints of the character joint's defaults
// (linear axes locked, twist -20 .. 70 degrees, swings of 40), each step
// followed by reading every body's transform.
void RagdollsBullet(benchmark::State& state)
{
    // How long a body must stay below its sleeping thresholds before it may sleep. This is a
    // global of the Bullet library and not a setting of one world.
    gDeactivationTime = 0.4f;
    for (auto _ : state)
    {
        state.PauseTiming();
        BenchBulletWorld peer;
        btDiscreteDynamicsWorld& world = peer.world;
        world.getSolverInfo().m_numIterations = kSolverIterations;
        // Half extents of the engine's 0.2 x 0.5 x 0.2 link. The links are identical, so one box
        // and one inertia, computed for a mass of 1, serve all of them.
        btBoxShape box(btVector3(0.1f, kLinkLength * 0.5f, 0.1f));
        btVector3 inertia;
        box.calculateLocalInertia(1.0f, inertia);
        // Stands in for the world as the second body of each chain's first joint. It has no mass,
        // so it cannot move, and its transform is the identity, so a frame given in its space is
        // in world coordinates. It is not added to the world.
        btRigidBody fixed(0.0f, nullptr, nullptr);
        std::vector<btRigidBody*> bodies;
        std::vector<btCompoundShape*> compounds;
        std::vector<btGeneric6DofSpring2Constraint*> joints;
        // The joint frame: x along the chain (the twist), at the link's top.
        const btQuaternion xToY(btVector3(0.0f, 0.0f, 1.0f), SIMD_HALF_PI);
        for (int chain = 0; chain < kChainCount; ++chain)
        {
            btRigidBody* above = nullptr;
            for (int link = 0; link < kLinkCount; ++link)
            {
                // Each body gets its own compound around the shared box. The body does not own it,
                // so it is kept in a list and deleted by hand at the end.
                btCompoundShape* compound = new btCompoundShape();
                compound->addChildShape(btTransform::getIdentity(), &box);
                compounds.push_back(compound);
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound, inertia);
                info.m_startWorldTransform.setOrigin(LinkCentre(chain, link));
                info.m_angularDamping = 0.05f;
                info.m_linearSleepingThreshold = 0.1f;
                info.m_angularSleepingThreshold = 0.1f;
                btRigidBody* body = new btRigidBody(info);
                body->setLinearVelocity(btVector3(1.0f, 0.0f, 0.5f));
                world.addRigidBody(body);
                bodies.push_back(body);
                // The joint frame as seen from this link. The quarter turn about z carries the x
                // axis onto y, which makes the constraint's x axis, its twist, run along the
                // chain. The origin is the link's top, 0.25 above its centre.
                const btTransform own(xToY, btVector3(0.0f, kLinkLength * 0.5f, 0.0f));
                btTransform other;
                // The other frame must mark the same point in space from the second body's side.
                // For link 1 that is the bottom of link 0: 19.75 - 0.25 = 19.5, which equals its
                // own top, 19.25 + 0.25. For link 0 it is the world point at height 20.
                btRigidBody& second = above != nullptr ? *above : fixed;
                if (above != nullptr)
                    other = btTransform(xToY, btVector3(0.0f, -kLinkLength * 0.5f, 0.0f));
                else
                    other = btTransform(xToY, LinkCentre(chain, link) + btVector3(0.0f, kLinkLength * 0.5f, 0.0f));
                btGeneric6DofSpring2Constraint* joint = new btGeneric6DofSpring2Constraint(*body, second, own, other, RO_XYZ);
                // Axes 0 to 2 are the linear ones. Equal lower and upper limits lock them, so the
                // two joint points are held together.
                for (int axis = 0; axis < 3; ++axis)
                    joint->setLimit(axis, 0.0f, 0.0f);
                // The reversed form negates and swaps the pair, because Bullet measures the angle
                // with the opposite sign: -20 .. 70 degrees is stored as -70 .. 20. The two swings
                // below are symmetric, so for them the sign makes no difference.
                joint->setLimitReversed(3, -20.0f * kDegree, 70.0f * kDegree);
                joint->setLimit(4, -40.0f * kDegree, 40.0f * kDegree);
                joint->setLimit(5, -40.0f * kDegree, 40.0f * kDegree);
                // The second argument turns off collisions between the joined bodies. Neighbouring
                // links touch end to end, so contacts would otherwise work against the joint.
                world.addConstraint(joint, true);
                joints.push_back(joint);
                above = body;
            }
        }
        state.ResumeTiming();
        btScalar sink = 0.0f;
        for (int step = 0; step < kStepCount; ++step)
        {
            world.stepSimulation(kFixedStep, 0, kFixedStep);
            for (btRigidBody* body : bodies)
            {
                const btTransform& t = body->getWorldTransform();
                // Summing something from each transform makes the read a real one that the
                // compiler cannot remove once the sum is handed over below.
                sink += t.getOrigin().y() + t.getRotation().w();
            }
        }
        benchmark::DoNotOptimize(sink);
        state.PauseTiming();
        // Taken down in order of dependence: the constraints refer to the bodies and the bodies to
        // the compounds, so each is removed before what it points to.
        for (btGeneric6DofSpring2Constraint* joint : joints)
        {
            world.removeConstraint(joint);
            delete joint;
        }
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
        for (btCompoundShape* compound : compounds)
            delete compound;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepCount);
}
BENCHMARK(RagdollsBullet)->Name("dynamics/ragdolls_50/bullet")->Unit(benchmark::kMillisecond);

// A wavy grid of 101 x 101 vertices: 20,000 triangles.
Mesh* GridMesh()
{
    // 101 x 101 makes 10,201 vertices, few enough for 16-bit indices, and 100 x 100 quads of two
    // triangles each.
    const int side = 101;
    std::vector<Vector3f> vertices;
    // The height follows (7x + 3z) mod 5 in steps of 0.3: vertex (1, 0) gives 2 and so 0.6, vertex
    // (1, 1) gives 0. A step along either axis always changes the remainder, so no two neighbours
    // in a row or column are level.
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            vertices.push_back(Vector3f(x * 0.5f, 0.3f * ((x * 7 + z * 3) % 5), z * 0.5f));
    std::vector<uint16_t> triangles;
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x)
        {
            // The first quad has corners 0, 1, 101 and 102 and becomes (0, 101, 1) and (1, 101,
            // 102). Both triangles wind the same way, facing up.
            const uint16_t a = static_cast<uint16_t>(z * side + x), b = static_cast<uint16_t>(a + 1);
            const uint16_t c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    // The caller owns the mesh and has to destroy it with DestroySingleObject, as both cooking
    // benchmarks do.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->SetVertices(vertices.data(), vertices.size());
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kPrimitiveTriangles);
    return mesh;
}

void CookMeshEngine(benchmark::State& state)
{
    // Comes before the mesh, as it starts the engine that the mesh object is produced in.
    JointWorld world;
    Mesh* mesh = GridMesh();
    for (auto _ : state)
    {
        // Starts from the engine mesh each time, so extraction and welding are repeated and timed
        // in every iteration.
        PhysicsModuleMesh* cooked = CreatePxMeshFromOrvikMesh(*mesh, false, Matrix4x4f::identity, kTransformNoScale);
        if (cooked == nullptr)
        {
            // Leaves the loop instead of returning, so the mesh is still destroyed below.
            state.SkipWithError("the mesh did not cook");
            break;
        }
        state.PauseTiming();
        // The cooked mesh is released with the clock stopped, so only the making of it counts.
        ToTriangleMesh(cooked)->release();
        state.ResumeTiming();
    }
    DestroySingleObject(mesh);
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(CookMeshEngine)->Name("dynamics/cook_mesh_20k/engine")->Unit(benchmark::kMillisecond);

// Bullet's quantized tree over the same welded vertices and triangles.
void CookMeshBullet(benchmark::State& state)
{
    JointWorld world;
    Mesh* mesh = GridMesh();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    // Extraction and welding happen once, ahead of the loop, so what is timed here is the tree
    // alone. The early return has to destroy the mesh itself.
    if (!ExtractDataFromMesh(*mesh, vertices, indices, remap))
    {
        state.SkipWithError("the mesh did not extract");
        DestroySingleObject(mesh);
        return;
    }
    for (auto _ : state)
    {
        // Describes the arrays without copying them: Bullet reads the vertices and indices through
        // these pointers, so both arrays must stay unchanged for as long as the shape is in use.
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint16_t);
        part.m_numVertices = static_cast<int>(vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        part.m_vertexStride = sizeof(Vector3f);
        // The index type must match the 6-byte stride of three 16-bit indices; Bullet would
        // otherwise assume 32-bit ones.
        part.m_indexType = PHY_SHORT;
        btTriangleIndexVertexArray array;
        array.addIndexedMesh(part, PHY_SHORT);
        // The two flags ask for quantized bounds and for the tree to be built at once. The
        // constructor therefore does the measured work, and without the second flag there would be
        // no tree to read back.
        btBvhTriangleMeshShape tree(&array, true, true);
        benchmark::DoNotOptimize(tree.getOptimizedBvh());
    }
    DestroySingleObject(mesh);
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(CookMeshBullet)->Name("dynamics/cook_mesh_20k/bullet")->Unit(benchmark::kMillisecond);
} // namespace
