// The terrain collider: its height-field shape over the terrain asset, its
// rebuilds and clean-ups, the tree grid and the tree shapes, its pose, and
// the module's interface.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxQueryFiltering.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainModule.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every log entry while it lives, kept off the console.
class LogRecorder
{
public:
    LogRecorder()
    {
        s_Current = this;
        RegisterLogToConsole(&LogRecorder::OnEntry);
    }
    ~LogRecorder()
    {
        UnregisterLogToConsole(&LogRecorder::OnEntry);
        s_Current = nullptr;
    }
    // Compares whole texts, so the message must be given without the line break that OnEntry
    // strips.
    int Count(const std::string& message) const
    {
        int count = 0;
        for (const auto& entry : m_Entries)
            count += entry.first == message;
        return count;
    }
    // Tests the kError bit of the mode, as an entry's mode can carry other bits beside it.
    int Errors() const
    {
        int count = 0;
        for (const auto& entry : m_Entries)
            count += (entry.second & kError) != 0;
        return count;
    }

private:
    static void OnEntry(const std::string& message, int, const char*, int, int mode, int, int, LogEntryReportCallback)
    {
        // One trailing line break is dropped, so that Count can be given a message as the engine
        // code words it.
        std::string text = message;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (s_Current != nullptr)
            s_Current->m_Entries.emplace_back(text, mode);
    }
    // The log callback takes no user pointer, so the entries find their recorder through this
    // static. Only one recorder may live at a time: a second would take over the entries and leave
    // null behind when it goes.
    static inline LogRecorder* s_Current = nullptr;
    // As a member it is built before the constructor registers the callback and goes after the
    // destructor has unregistered it, so the capture spans the whole recording.
    LogCapture m_Quiet{LogCapture::kConsole};
    std::vector<std::pair<std::string, int>> m_Entries;
};

// A physics manager in its context slot while it lives.
class ScopedPhysicsManager
{
public:
    ScopedPhysicsManager()
        : manager(static_cast<PhysicsManager*>(Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered)))
    {
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    }
    ~ScopedPhysicsManager() { DestroySingleObject(manager); }
    PhysicsManager* operator->() const { return manager; }

    PhysicsManager* manager;
};

void RegisterTerrainPhysicsTestClasses()
{
    RegisterAllClasses();
    ClassRegistrationContext context;
    RegisterModuleClasses_Physics(context);
    RegisterModuleClasses_Terrain(context);
    RegisterModuleClasses_TerrainPhysics(context);
}

// The fixture: classes and modules are set up once for the suite, while each test gets its own
// physics manager and its own list of made objects. Objects made through the Make helpers are
// recorded by ID and destroyed in TearDown, so a test need not clean them up itself.
class TerrainColliderTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        RegisterEngineClassesOnce(RegisterTerrainPhysicsTestClasses);
        InitializeStdConverters();
        Orvik::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
        InitializeModule_Physics();
        PhysicsManager::InitializeClass();
        InitializeModule_Terrain();
        InitializeModule_TerrainPhysics();
    }
    static void TearDownTestSuite()
    {
        // The modules go in the reverse of the order they were set up in: terrain physics first,
        // physics last.
        CleanupModule_TerrainPhysics();
        CleanupModule_Terrain();
        PhysicsManager::CleanupClass();
        CleanupModule_Physics();
    }

protected:
    void TearDown() override
    {
        // The flag is global; it is put back so that the next test starts with a world that does
        // not play.
        SetIsWorldPlaying(false);
        // By ID: a parent takes its children (and a game object its
        // components, cleaned up) with it.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        // Nothing a test made stays in the scene.
        EXPECT_EQ(gPhysicsScene->getNbActors(physx::PxActorTypeFlag::eSTATIC_ACTOR), 0u);
    }

    // A terrain of about side × side heights over `size`, heights (0 … 1 of
    // the height) from a function of the normalised position.
    TerrainData& MakeData(int side, const Vector3f& size, const std::function<float(float u, float v)>& height = nullptr)
    {
        TerrainData& data = *static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
        // The ID is kept and not the pointer, since an ID can still be looked up after the object
        // has gone.
        objects.push_back(data.GetInstanceID());
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(side);
        heightmap.SetSize(size);
        // Without a function the heights stay as SetResolution and SetSize leave them. With one,
        // the resolution must already be set, because SetHeights sizes its samples by it.
        if (height)
            SetHeights(data, height);
        return data;
    }

    // Fills the whole heightmap, one row of x after another along z. Dividing by w - 1 puts the
    // first sample at 0 and the last at 1: with 33 columns, column 8 gets u = 8 / 32 = 0.25. The
    // map needs at least two samples each way.
    static void SetHeights(TerrainData& data, const std::function<float(float u, float v)>& height)
    {
        Heightmap& heightmap = data.GetHeightmap();
        const int w = heightmap.GetWidth(), h = heightmap.GetHeight();
        std::vector<float> values(static_cast<size_t>(w) * h);
        for (int x = 0; x < w; ++x)
            for (int z = 0; z < h; ++z)
                values[static_cast<size_t>(z) * w + x] = height(static_cast<float>(x) / (w - 1), static_cast<float>(z) / (h - 1));
        heightmap.SetHeights(0, 0, w, h, values.data(), false);
    }

    Orvik::GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        objects.push_back(go.GetInstanceID());
        // The position is set before a caller adds components, so a collider added later starts at
        // the right place.
        go.GetComponent<Transform>().SetPosition(position);
        return go;
    }

    // Class 154 is the one cast to TerrainCollider throughout. With null data the component is
    // added but gets no terrain, the state the first test looks at.
    TerrainCollider& MakeCollider(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Orvik::GameObject& go = MakeObject("Terrain", position);
        TerrainCollider& collider = *static_cast<TerrainCollider*>(ProduceAndAddComponent(go, 154, nullptr));
        if (data != nullptr)
            collider.SetTerrainData(data);
        return collider;
    }

    // A prefab whose child at `offset` carries a collider of the class.
    Orvik::GameObject& MakePrefab(int colliderClass, const Vector3f& offset = Vector3f(0, 0, 0), int layer = 0)
    {
        // The collider sits on a child and not on the root, so a tree shape is right only if the
        // child's offset within the prefab is taken into account. kKeepLocalValues makes that
        // offset the child's local position under the root.
        Orvik::GameObject& root = MakeObject("Tree");
        Orvik::GameObject& child = MakeObject("Trunk", offset);
        child.GetComponent<Transform>().SetParent(&root.GetComponent<Transform>(), kKeepLocalValues);
        child.SetLayer(layer);
        ProduceAndAddComponent(child, colliderClass, nullptr);
        return root;
    }

    // Replaces both the prototypes and the trees; a tree's index counts into `prefabs` in the
    // order given. The colliders are not told, so a test sets the trees before it makes the
    // collider or calls Create afterwards.
    void SetTrees(TerrainData& data, const std::vector<Orvik::GameObject*>& prefabs, const std::vector<TreeInstance>& trees)
    {
        dynamic_array<TreePrototype> prototypes;
        for (Orvik::GameObject* prefab : prefabs)
        {
            TreePrototype prototype;
            prototype.prefab = prefab;
            prototypes.push_back(prototype);
        }
        data.GetTreeDatabase().GetTreePrototypes() = prototypes;
        dynamic_array<TreeInstance>& instances = data.GetTreeDatabase().GetInstances();
        instances.clear();
        for (const TreeInstance& tree : trees)
            instances.push_back(tree);
    }

    // The position is a fraction of the terrain's size: (0.5, 0.2, 0.25) on a terrain of 100 x 10
    // x 100 stands at (50, 2, 25).
    static TreeInstance Tree(const Vector3f& position, int index = 0, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = width;
        tree.heightScale = height;
        tree.index = index;
        return tree;
    }

    // The nearest hit of a ray straight down from high above.
    bool RayDown(float x, float z, physx::PxRaycastHit& hit, UInt32 layerMask = 0xFFFFFFFFu)
    {
        RaycastHit out;
        // The ray starts at y = 500 and is 1000 long, so it reaches down to y = -500. On a miss
        // neither `hit` nor lastCollider is touched, and both keep what an earlier ray left.
        if (!physics->Raycast(Ray(Vector3f(x, 500.0f, z), Vector3f(0, -1, 0)), 1000.0f, out, layerMask))
            return false;
        hit.position = ToPx(out.point);
        // Only the position is filled in from the engine's hit; the collider is handed over in
        // lastCollider instead.
        hit.shape = nullptr;
        lastCollider = out.collider;
        return true;
    }

    // An entry of the tree actors may be null, so each is tested before its shapes are counted.
    int ShapeCount(const TerrainCollider& collider) const
    {
        int count = 0;
        for (physx::PxRigidActor* actor : collider.GetTreeActors())
            count += actor != nullptr ? static_cast<int>(actor->getNbShapes()) : 0;
        return count;
    }

    // Being a member, the manager is there before the test body runs and goes only after TearDown
    // has destroyed the objects and looked at the scene.
    ScopedPhysicsManager physics;
    // Instance IDs in the order of making; TearDown walks them backwards.
    std::vector<int> objects;
    // The collider of the last ray that hit, set by RayDown.
    Collider* lastCollider = nullptr;
};
} // namespace

TEST_F(TerrainColliderTest, WithoutDataThereIsNoShapeAndTheSameDataAgainRebuildsNothing)
{
    LogRecorder log;
    TerrainCollider& empty = MakeCollider(nullptr);
    // Create is called outright, to show that building without data leaves the shape null.
    empty.Create(nullptr);
    EXPECT_EQ(empty.GetShape(), nullptr);
    EXPECT_EQ(empty.GetTerrainData(), nullptr);

    TerrainData& data = MakeData(5, Vector3f(8, 4, 8));
    TerrainCollider& collider = MakeCollider(&data);
    physx::PxShape* shape = collider.GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getGeometryType(), physx::PxGeometryType::eHEIGHTFIELD);
    EXPECT_EQ(collider.GetTerrainData(), &data);
    // The full height of 4 is spread over 32766 steps of a height sample, so one step is about
    // 0.000122 units.
    EXPECT_FLOAT_EQ(shape->getGeometry().heightField().heightScale, 4.0f / 32766.0f);
    const physx::PxHeightFieldGeometry geometry = shape->getGeometry().heightField();
    // The samples have one gap fewer than their number, and the gaps together must span the size.
    // Five samples over 8 units would give a spacing of 8 / 4 = 2.
    EXPECT_FLOAT_EQ(geometry.rowScale * static_cast<float>(data.GetHeightmap().GetWidth() - 1), 8.0f);
    EXPECT_FLOAT_EQ(geometry.columnScale * static_cast<float>(data.GetHeightmap().GetHeight() - 1), 8.0f);
    // The unchanged shape pointer shows that setting the same data again did not rebuild.
    collider.SetTerrainData(&data);
    EXPECT_EQ(collider.GetShape(), shape);

    // The request is refused with one log message that is not an error, and the flag stays false.
    collider.SetIsTrigger(true);
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_EQ(log.Count("TerrainColliders can no longer act as triggers since Orvik 5.0"), 1);
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(TerrainColliderTest, RaysMeetTheHeightsAndFollowTheirChangesUntilTheDataGoes)
{
    // A ramp along X: height 0 at x = 0 up to 10 at x = 100.
    TerrainData& data = MakeData(33, Vector3f(100, 10, 100), [](float u, float) { return u; });
    // The terrain is placed by its corner, so from (-50, 2, -50) it covers -50 to 50 along X and
    // Z, and its heights start at y = 2.
    TerrainCollider& collider = MakeCollider(&data, Vector3f(-50, 2, -50));
    // Makes the game object a user of the data, which is how the NotifyUsers call below reaches
    // the collider.
    data.AddUser(&collider.GetGameObject());
    ASSERT_NE(collider.GetShape(), nullptr);
    physx::PxRaycastHit hit;
    // World x = -25 lies 25 units in from the corner, where the ramp is 0.25 * 10 = 2.5 high; the
    // terrain's own height of 2 is added.
    ASSERT_TRUE(RayDown(-25.0f, 0.0f, hit));
    EXPECT_NEAR(hit.position.y, 2.0f + 2.5f, 1e-3f);
    EXPECT_EQ(lastCollider, &collider);
    EXPECT_FLOAT_EQ(collider.GetCachedInvSize().x, 0.01f);

    // New heights rebuild the shape through the heightmap's list.
    SetHeights(data, [](float, float) { return 0.5f; });
    // The field is now flat at half of its height of 10, so the hit is at 2 + 5 = 7. No call on
    // the collider is needed in between.
    ASSERT_TRUE(RayDown(-25.0f, 0.0f, hit));
    EXPECT_NEAR(hit.position.y, 2.0f + 5.0f, 1e-3f);

    // A change to the trees must leave the height field in place.
    collider.TerrainChanged(TerrainData::kTreesChanged);
    EXPECT_NE(collider.GetShape(), nullptr);
    // Once the data is gone the shape must go too, or it would go on answering rays for a terrain
    // that no longer exists; the ray below now finds nothing.
    data.NotifyUsers(TerrainData::kDataDestroyed);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_FALSE(RayDown(-25.0f, 0.0f, hit));
}

TEST_F(TerrainColliderTest, AnAxisOfSizeZeroKeepsAReciprocalOfZero)
{
    // The kit refuses a field of no extent; the reciprocals stay finite.
    LogRecorder log;
    TerrainData& data = MakeData(5, Vector3f(8, 10, 100));
    // The size starts out valid and only then loses its X extent, before any collider uses the
    // data.
    data.GetHeightmap().SetSize(Vector3f(0, 10, 100));
    TerrainCollider& collider = MakeCollider(&data);
    // A plain 1 / 0 would give infinity here. The other axes keep their true reciprocals, 1 / 10
    // and 1 / 100.
    EXPECT_EQ(collider.GetCachedInvSize().x, 0.0f);
    EXPECT_FLOAT_EQ(collider.GetCachedInvSize().y, 0.1f);
    EXPECT_FLOAT_EQ(collider.GetCachedInvSize().z, 0.01f);
}

// The grid functions are static and work on numbers alone, so this test does without the fixture.
TEST(TerrainColliderGrid, AboutSixtyFourTreesShareACell)
{
    // The expected sides fit the square root of trees / 64, rounded up: 64 trees give 1, 65 give
    // just over 1 and so 2, 256 give exactly 2 and 257 give 3. No trees give no grid.
    const struct
    {
        int trees, side;
    } sides[] = {{0, 0}, {1, 1}, {64, 1}, {65, 2}, {100, 2}, {256, 2}, {257, 3}};
    for (const auto& c : sides)
        EXPECT_EQ(TerrainCollider::TreeGridSide(c.trees), c.side) << c.trees << " trees";

    // On a grid of side 3 the cell is column + 3 * row, with the column from x and the row from z:
    // x = 0.5 gives column 1, z = 0.5 gives row 1 and so cell 3. Finite positions off the terrain
    // are clamped to the border cells, so (1, 0, 1) lands in 8 and not beyond the grid. Non-finite
    // ones give -1.
    const struct
    {
        Vector3f position;
        int cell;
    } cells[] = {
        {Vector3f(0, 0, 0), 0},       {Vector3f(1, 0, 1), 8},      {Vector3f(0.5f, 0, 0.1f), 1},
        {Vector3f(0.1f, 0, 0.5f), 3}, {Vector3f(-1e30f, 0, 0), 0}, {Vector3f(1e30f, 0, 1e30f), 8},
        {Vector3f(kNaN, 0, 0), -1},   {Vector3f(0, 0, kInf), -1},  {Vector3f(-kInf, 0, 0.5f), -1},
    };
    for (const auto& c : cells)
        EXPECT_EQ(TerrainCollider::TreeCell(3, c.position), c.cell) << c.position.x << ", " << c.position.z;
}

TEST_F(TerrainColliderTest, TreeCollidersExistWhileTheWorldPlaysAndAreEnabled)
{
    TerrainData& data = MakeData(5, Vector3f(100, 10, 100));
    Orvik::GameObject& prefab = MakePrefab(65);
    std::vector<TreeInstance> trees;
    // Ten by ten trees at 0 to 0.9 each way. A hundred trees make a grid of side 2, so each of the
    // four cells gets 25.
    for (int i = 0; i < 100; ++i)
        trees.push_back(Tree(Vector3f((i % 10) / 10.0f, 0, (i / 10) / 10.0f)));
    SetTrees(data, {&prefab}, trees);

    TerrainCollider& collider = MakeCollider(&data);
    // The collider was made while the world was not playing, so it has its terrain but no tree
    // actors.
    EXPECT_TRUE(collider.GetTreeActors().empty());
    SetIsWorldPlaying(true);
    // Create builds the collider anew, now with the playing flag set; the calls further down do
    // the same after each change.
    collider.Create(nullptr);
    EXPECT_EQ(collider.GetTreeActors().size(), 4u);
    EXPECT_EQ(ShapeCount(collider), 100);

    collider.SetEnableTreeColliders(false);
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeActors().empty());

    // No trees at all: no actors, even with collider prefabs.
    collider.SetEnableTreeColliders(true);
    SetTrees(data, {&prefab}, {});
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeActors().empty());
}

TEST_F(TerrainColliderTest, ATreeShapeTakesTheInstanceScalesAndThePrefabColliderPose)
{
    LogRecorder log;
    TerrainData& data = MakeData(5, Vector3f(100, 10, 100));
    Orvik::GameObject& prefab = MakePrefab(65, Vector3f(0, 1, 0), 9);
    // A second collider in the prefab, on its root and of a kind that trees do not support: it
    // must add one message and no shape.
    ProduceAndAddComponent(prefab, CLASS_MeshCollider, nullptr);
    // The first tree is good, with width scale 2 and height scale 3; the second names prototype 7
    // where there is only one, and the third has no usable position.
    SetTrees(data, {&prefab}, {Tree(Vector3f(0.5f, 0.2f, 0.25f), 0, 2.0f, 3.0f), Tree(Vector3f(1, 0, 1), 7), Tree(Vector3f(kNaN, 0, 0))});
    SetIsWorldPlaying(true);
    TerrainCollider& collider = MakeCollider(&data, Vector3f(10, 0, 0));

    // Three trees fit a grid of side 1, hence the single actor.
    ASSERT_EQ(collider.GetTreeActors().size(), 1u);
    physx::PxRigidActor* actor = collider.GetTreeActors()[0];
    ASSERT_NE(actor, nullptr);
    // The bad index and the non-finite position make no shape.
    ASSERT_EQ(actor->getNbShapes(), 1u);
    physx::PxShape* shape = nullptr;
    actor->getShapes(&shape, 1, 0);
    physx::PxBoxGeometry box;
    ASSERT_TRUE(shape->getBoxGeometry(box));
    // A box of half size 0.5 is scaled by the tree: 0.5 * 2 = 1 across and 0.5 * 3 = 1.5 up.
    EXPECT_NEAR(box.halfExtents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(box.halfExtents.y, 1.5f, 1e-5f);
    EXPECT_NEAR(box.halfExtents.z, 1.0f, 1e-5f);
    const physx::PxTransform local = shape->getLocalPose();
    // The pose is relative to the actor, so the terrain's own offset of 10 along X does not show
    // in it. Up, the child's offset of 1 is scaled by 3 and added to the tree's foot at 0.2 * 10 =
    // 2, which makes 5.
    EXPECT_NEAR(local.p.x, 50.0f, 1e-4f);
    EXPECT_NEAR(local.p.y, 3.0f + 2.0f, 1e-4f);
    EXPECT_NEAR(local.p.z, 25.0f, 1e-4f);
    // The shape points back to the terrain collider and not to the prefab's, so that queries
    // report the terrain.
    EXPECT_EQ(shape->userData, static_cast<void*>(&collider));
    // The low byte of the first filter word holds the layer, here the 9 of the prefab's child.
    EXPECT_EQ(shape->getQueryFilterData().word0 & 0xFFu, 9u);
    EXPECT_EQ(log.Count("TerrainCollider: MeshCollider is not supported on terrain at the moment."), 1);

    // A ray onto the tree reports the terrain collider; one that leaves the
    // tree's layer out passes to the terrain below it.
    physx::PxRaycastHit hit;
    // In the world the tree stands at x = 10 + 50 = 60. Its box is centred at y = 5 and reaches
    // 1.5 higher, so the ray stops at 6.5.
    ASSERT_TRUE(RayDown(60.0f, 25.0f, hit));
    EXPECT_NEAR(hit.position.y, 6.5f, 1e-3f);
    EXPECT_EQ(lastCollider, &collider);
    // The mask has every bit but 9, so the tree is skipped while the terrain, on another layer, is
    // still hit.
    ASSERT_TRUE(RayDown(60.0f, 25.0f, hit, ~(1u << 9)));
    EXPECT_NEAR(hit.position.y, 0.0f, 1e-3f);
}

TEST_F(TerrainColliderTest, MovingTheTerrainMovesEveryActorAndRotatingItTurnsNone)
{
    TerrainData& data = MakeData(5, Vector3f(100, 10, 100));
    Orvik::GameObject& prefab = MakePrefab(135);
    std::vector<TreeInstance> trees;
    // With 65 trees, one more than a single cell is meant for, the grid has side 2. The eight
    // columns and nine rows are spread so that all four cells hold trees and none of the actors is
    // null.
    for (int i = 0; i < 65; ++i)
        trees.push_back(Tree(Vector3f((i % 8) / 8.0f, 0, (i / 8) / 9.0f)));
    SetTrees(data, {&prefab}, trees);
    SetIsWorldPlaying(true);
    TerrainCollider& collider = MakeCollider(&data);
    ASSERT_EQ(collider.GetTreeActors().size(), 4u);

    Transform& transform = collider.GetComponent<Transform>();
    transform.SetPosition(Vector3f(5, 6, 7));
    Quaternionf turn;
    turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f);
    transform.SetRotation(turn);
    // The terrain's own actor is reached through its shape and checked together with the four tree
    // actors, five in all.
    std::vector<physx::PxRigidActor*> actors{collider.GetShape()->getActor()};
    for (physx::PxRigidActor* actor : collider.GetTreeActors())
        if (actor != nullptr)
            actors.push_back(actor);
    ASSERT_EQ(actors.size(), 5u);
    for (physx::PxRigidActor* actor : actors)
    {
        const physx::PxTransform pose = actor->getGlobalPose();
        EXPECT_NEAR(pose.p.x, 5.0f, 1e-5f);
        EXPECT_NEAR(pose.p.y, 6.0f, 1e-5f);
        EXPECT_NEAR(pose.p.z, 7.0f, 1e-5f);
        // A rotation with w equal to 1 is no turn at all: the actors follow the position of the
        // transform but not its rotation.
        EXPECT_EQ(pose.q.w, 1.0f);
    }
}

TEST_F(TerrainColliderTest, TheModuleAttachesAColliderOverTheData)
{
    // SetUpTestSuite published the module, so the interface must be there before it can be called.
    ASSERT_NE(GetITerrainPhysics(), nullptr);
    TerrainData& data = MakeData(5, Vector3f(8, 4, 8));
    Orvik::GameObject& go = MakeObject("Terrain");
    GetITerrainPhysics()->AttachTerrainCollider(go, data);
    TerrainCollider* collider = go.QueryComponent<TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetTerrainData(), &data);
    // The shape exists without a call to Create here: attaching the component and giving it the
    // data is enough.
    EXPECT_NE(collider->GetShape(), nullptr);
}

TEST_F(TerrainColliderTest, AHitsTextureCoordinateIsWhereItLiesAcrossTheTerrain)
{
    TerrainData& data = MakeData(33, Vector3f(100, 10, 100), [](float, float) { return 0.3f; });
    TerrainCollider& collider = MakeCollider(&data);
    // Both colliders share one data object, but the second lies from -100 to 0 along X, so that
    // the rays below can tell them apart.
    TerrainCollider& moved = MakeCollider(&data, Vector3f(-100, 1, 20));
    const struct
    {
        TerrainCollider* collider;
        Vector3f point;
        float u, v;
    } cases[] = {{&collider, Vector3f(25, 3, 50), 0.25f, 0.5f},
                 {&collider, Vector3f(100, 3, 0), 1.0f, 0.0f},
                 {&moved, Vector3f(-90, 4, 95), 0.1f, 0.75f}};
    // The coordinate is the distance from the terrain's corner divided by its size. For the moved
    // terrain, x = -90 gives (-90 + 100) / 100 = 0.1 and z = 95 gives (95 - 20) / 100 = 0.75. The
    // other arguments are the same in each call, so the collider and the point alone make the
    // difference.
    for (const auto& c : cases)
    {
        const Vector2f uv = CalculateRaycastTexcoord(c.collider, Vector2f(0, 0), c.point, 0, 0);
        EXPECT_NEAR(uv.x, c.u, 1e-5f) << c.point.x << ", " << c.point.z;
        EXPECT_NEAR(uv.y, c.v, 1e-5f) << c.point.x << ", " << c.point.z;
    }
    // Rays onto either terrain give their hits' coordinates.
    const struct
    {
        Vector3f from;
        TerrainCollider* collider;
        float height, u, v;
    } rays[] = {{Vector3f(25, 50, 50), &collider, 3.0f, 0.25f, 0.5f}, {Vector3f(-90, 50, 95), &moved, 4.0f, 0.1f, 0.75f}};
    // The field is flat at 0.3 * 10 = 3, and the moved terrain stands 1 higher, so its hit is at
    // 4.
    for (const auto& r : rays)
    {
        RaycastHit hit;
        ASSERT_TRUE(physics->Raycast(Ray(r.from, Vector3f(0, -1, 0)), 100.0f, hit, 0xFFFFFFFFu)) << r.from.x;
        EXPECT_EQ(hit.collider, r.collider);
        EXPECT_NEAR(hit.point.y, r.height, 1e-3f);
        const Vector2f uv = CalculateRaycastTexcoord(hit.collider, Vector2f(0, 0), hit.point, 0, 0);
        EXPECT_NEAR(uv.x, r.u, 1e-4f);
        EXPECT_NEAR(uv.y, r.v, 1e-4f);
    }
    // Other colliders have none.
    EXPECT_EQ(CalculateRaycastTexcoord(nullptr, Vector2f(0, 0), Vector3f(1, 2, 3), 0, 0), Vector2f(0, 0));
}

TEST_F(TerrainColliderTest, ASphereDroppedOnASlopeComesToRestOnTheSurface)
{
    // A slope rising 20 over 100 along X (about 11 degrees), gentler than
    // the friction holds; the sphere cannot roll, so it settles where it lands.
    TerrainData& data = MakeData(33, Vector3f(100, 20, 100), [](float u, float) { return u; });
    MakeCollider(&data, Vector3f(-50, 0, -50));
    // The job system and the time manager must be in place before the first FixedUpdate; both are
    // taken down at the end of the test.
    CreateJobSystem(0);
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetFixedDeltaTime(0.02f);

    const float radius = 0.5f;
    Orvik::GameObject& ball = MakeObject("Ball", Vector3f(0.3f, 13.0f, 0.7f));
    static_cast<SphereCollider*>(ProduceAndAddComponent(ball, CLASS_SphereCollider, nullptr))->SetRadius(radius);
    Rigidbody& body = *static_cast<Rigidbody*>(ProduceAndAddComponent(ball, CLASS_Rigidbody, nullptr));
    body.SetFreezeRotation(true);
    int steps = 0;
    // At least eleven steps run before sleep can end the loop, so a body that has barely started
    // is not taken for one at rest. The limit of 400 steps of 0.02 is 8 seconds of simulated time.
    for (; steps < 400 && !(steps > 10 && body.IsSleeping()); ++steps)
        physics->FixedUpdate();

    const Vector3f centre = ball.GetComponent<Transform>().GetPosition();
    // It fell: it started 3 units above the surface under it.
    EXPECT_LT(centre.y, 12.0f);
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.05f) << steps << " steps";
    // The distance from the centre to the plane of the slope is the radius.
    const float surface = (centre.x + 50.0f) * 0.2f;
    // Dividing the vertical gap by sqrt(1.04), about 1.02, gives the distance at right angles to
    // the slope. A sphere of radius 0.5 that touches it therefore has its centre about 0.51
    // straight above the surface.
    const float distance = (centre.y - surface) / std::sqrt(1.0f + 0.2f * 0.2f);
    EXPECT_NEAR(distance, radius, 0.01f) << centre.x << ", " << centre.y << ", " << centre.z;

    // The slot is cleared first, so that it never points to a destroyed manager. The checks above
    // are all EXPECTs, which do not leave the test, so this clean-up runs even when one fails.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
    DestroyJobSystem();
}
