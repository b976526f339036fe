/*
 * Gives a terrain its physics shapes: a height field for the ground and, while the world plays,
 * primitive shapes for the placed trees. Create is the centre of it: it tears down what exists,
 * builds the height field, joins the heightmap's list of colliders and then calls CreateTrees,
 * which needs the finished ground shape to copy its settings from. Tree actors sit at the
 * terrain's own position and their shapes hold the offsets, so a move only has to give the ground
 * actor and the tree actors the same new pose. Cleanup undoes all of this, and also runs when the
 * terrain data announces its end.
 */
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"

#include <cmath>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Heights are stored up to this value; the height field's scale maps it to
// the terrain's height.
const float kHeightScaleDivisor = 32766.0f;

// One usable collider of a tree prototype's prefab.
struct TreePrototypeCollider
{
    // Gathered once per prototype and used for each of its trees, only while CreateTrees runs. The
    // collider is borrowed from the prefab, and the matrix places it relative to the prefab's
    // root.
    int classID;
    Collider* collider;
    Matrix4x4f matrix;
    int layer;
};

// Registered for kTerrainChanged in InitializeClass with an int parameter, which is why the
// message data is read as an int. The receiver is cast unchecked, so the handler must stay
// registered for this class alone.
void TerrainChangedHandler(void* receiver, int, MessageData& data)
{
    static_cast<TerrainCollider*>(receiver)->TerrainChanged(data.GetData<int>());
}

float Reciprocal(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}
} // namespace

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Node(this), m_TreeActors(label), m_CachedInvSize(1.0f, 1.0f, 1.0f), m_EnableTreeColliders(true)
{
}

TerrainCollider::~TerrainCollider()
{
    CleanupTreeColliders();
}

template <class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)

Object* TerrainCollider::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TerrainCollider, label)(label, mode);
}

void TerrainCollider::RegisterClass()
{
    if (Object::ClassIDToRTTI(56) == nullptr)
        Collider::RegisterClass();
    Object::RegisterClass(154, 56, "TerrainCollider", sizeof(TerrainCollider), PRODUCE, false, false);
}

void TerrainCollider::InitializeClass()
{
    RegisterAllowNameConversion("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    Orvik::GameObject::RegisterMessageHandler(154, kTerrainChanged, TerrainChangedHandler, kMessageParamInt);
}

void RegisterClass_TerrainCollider()
{
    RegisterInitializeClassCallback(154, TerrainCollider::RegisterClass, TerrainCollider::InitializeClass, TerrainCollider::CleanupClass,
                                    nullptr);
}

void TerrainCollider::MainThreadCleanup()
{
    m_Node.RemoveFromList();
    Collider::MainThreadCleanup();
}

void TerrainCollider::SetIsTrigger(bool)
{
    DebugStringToFile("TerrainColliders can no longer act as triggers since Orvik 5.0", 0, __FILE__, __LINE__, kScriptingWarning,
                      GetInstanceID());
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    // Setting the same asset again does not rebuild anything; a caller that wants a rebuild has to
    // go through Create.
    if (data == m_TerrainData)
        return;
    m_TerrainData = data;
    Create(nullptr);
}

// Looks among the loaded objects first and falls back to reading from disk, so a call may load the
// asset. A reference to an object of another type counts as no terrain data, like an id of 0.
TerrainData* TerrainCollider::GetTerrainData() const
{
    const int id = m_TerrainData.GetInstanceID();
    if (id == 0)
        return nullptr;
    Object* object = InstanceIDToObject(id);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(id);
    return object != nullptr && object->IsDerivedFrom(CLASS_TerrainData) ? static_cast<TerrainData*>(object) : nullptr;
}

void TerrainCollider::Create(const Rigidbody* ignore)
{
    // Comes before the checks, so that a missing terrain, manager or height field leaves no tree
    // actors and no list entry behind from the previous terrain.
    Cleanup();
    TerrainData* data = GetTerrainData();
    ITerrainManager* manager = GetITerrainManager();
    if (data == nullptr || manager == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    physx::PxHeightField* field = manager->Heightmap_GetPxHeightField(heightmap);
    if (field == nullptr)
        return;
    // An axis of size 0 (a script may set one) keeps a reciprocal of 0, so
    // that texture coordinates along it stay 0 instead of going infinite.
    const Vector3f size = manager->Heightmap_GetSize(heightmap);
    m_CachedInvSize = Vector3f(Reciprocal(size.x), Reciprocal(size.y), Reciprocal(size.z));
    const Vector3f& scale = heightmap.GetScale();
    // PhysX multiplies each stored sample by the height scale: with scale.y = 600, a sample of
    // 16383 stands 300 units high and 32766 the full 600. Rows run along x and columns along z,
    // hence the order of the last two scales.
    FinalizeCreate(physx::PxHeightFieldGeometry(field, 0, scale.y / kHeightScaleDivisor, scale.x, scale.z), ignore);
    if (m_Shape == nullptr)
        return;
    m_Node.RemoveFromList();
    // Joined only once the shape exists, so a failed build never enters the heightmap's list.
    heightmap.GetTerrainColliders().push_back(m_Node);
    // The flag is read here only; SetEnableTreeColliders stores it without building or releasing
    // trees, so a change shows at the next Create.
    if (m_EnableTreeColliders && IsWorldPlaying())
        CreateTrees();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    CleanupTreeColliders();
    m_Node.RemoveFromList();
}

void TerrainCollider::CleanupTreeColliders()
{
    // Releasing an actor also takes it out of its scene and frees the shapes created on it. Slots
    // are null for grid cells that received no tree. The list is emptied afterwards, so a second
    // call, such as the destructor's after Cleanup, releases nothing twice.
    for (physx::PxRigidActor* actor : m_TreeActors)
        if (actor != nullptr)
            actor->release();
    m_TreeActors.clear_dealloc();
}

void TerrainCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape != nullptr)
        FetchPoseFromTransform();
}

void TerrainCollider::FetchPoseFromTransform()
{
    Transform* transform = QueryTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // Built from the position alone, which leaves the rotation at identity. A position that is NaN
    // or infinite fails isValid, and the actors then keep their last pose.
    const physx::PxTransform pose(ToPx(transform->GetPosition()));
    if (!pose.isValid())
        return;
    m_Shape->getActor()->setGlobalPose(pose, true);
    // The tree shapes are placed relative to the terrain's origin, so their actors must take
    // exactly the ground's pose or the trees would drift off the terrain.
    for (physx::PxRigidActor* actor : m_TreeActors)
        if (actor != nullptr)
            actor->setGlobalPose(pose, true);
}

void TerrainCollider::TerrainChanged(int flags)
{
    if (flags == TerrainData::kDataDestroyed)
        Cleanup();
}

int TerrainCollider::TreeGridSide(int count)
{
    if (count <= 0)
        return 0;
    // ⌈√(n / 64)⌉ as the root in float plus just under one, truncated; the
    // sum is taken in double, where 1 + 0.99999994 stays below 2.
    const float root = std::sqrt(static_cast<float>(count) * 0.015625f);
    return static_cast<int>(static_cast<double>(root) + 0.99999994);
}

// Cells are numbered along x first, then z: with side 4, a tree at x = 0.3, z = 0.6 falls in
// column 1, row 2, cell 9. The side must be at least 1, which holds for a grid sized for one tree
// or more.
int TerrainCollider::TreeCell(int side, const Vector3f& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.z))
        return -1;
    // Positions from data may lie far outside 0..1: clamp before converting.
    const float k = static_cast<float>(side);
    const int column = static_cast<int>(std::fmin(std::fmax(k * position.x, 0.0f), k));
    const int row = static_cast<int>(std::fmin(std::fmax(k * position.z, 0.0f), k));
    const int last = side * side - 1;
    const int cell = column + row * side;
    // At x = 1 and z = 1 a side of 4 gives 4 + 4 * 4 = 20, past the last cell, 15, so the index is
    // clamped. The cell only decides which actor carries the shapes; it does not move the tree.
    return cell < 0 ? 0 : (cell > last ? last : cell);
}

// Works in two passes: it first collects the usable colliders of each prototype, then creates
// shapes for every placed tree from them. It does not release earlier tree actors itself, so the
// actor list has to be empty on entry, as it is when Create calls it after Cleanup.
void TerrainCollider::CreateTrees()
{
    TerrainData* data = GetTerrainData();
    ITerrainManager* manager = GetITerrainManager();
    physx::PxPhysics* physics = GetDynamicsSDK();
    physx::PxScene* scene = GetDynamicsScene();
    Transform* transform = QueryTransform();
    if (data == nullptr || manager == nullptr || physics == nullptr || scene == nullptr || transform == nullptr || m_Shape == nullptr)
        return;
    TreeDatabase& database = data->GetTreeDatabase();
    const dynamic_array<TreePrototype>& prototypes = database.GetTreePrototypes();
    const dynamic_array<TreeInstance>& instances = database.GetInstances();

    // Kept parallel to the prototypes, so that an instance's index selects its entry directly. A
    // prototype without a prefab keeps an empty list, and its trees get no shapes.
    std::vector<std::vector<TreePrototypeCollider>> entries(prototypes.size());
    bool anyEntry = false;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        Orvik::GameObject* prefab = prototypes[i].prefab;
        if (prefab == nullptr)
            continue;
        Transform* root = prefab->QueryComponent<Transform>();
        dynamic_array<Orvik::Component*> found(kMemTempAlloc);
        GetComponentsInChildrenImpl<false>(*prefab, 56, found);
        for (Orvik::Component* component : found)
        {
            if (component->GetGameObjectPtr() == nullptr || !component->GetGameObject().IsActiveIgnoreImplicitPrefab())
                continue;
            // Only the primitive colliders are read as colliders here: the
            // others may not be built as such yet.
            const int classID = component->GetClassID();
            // 65 is the box, 135 the sphere and 136 the capsule, matching the casts made when the
            // shapes are created. A class added here needs its own branch there, since the last
            // branch takes whatever is left for a capsule.
            if (classID != 65 && classID != 135 && classID != 136)
            {
                DebugStringToFile(
                    Format("TerrainCollider: %s is not supported on terrain at the moment.", component->GetClassName()).c_str(), 0,
                    __FILE__, __LINE__, kScriptingWarning, prefab->GetInstanceID());
                continue;
            }
            Collider* collider = static_cast<Collider*>(component);
            if (!collider->GetEnabled())
                continue;
            TreePrototypeCollider entry{classID, collider, Matrix4x4f::identity, collider->GetGameObject().GetLayer()};
            // Relative to the root, so where the prefab itself stands has no effect on its trees.
            // Without a root transform the matrix stays identity.
            if (root != nullptr)
                collider->GetRelativePositionAndRotation(*root, entry.matrix);
            entries[i].push_back(entry);
            anyEntry = true;
        }
    }
    if (!anyEntry)
        return;

    const int side = TreeGridSide(static_cast<int>(instances.size()));
    // One slot per grid cell, null until the first tree lands in it, so empty cells cost no actor.
    m_TreeActors.resize_initialized(static_cast<size_t>(side) * side, nullptr);
    const physx::PxTransform actorPose(ToPx(transform->GetPosition()));
    // Without a material of its own the collider falls back to the first one the PhysX SDK lists.
    physx::PxMaterial* material = GetPxMaterial();
    if (material == nullptr)
        physics->getMaterials(&material, 1, 0);
    const Vector3f size = manager->Heightmap_GetSize(data->GetHeightmap());
    const physx::PxFilterData simulationFilter = m_Shape->getSimulationFilterData();
    const physx::PxFilterData queryFilter = m_Shape->getQueryFilterData();

    for (const TreeInstance& instance : instances)
    {
        // An index that names no prototype, or a position that is not
        // finite, is data gone wrong: that tree gets no collider.
        if (instance.index < 0 || static_cast<size_t>(instance.index) >= entries.size())
            continue;
        const Vector3f& p = instance.position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        // The position has been found finite, so TreeCell cannot return -1 here and the result is
        // a valid index.
        const int cell = TreeCell(side, p);
        if (m_TreeActors[cell] == nullptr)
        {
            physx::PxRigidStatic* actor = physics->createRigidStatic(actorPose);
            if (actor == nullptr)
            {
                DebugStringToFile("Could not create tree colliders. Maybe there are more trees than PhysX can handle?", 0, __FILE__,
                                  __LINE__, kError, GetInstanceID());
                // Drops the trees already built as well, so a failure leaves no tree colliders
                // instead of part of them. The ground shape stays.
                CleanupTreeColliders();
                return;
            }
            scene->addActor(*actor);
            // Stored before any shape is made, so that CleanupTreeColliders finds this actor if a
            // shape fails below.
            m_TreeActors[cell] = actor;
        }
        physx::PxRigidActor& actor = *m_TreeActors[cell];
        const Vector3f s(instance.widthScale, instance.heightScale, instance.widthScale);
        for (const TreePrototypeCollider& entry : entries[instance.index])
        {
            const Vector3f t = entry.matrix.GetPosition();
            // The instance's position is a fraction of the terrain's size, while the collider's
            // offset is in units and grows with the tree. With size.y = 600, p.y = 0.1, an offset
            // of 2 and a height scale of 1.5, y is 3 + 60 = 63. The rotation below comes from the
            // prefab's matrix alone.
            const Vector3f position(s.x * t.x + p.x * size.x, s.y * t.y + p.y * size.y, s.z * t.z + p.z * size.z);
            Quaternionf rotation;
            MatrixToQuaternion(entry.matrix, rotation);
            physx::PxShape* shape = nullptr;
            const physx::PxShapeFlags flags =
                physx::PxShapeFlag::eSIMULATION_SHAPE | physx::PxShapeFlag::eSCENE_QUERY_SHAPE | physx::PxShapeFlag::eVISUALIZATION;
            if (entry.classID == 65)
                shape = actor.createShape(physx::PxBoxGeometry(ToPx(static_cast<BoxCollider*>(entry.collider)->GetGlobalExtents(s))),
                                          &material, 1, flags);
            else if (entry.classID == 135)
                shape = actor.createShape(physx::PxSphereGeometry(static_cast<SphereCollider*>(entry.collider)->GetScaledRadius(s)),
                                          &material, 1, flags);
            else
            {
                const Vector2f extents = static_cast<CapsuleCollider*>(entry.collider)->GetGlobalExtents(s);
                // PhysX takes the radius and half the length of the cylinder between the caps, so
                // the second extent is halved.
                shape = actor.createShape(physx::PxCapsuleGeometry(extents.x, 0.5f * extents.y), &material, 1, flags);
            }
            if (shape == nullptr)
            {
                ErrorString("Could not create tree colliders. Maybe there are more Trees than PhysX can handle?");
                CleanupTreeColliders();
                return;
            }
            shape->setLocalPose(ToPxPose(position, rotation));
            // The ground shape's flags replace those passed at creation, so trees take part in
            // simulation and queries just as the ground does.
            shape->setFlags(m_Shape->getFlags());
            // PhysX requires the contact offset to exceed the rest offset, which starts at 0 on a
            // new shape, so the contact offset is set first.
            shape->setContactOffset(m_Shape->getContactOffset());
            shape->setRestOffset(m_Shape->getRestOffset());
            // Sharing the ground shape's user data makes a hit on a tree lead to the same owner as
            // a hit on the ground.
            shape->userData = m_Shape->userData;
            physx::PxFilterData filter = simulationFilter;
            // Only the low byte, the layer, is replaced; the other bits and words stay the
            // ground's. A word of 0x1208 with layer 11 becomes 0x120B, so the tree filters by its
            // prefab collider's layer. The query filter needs the same change, or queries and
            // contacts would disagree about the layer.
            filter.word0 = (filter.word0 & ~0xFFu) | (static_cast<UInt32>(entry.layer) & 0xFFu);
            shape->setSimulationFilterData(filter);
            filter = queryFilter;
            filter.word0 = (filter.word0 & ~0xFFu) | (static_cast<UInt32>(entry.layer) & 0xFFu);
            shape->setQueryFilterData(filter);
        }
    }
}
