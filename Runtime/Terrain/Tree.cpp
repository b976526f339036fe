/*
 * Supplies wind values to a tree's renderer each time that renderer is about to be drawn. The
 * will-render message reaches OnWillRenderObject, which either writes one object-space wind vector
 * or, when a wind asset is assigned, hands over to ComputeSpeedTreeWindProperties. In that second
 * case the trees of one LOD group that use the same asset share a master, whose wind instance,
 * time stamp and property block serve them all. The results live in renderer property blocks, so
 * WillDestroyComponent has to clear them when the component goes away.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const Kromel::FastPropertyName kTreeComponentPropWind("_Wind");
const Kromel::FastPropertyName kTreeComponentPropWindQuality("_WindQuality");

// The receiver must be a Tree, which holds because the handler is registered for CLASS_Tree alone.
void TreeOnWillRenderObject(void* receiver, int, MessageData&)
{
    static_cast<Tree*>(static_cast<Orvik::Component*>(receiver))->OnWillRenderObject();
}

// Matches the class ID itself, so a renderer of a derived class is rejected; the static casts to
// BillboardRenderer rely on this.
bool IsExactly(const Object* object, int classID)
{
    return object != nullptr && object->GetClassID() == classID;
}

// The tree of the game object when it uses this wind asset.
Tree* TreeWithAsset(const Orvik::GameObject* go, const SpeedTreeWindAsset& asset)
{
    Tree* tree = go != nullptr ? go->QueryComponent<Tree>() : nullptr;
    return tree != nullptr && tree->GetSpeedTreeWindAsset().GetInstanceID() == asset.GetInstanceID() ? tree : nullptr;
}

// Visits renderers in LOD order, skipping empty or unresolved entries. When f returns false the
// walk ends for the whole group, not just for the current LOD.
template <class F> void ForEachGroupRenderer(const LODGroup& group, F&& f)
{
    for (const LODGroup::LOD& lod : group.GetLODArray())
        for (const LODGroup::LODRenderer& entry : lod.renderers)
        {
            Renderer* renderer = entry.renderer.GetInstanceID() != 0 ? dynamic_pptr_cast<Renderer*>(entry.renderer) : nullptr;
            if (renderer != nullptr && !f(*renderer))
                return;
        }
}

// Only the first material decides. A missing material, a missing quality property or a quality of
// 0 all mean no wind.
bool TakesTreeWind(const Renderer& renderer)
{
    if (renderer.GetMaterialCount() == 0)
        return false;
    Material* material = renderer.GetMaterial(0);
    return material != nullptr && material->HasProperty(kTreeComponentPropWindQuality) &&
           material->GetFloat(kTreeComponentPropWindQuality) != 0.0f;
}

AABB WorldBoundsOf(Renderer& renderer)
{
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return bounds;
}
} // namespace

Tree::Tree(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}

Tree::~Tree() {}

void Tree::RegisterClass()
{
    // The base class has to be registered before a class that names it as parent.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_Tree, CLASS_Component, "Tree", sizeof(Tree), PRODUCE, false, true);
}

void Tree::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_Tree, kOnWillRenderObject, TreeOnWillRenderObject, kMessageParamNone);
}

Object* Tree::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Tree, label)(label, mode);
}

void RegisterClass_Tree()
{
    RegisterInitializeClassCallback(CLASS_Tree, Tree::RegisterClass, Tree::InitializeClass, nullptr, nullptr);
}

template <class TransferFunction> void Tree::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    // The string is the field's name in serialized data, so changing it would detach values
    // already saved under it.
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

IMPLEMENT_OBJECT_SERIALIZE(Tree)

void Tree::OnWillRenderObject()
{
    Renderer* renderer = QueryComponent<Renderer>();
    if (renderer == nullptr)
        return;
    bool windEnabled = false;
    SpeedTreeWindAsset* asset =
        m_SpeedTreeWindAsset.GetInstanceID() != 0 ? static_cast<SpeedTreeWindAsset*>(m_SpeedTreeWindAsset) : nullptr;
    if (asset != nullptr)
        windEnabled = ComputeSpeedTreeWindProperties(*asset);
    else
    {
        Vector4f wind = WindManager::s_WindManager != nullptr ? WindManager::GetInstance().ComputeWindForce(WorldBoundsOf(*renderer))
                                                              : Vector4f(0, 0, 0, 0);
        MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
        // Drops whatever the block held before, leaving the wind vector as its sole entry.
        block.Clear();
        // Only xyz is a direction and gets rotated; w passes through unchanged. For an object
        // turned 180 degrees about Y, a wind of (3, 0, 0, 0.5) becomes (-3, 0, 0, 0.5). Zero wind
        // skips the rotation but is still written, which overrides an earlier gust.
        if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f || wind.w != 0.0f)
        {
            const Transform* transform = QueryComponent<Transform>();
            const Vector3f local = transform != nullptr ? transform->InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z))
                                                        : Vector3f(wind.x, wind.y, wind.z);
            wind = Vector4f(local.x, local.y, local.z, wind.w);
        }
        block.AddPropertyVector(kTreeComponentPropWind, wind);
        block.ComputeHash();
    }
    // Batching is switched off only while asset-driven wind is active; on the path without an
    // asset the flag stays false and batching is allowed again.
    if (renderer->IsDerivedFrom(CLASS_MeshRenderer))
        static_cast<MeshRenderer*>(renderer)->SetDisableBatching(windEnabled);
}

bool Tree::ComputeSpeedTreeWindProperties(const SpeedTreeWindAsset& asset)
{
    Renderer* renderer = QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    if (!TakesTreeWind(*renderer))
    {
        // The stamp is invalidated along with the block, so that if wind is turned back on, a tree
        // that is its own master refills its block instead of treating it as current.
        m_LastWindTime = -1.0f;
        renderer->ClearPropertyBlock();
        return false;
    }

    LODGroup* group = renderer->GetLODGroup();
    Tree* master = this;
    Renderer* masterRenderer = renderer;
    // The master is the first plain mesh renderer in LOD order whose tree uses this asset. Without
    // a group or a match, this tree is its own master.
    if (group != nullptr)
        ForEachGroupRenderer(*group,
                             [&](Renderer& candidate)
                             {
                                 if (!IsExactly(&candidate, CLASS_MeshRenderer))
                                     return true;
                                 if (Tree* tree = TreeWithAsset(candidate.GetGameObjectPtr(), asset))
                                 {
                                     master = tree;
                                     masterRenderer = &candidate;
                                     return false;
                                 }
                                 return true;
                             });
    const bool billboard = IsExactly(renderer, CLASS_BillboardRenderer);
    MaterialPropertyBlock& block = masterRenderer->GetPropertyBlockRememberToUpdateHash();

    TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
    // Limits the simulation to one step per time value for each master. If LOD0 and LOD1 are both
    // drawn at time 2.5, the first call ticks the wind and stamps the master with 2.5, and the
    // second finds the stamp equal and reuses the block.
    if (now != master->m_LastWindTime && SpeedTreeWindManager::s_SpeedTreeWindManager != nullptr)
    {
        MinMaxAABB bounds;
        bool any = false;
        // Wind is evaluated over the combined bounds of all group members with this asset, so the
        // result does not depend on which LOD is drawn first.
        if (group != nullptr)
            ForEachGroupRenderer(*group,
                                 [&](Renderer& candidate)
                                 {
                                     if (TreeWithAsset(candidate.GetGameObjectPtr(), asset) != nullptr)
                                     {
                                         bounds.Encapsulate(MinMaxAABB(WorldBoundsOf(candidate)));
                                         any = true;
                                     }
                                     return true;
                                 });
        const AABB box = any ? AABB(bounds) : WorldBoundsOf(*renderer);
        SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
        const SpeedTreeWindManager::WindData* record = manager.TickWind(master->m_WindInstance, box, asset);
        // True for a billboard with no mesh master to borrow from.
        const bool globalOnly = billboard && master == this;
        SpeedTreeWindManager::PrepareWindProperties(block, globalOnly);
        SpeedTreeWindManager::FillWindProperties(block, true, globalOnly, record, master->m_WindInstance);
        block.ComputeHash();
        master->m_LastWindTime = now;
    }

    // A mesh takes over the master's whole block, while a billboard keeps its own block and
    // receives just the global wind values from it.
    if (master != this)
    {
        if (IsExactly(renderer, CLASS_MeshRenderer))
            renderer->SetPropertyBlock(block);
        else if (billboard)
        {
            MaterialPropertyBlock& own = renderer->GetPropertyBlockRememberToUpdateHash();
            SpeedTreeWindManager::FillGlobalWindOnlyPropertiesFrom(own, block);
            own.ComputeHash();
        }
    }
    // Set on every draw, even when the tick was skipped, so the billboard follows the master's
    // current oscillation phase.
    if (billboard)
        static_cast<BillboardRenderer*>(renderer)->SetInstanceExtra(master->m_WindInstance.m_afOscillationPhases[0]);
    // The first value in the block acts as the wind-enabled flag, so this depends on the order in
    // which the manager lays out its properties. An empty block, as when no manager exists, counts
    // as disabled.
    return block.GetValueCount() > 0 && block.GetValuesBegin()[0] == 1.0f;
}

// Undoes what rendering left on the mesh renderer, which can outlive this component: without it
// the last wind values and the batching block would persist. Only the first plain MeshRenderer on
// the game object is reset.
void Tree::WillDestroyComponent()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (go->GetComponentClassIDAtIndex(i) == CLASS_MeshRenderer)
        {
            MeshRenderer& renderer = static_cast<MeshRenderer&>(go->GetComponentAtIndex(i));
            renderer.ClearPropertyBlock();
            renderer.SetDisableBatching(false);
            return;
        }
}
