/*
 * Keeps a terrain's tree prototypes and instances, and turns each prototype's prefab into data
 * ready for drawing. RefreshPrototypes resolves every prefab into a mesh tree with its own
 * material copies or into a level-of-detail tree, and leaves an invalid entry where that fails.
 * Instances point to prototypes by index, so the resolved list stays parallel to the stored one.
 * Edits to the instances go through ValidateTrees, except in SetTree, and the terrain's users are
 * notified after the data has changed. Material copies are owned here and have to be released
 * through MainThreadCleanup.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(TreeInstance) == 40, "a tree instance is its nine stored fields and the renderer's scratch distance");

namespace
{
constexpr int kRuntimeHideFlags = 61;

void WarnPrefab(const char* format, const Orvik::GameObject& prefab)
{
    DebugStringToFile(Format(format, prefab.GetName()).c_str(), 0, __FILE__, __LINE__, kScriptingWarning, prefab.GetInstanceID());
}

// Gives null for an unset reference, a missing object or one of another class. The cast is
// unchecked, so classID must be the class ID of T or of a class derived from it.
template <class T> T* Resolve(const PPtr<T>& reference, int classID)
{
    if (reference.GetInstanceID() == 0)
        return nullptr;
    Object* object = InstanceIDToObject(reference.GetInstanceID());
    return object && object->IsDerivedFrom(classID) ? static_cast<T*>(object) : nullptr;
}

// False (with its warning) for an empty list or a missing material.
bool CheckMaterials(const Renderer& renderer, const Orvik::GameObject& prefab)
{
    if (renderer.GetMaterialCount() == 0)
    {
        WarnPrefab("The tree %s couldn't be instanced because it has no material.", prefab);
        return false;
    }
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        if (!Resolve(renderer.GetMaterial(i), CLASS_Material))
        {
            WarnPrefab("The tree %s couldn't be instanced because one of the materials is missing.", prefab);
            return false;
        }
    return true;
}

// Uses the component's own local transform only, without its parents' transforms; without a
// transform the result is the identity.
Matrix4x4f LocalMatrixOf(const Orvik::Component& component)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (Transform* transform = component.QueryComponent<Transform>())
        matrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale());
    return matrix;
}

// Destroys the copy at `index` unless someone else did already.
void DestroyCopy(dynamic_array<Material*>& copies, dynamic_array<int>& ids, size_t index)
{
    // A reference into the array, so that setting it to null below clears the slot itself.
    Material*& material = copies[index];
    const int id = index < ids.size() ? ids[index] : 0;
    // The object may have been destroyed elsewhere, leaving a stale pointer. The recorded ID is
    // looked up and only the addresses are compared, so the old pointer is not followed. With no
    // ID recorded, the pointer alone decides.
    if (material != nullptr && (id == 0 || Object::IDToPointer(id) == material))
        DestroySingleObject(material);
    material = nullptr;
    if (index < ids.size())
        ids[index] = 0;
}

void DestroyCopies(dynamic_array<Material*>& copies, dynamic_array<int>& ids)
{
    for (size_t i = 0; i < copies.size(); ++i)
        DestroyCopy(copies, ids, i);
}
} // namespace

// --- Prototype -------------------------------------------------------------

bool TreeDatabase::Prototype::Set(const PPtr<Orvik::GameObject>& prefabReference, float bend, const TerrainData& terrainData)
{
    // The prototype stays invalid until every check of its branch has passed, so an early return
    // leaves no half-accepted kind behind.
    kind = kInvalidTree;
    Orvik::GameObject* prefab = Resolve(prefabReference, CLASS_GameObject);
    if (!prefab)
    {
        DebugStringToFile("A tree couldn't be loaded because the prefab is missing.", 0, __FILE__, __LINE__, kError,
                          terrainData.GetInstanceID());
        return false;
    }
    if (!prefab->IsPersistent())
    {
        DebugStringToFile(Format("Tree '%s' couldn't be selected because it is not an asset.", prefab->GetName()).c_str(), 0, __FILE__,
                          __LINE__, kError, terrainData.GetInstanceID());
        return false;
    }

    MeshFilter* filter = prefab->QueryComponent<MeshFilter>();
    Renderer* renderer = static_cast<Renderer*>(prefab->QueryComponentImplementation(CLASS_Renderer));
    LODGroup* group = prefab->QueryComponent<LODGroup>();
    Mesh* sharedMesh = filter ? Resolve(filter->GetSharedMesh(), CLASS_Mesh) : nullptr;
    // A mesh and renderer on the prefab's root take precedence; a level-of-detail group is
    // considered only when either is missing.
    if (sharedMesh && renderer)
    {
        if (!CheckMaterials(*renderer, *prefab))
            return false;
        kind = kMeshTree;
        mesh = PPtr<Mesh>(sharedMesh);
        const size_t count = static_cast<size_t>(renderer->GetMaterialCount());
        // The per-material arrays must have their full size before the loop, because SetMaterial
        // ignores an index beyond them.
        materials.resize_initialized(count, nullptr);
        imposterMaterials.resize_initialized(count, nullptr);
        materialIDs.resize_initialized(count, 0);
        imposterMaterialIDs.resize_initialized(count, 0);
        originalMaterialColors.resize_initialized(count, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        inverseAlphaCutoff.resize_initialized(count, 1.0f);
        // A material without a billboard shader only brings a warning; the prototype is still
        // accepted as a mesh tree.
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            if (!SetMaterial(i, Resolve(renderer->GetMaterial(i), CLASS_Material)))
                WarnPrefab(
                    "The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.",
                    *prefab);
        bounds = sharedMesh->GetLocalAABB();
    }
    else if (group)
    {
        const int levels = group->GetLODCount();
        BillboardRenderer* billboard = nullptr;
        MinMaxAABB box;
        for (int level = 0; level < levels; ++level)
            for (const LODGroup::LODRenderer& entry : group->GetLOD(level).renderers)
            {
                Object* object = entry.renderer.GetInstanceID() != 0 ? InstanceIDToObject(entry.renderer.GetInstanceID()) : nullptr;
                if (object && object->IsDerivedFrom(CLASS_MeshRenderer))
                {
                    // Every mesh renderer of every level must have all its materials, or the whole
                    // prefab is refused. One without a mesh is accepted but adds nothing to the
                    // bounds.
                    Renderer& meshRenderer = *static_cast<Renderer*>(object);
                    if (!CheckMaterials(meshRenderer, *prefab))
                        return false;
                    if (MeshFilter* levelFilter = meshRenderer.QueryComponent<MeshFilter>())
                        if (Mesh* levelMesh = Resolve(levelFilter->GetSharedMesh(), CLASS_Mesh))
                        {
                            AABB placed;
                            // The mesh box is moved into place by the renderer's local matrix,
                            // then merged, so the bounds cover the meshes of all levels.
                            TransformAABB(levelMesh->GetLocalAABB(), LocalMatrixOf(meshRenderer), placed);
                            box.Encapsulate(placed.GetMin());
                            box.Encapsulate(placed.GetMax());
                        }
                }
                else if (object && object->IsDerivedFrom(CLASS_BillboardRenderer))
                {
                    // With three levels, a billboard is accepted in level 2 only.
                    if (level != levels - 1)
                    {
                        WarnPrefab("The tree %s couldn't be instanced because billboard can only appear as the last LOD.", *prefab);
                        return false;
                    }
                    billboard = static_cast<BillboardRenderer*>(object);
                }
                else
                {
                    // An empty or missing renderer entry ends up here too, since its object is
                    // null.
                    WarnPrefab("The tree %s couldn't be instanced because one of its LODs contains renderer of type other than "
                               "MeshRenderer and BillboardRenderer.",
                               *prefab);
                    return false;
                }
            }
        kind = kLODTree;
        lodGroup = PPtr<LODGroup>(group);
        billboardRenderer = PPtr<BillboardRenderer>(billboard);
        // The box is still invalid when no level had a mesh, for example with a billboard alone; a
        // zero box replaces it.
        bounds = box.IsValid() ? AABB(box) : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    }
    else
    {
        WarnPrefab("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.", *prefab);
        return false;
    }

    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    // Full height of the box, while the visible height is its top above the tree's origin: centre
    // y 4 and extent y 5 give 10 and 9.
    treeHeight = 2.0f * e.y;
    treeVisibleHeight = c.y + e.y;
    // The width comes from the farthest side of the box measured from the trunk axis, not from the
    // box's centre, so an off-centre crown still fits. With x from -1 to 3 and z from -2 to 2 the
    // farthest is 3, giving 5.7.
    treeWidth = 1.9f * std::max(std::max(std::fabs(c.x + e.x), std::fabs(c.x - e.x)), std::max(std::fabs(c.z + e.z), std::fabs(c.z - e.z)));
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = bend;
    return true;
}

// Makes two copies of the material, one for the mesh and one for the billboard imposter, so the
// prefab's own material is not modified. False means only that its shader names no billboard
// shader; a bad index or null material changes nothing and returns true.
bool TreeDatabase::Prototype::SetMaterial(int index, Material* material)
{
    if (index < 0 || static_cast<size_t>(index) >= materials.size())
        return true;
    static const Kromel::FastPropertyName kColor("_Color");
    static const Kromel::FastPropertyName kCutoff("_Cutoff");
    static const Kromel::FastPropertyName kHalfOverCutoff("_HalfOverCutoff");
    static const Kromel::FastPropertyName kBendTree("_TerrainEngineBendTree");
    if (!material)
        return true;
    originalMaterialColors[index] = material->HasProperty(kColor) ? material->GetColor(kColor) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // A cutoff of 0.25 gives 2, and one of 0.5 gives 1, which is also the value used when the
    // material has no cutoff.
    inverseAlphaCutoff[index] = material->HasProperty(kCutoff) ? 0.5f / material->GetFloat(kCutoff) : 1.0f;
    // Earlier copies in this slot are released before their pointers are overwritten, as nothing
    // else here would remember them.
    DestroyCopy(materials, materialIDs, size_t(index));
    DestroyCopy(imposterMaterials, imposterMaterialIDs, size_t(index));
    materials[index] = Material::CreateMaterial(*material, kRuntimeHideFlags);
    imposterMaterials[index] = Material::CreateMaterial(*material, kRuntimeHideFlags);
    // The IDs are recorded with the pointers so that DestroyCopy can later tell whether a copy
    // still exists.
    materialIDs[index] = materials[index] != nullptr ? materials[index]->GetInstanceID() : 0;
    imposterMaterialIDs[index] = imposterMaterials[index] != nullptr ? imposterMaterials[index]->GetInstanceID() : 0;
    Material* imposter = imposterMaterials[index];
    Shader* shader = imposter ? imposter->GetShader() : nullptr;
    Shader* billboardShader = shader ? shader->GetDependency("BillboardShader") : nullptr;
    // Both copies exist by now; the imposter simply keeps the source material's shader.
    if (!billboardShader)
        return false;
    imposter->SetShader(billboardShader);
    // The values are set after the shader switch and from the saved ones, so the billboard shader
    // gets a colour and cutoff even if the source material lacked them.
    imposter->SetColor(kColor, originalMaterialColors[index]);
    imposter->SetFloat(kHalfOverCutoff, inverseAlphaCutoff[index]);
    imposter->SetMatrix(kBendTree, Matrix4x4f::identity);
    return true;
}

void TreeDatabase::Prototype::GetTreeInstanceMatrix(Matrix4x4f& out, const Vector3f& worldPosition, const TreeInstance& instance) const
{
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // Only level-of-detail trees turn; mesh trees keep the identity rotation. The angle is in
    // radians about the y axis: half a turn, pi, gives the quaternion (0, 1, 0, 0).
    if (kind == kLODTree)
        rotation = Quaternionf(0.0f, std::sin(instance.rotation * 0.5f), 0.0f, std::cos(instance.rotation * 0.5f));
    out.SetTRS(worldPosition, rotation, scale);
}

// Appends the meshes that stand for the tree, each with its matrix relative to the tree. A mesh
// tree gives its single mesh; a level-of-detail tree gives its coarsest level made of meshes.
// Nothing is added for an invalid prototype or when the referenced objects are gone.
void TreeDatabase::Prototype::GetRepresentation(dynamic_array<std::pair<const Mesh*, Matrix4x4f>>& out) const
{
    if (kind == kMeshTree)
    {
        if (Mesh* shared = Resolve(mesh, CLASS_Mesh))
            out.push_back(std::make_pair(static_cast<const Mesh*>(shared), Matrix4x4f::identity));
        return;
    }
    if (kind != kLODTree)
        return;
    LODGroup* group = Resolve(lodGroup, CLASS_LODGroup);
    if (!group || group->GetLODCount() == 0)
        return;
    const bool hasBillboard = billboardRenderer.GetInstanceID() != 0 && InstanceIDToObject(billboardRenderer.GetInstanceID()) != nullptr;
    int level = group->GetLODCount() - 1;
    // Set allows a billboard in the last level only, so the level before it is used: level 1 of
    // three. A group with just the billboard level has no mesh to offer.
    if (hasBillboard)
    {
        if (group->GetLODCount() == 1)
            return;
        --level;
    }
    for (const LODGroup::LODRenderer& entry : group->GetLOD(level).renderers)
    {
        Object* object = entry.renderer.GetInstanceID() != 0 ? InstanceIDToObject(entry.renderer.GetInstanceID()) : nullptr;
        if (!object || !object->IsDerivedFrom(CLASS_MeshRenderer))
            continue;
        const Renderer& renderer = *static_cast<Renderer*>(object);
        const Mesh* shared = nullptr;
        if (MeshFilter* filter = renderer.QueryComponent<MeshFilter>())
            shared = Resolve(filter->GetSharedMesh(), CLASS_Mesh);
        // The mesh may be null here when the renderer has no filter or no mesh, so callers must
        // check it.
        out.push_back(std::make_pair(shared, LocalMatrixOf(renderer)));
    }
}

// Destroys both sets of copies. The slots are nulled along the way, so a second call does nothing.
void TreeDatabase::Prototype::MainThreadCleanup()
{
    DestroyCopies(materials, materialIDs);
    DestroyCopies(imposterMaterials, imposterMaterialIDs);
}

// --- Database --------------------------------------------------------------

TreeDatabase::TreeDatabase(TerrainData& owner)
    : m_Owner(owner), m_TreePrototypes(kMemTerrain), m_TreeInstances(kMemTerrain), m_Prototypes(kMemTerrain)
{
}

void TreeDatabase::RefreshPrototypes()
{
    // The copies must be destroyed while the list still holds their pointers and IDs.
    for (Prototype& prototype : m_Prototypes)
        prototype.MainThreadCleanup();
    m_Prototypes.clear_dealloc();
    m_Prototypes.resize_initialized(m_TreePrototypes.size(), Prototype());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        if (!m_Prototypes[i].Set(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor, m_Owner))
        {
            m_Prototypes[i].MainThreadCleanup();
            // A failed prototype is reset but keeps its place; removing it would shift the indexes
            // that instances use.
            m_Prototypes[i] = Prototype();
        }
    m_Owner.NotifyUsers(TerrainData::kReloadAll);
}

// Clamps positions to the 0 to 1 range and removes instances whose prototype does not exist. Order
// is kept, but indexes after a removed instance move down, so anything holding instance indexes
// has to be told by the caller.
void TreeDatabase::ValidateTrees()
{
    const int prototypes = static_cast<int>(m_TreePrototypes.size());
    dynamic_array<int> invalid(kMemTempAlloc);
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance instance = m_TreeInstances[i];
        // NaN counts as 0.
        instance.position.x = instance.position.x > 0.0f ? std::min(instance.position.x, 1.0f) : 0.0f;
        instance.position.y = instance.position.y > 0.0f ? std::min(instance.position.y, 1.0f) : 0.0f;
        instance.position.z = instance.position.z > 0.0f ? std::min(instance.position.z, 1.0f) : 0.0f;
        if (instance.index < 0 || instance.index >= prototypes)
        {
            // Negative indexes are dropped without a message; only those past the end are
            // reported.
            if (instance.index >= 0)
                invalid.push_back(instance.index);
            continue;
        }
        // Compacts in place: kept never runs ahead of i, so no unread instance is overwritten.
        m_TreeInstances[kept++] = instance;
    }
    m_TreeInstances.resize_uninitialized(kept);
    // Sorting brings equal indexes together, which std::unique needs. Removed trees with indexes
    // 7, 9 and 7 thus give two messages, not three.
    std::sort(invalid.begin(), invalid.end());
    invalid.erase(std::unique(invalid.begin(), invalid.end()), invalid.end());
    for (int index : invalid)
        DebugStringToFile(Format("Tree removed: invalid prototype %d", index).c_str(), 0, __FILE__, __LINE__, kError,
                          m_Owner.GetInstanceID());
}

// Stores the ground height as a fraction of the terrain's height, as GetTreePosition expects: 30
// on a terrain 600 high becomes 0.05.
void TreeDatabase::PlaceOnHeightmap(TreeInstance& instance) const
{
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    instance.position.y = heightmap.GetInterpolatedHeight(instance.position.x, instance.position.z) / heightmap.GetSize().y;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& instance : m_TreeInstances)
        PlaceOnHeightmap(instance);
    // Validation follows the placement, so the new heights are clamped as well.
    ValidateTrees();
    m_Owner.NotifyUsers(TerrainData::kTreesChanged);
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    m_Owner.NotifyUsers(TerrainData::kTreesChanged);
}

bool TreeDatabase::AddTree(const TreeInstance& instance)
{
    // Refused before it is stored, since ValidateTrees would otherwise remove it again while this
    // method reported success.
    if (instance.index < 0 || instance.index >= static_cast<int>(m_TreePrototypes.size()))
    {
        ErrorString(Format("Cannot add tree instance: invalid prototype index %d", instance.index));
        return false;
    }
    m_TreeInstances.push_back(instance);
    // The caller's y is replaced by the ground height. The instance goes at the end of the list,
    // where AddLastTree looks for it.
    PlaceOnHeightmap(m_TreeInstances.back());
    ValidateTrees();
    m_Owner.NotifyUsers(TerrainData::kTreesChanged);
    return true;
}

// Removes the trees within a circle on the ground and returns how many there were. Position and
// radius are in the same 0 to 1 units as the instances, and height plays no part. A prototype
// index of -1 matches every prototype.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    const float radiusSquared = radius * radius;
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        const TreeInstance& instance = m_TreeInstances[i];
        const float dx = instance.position.x - position.x;
        // The 2D position's y holds the terrain's z. With radius 0.1, a tree 0.06 away in x and
        // 0.08 in z lies about on the edge, which counts as inside.
        const float dz = instance.position.z - position.y;
        // A radius that is not a number takes nothing.
        const bool inside = dx * dx + dz * dz <= radiusSquared;
        if (inside && (prototypeIndex == -1 || instance.index == prototypeIndex))
            continue;
        m_TreeInstances[kept++] = instance;
    }
    const int removed = static_cast<int>(m_TreeInstances.size() - kept);
    // When nothing matched, users are not notified and have nothing to rebuild.
    if (removed == 0)
        return 0;
    m_TreeInstances.resize_uninitialized(kept);
    ValidateTrees();
    m_Owner.NotifyUsers(TerrainData::kTreesChanged);
    return removed;
}

void TreeDatabase::SetTree(int index, const TreeInstance& instance)
{
    TreeInstance& slot = m_TreeInstances[index];
    // The scratch distance belongs to the renderer, so it survives the overwrite instead of being
    // taken from the caller's instance.
    const float distance = slot.temporaryDistance;
    slot = instance;
    slot.temporaryDistance = distance;
    // Reports this one index rather than a general tree change. The new values are stored as
    // given, with no clamping and no placing on the ground.
    m_Owner.NotifyUsersOnTreeUpdated(index);
}

void TreeDatabase::SetTreePrototypes(const dynamic_array<TreePrototype>& prototypes)
{
    m_TreePrototypes.assign(prototypes.begin(), prototypes.end());
    // Instances are checked against the new list first, so that when RefreshPrototypes notifies
    // the users, no instance points past its end.
    ValidateTrees();
    RefreshPrototypes();
}

// Removes nothing here; it only logs the error.
void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}

// Releases the material copies but keeps the prototypes; RefreshPrototypes has to run before they
// have materials again.
void TreeDatabase::MainThreadCleanup()
{
    for (Prototype& prototype : m_Prototypes)
        prototype.MainThreadCleanup();
}
