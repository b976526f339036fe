// The tree component: the plain wind of the zones in the tree's own space,
// the tree wind model shared by the renderers of one level-of-detail tree
// (ticked by its master once per frame), and batching refused while the
// tree wind is on; its stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/TransferTestSupport.h"

namespace treecomponent
{
// Tree objects (a mesh renderer and a tree each) and wind zones, destroyed
// with their components; a time manager at a chosen time; materials with
// and without the tree wind model.
class Grove
{
public:
    // The member order matters: scope is declared before cameras, so it exists when the cameras
    // and the time manager are produced through it. On the way out cameras goes first and unsets
    // the current camera and the time manager before scope destroys them.
    Grove() : cameras(scope)
    {
        Kromel::InitKromel();
        // The two shaders differ, apart from their names, in the default of _WindQuality: 1 turns
        // the tree wind model on, 0 leaves it off.
        windy = &MakeMaterial("Shader \"TreeWind/On\" { Properties { _WindQuality (\"Wind\", Float) = 1 } SubShader { Pass { } } }");
        still = &MakeMaterial("Shader \"TreeWind/Off\" { Properties { _WindQuality (\"Wind\", Float) = 0 } SubShader { Pass { } } }");
        asset = &scope.Produce<SpeedTreeWindAsset>(CLASS_SpeedTreeWindAsset);
        asset->SetName("GroveWind");
        // Needs the time manager that cameras has put in the context. A start at 1 can be told
        // from the -1 that a tree reports before its first tick.
        SetTime(1.0);
    }
    ~Grove()
    {
        // Runs before the members are destroyed, so the trees and zones go while their materials
        // and wind asset still exist.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
    }

    Material& MakeMaterial(const char* source)
    {
        Shader& shader = scope.Produce<Shader>(CLASS_Shader);
        shader.SetScript(source);
        Material& material = scope.Produce<Material>(CLASS_Material);
        material.Reset();
        material.SetShader(&shader);
        material.AwakeFromLoad(kAwakeCreatedFromCode);
        return material;
    }
    Orvik::GameObject& MakeTree(const char* name, Material* material, SpeedTreeWindAsset* wind)
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr);
        objects.push_back(&go);
        MeshRenderer& renderer = go.GetComponent<MeshRenderer>();
        // Makes slot 0, which the next line fills.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        go.GetComponent<Tree>().SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(wind));
        return go;
    }
    // With a yaw of 0 the zone blows along world +z, with 90 along world +x. The turbulence of 0.5
    // comes back as the w of a tree's plain wind, and a pulse magnitude of 0 keeps the strength
    // steady at the given main value, so tests can expect exact numbers.
    WindZone& MakeZone(float main, float yawDegrees)
    {
        Orvik::GameObject& go = CreateGameObject("Zone", "Transform", "WindZone", nullptr);
        objects.push_back(&go);
        go.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.0f, Deg2Rad(yawDegrees), 0.0f)));
        WindZone& zone = go.GetComponent<WindZone>();
        zone.SetMode(WindZone::kDirectional);
        zone.SetWindMain(main);
        zone.SetWindTurbulence(0.5f);
        zone.SetWindPulseMagnitude(0.0f);
        return zone;
    }
    void SetTime(double t) { GetTimeManager().SetCurTime(t); }
    // Sends the message a renderer's object gets before it is drawn. That is enough to make the
    // tree update its wind, so nothing has to be rendered.
    static void WillRender(Orvik::GameObject& go)
    {
        MessageData data;
        go.SendMessageAny(kOnWillRenderObject, data);
    }

    TerrainScope scope;
    TerrainCameraScope cameras;
    Material* windy = nullptr;
    Material* still = nullptr;
    SpeedTreeWindAsset* asset = nullptr;
    std::vector<Orvik::GameObject*> objects;
};

MaterialPropertyBlock BlockOf(Orvik::GameObject& go)
{
    MaterialPropertyBlock block;
    go.GetComponent<MeshRenderer>().GetPropertyBlock(block);
    return block;
}

// Flattens the block to its raw floats, so two blocks can be compared value by value.
std::vector<float> Values(const MaterialPropertyBlock& block)
{
    return std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount());
}
} // namespace treecomponent

using namespace treecomponent;

TEST(TreeComponent, WithoutATreeWindTheZonesWindIsWrittenInTheTreesOwnSpace)
{
    // The material is a pointer to member because the table is built before a grove exists; it is
    // resolved against the new grove of each case.
    struct Case
    {
        float main;
        Material* Grove::*material;
        bool withAsset;
        Vector4f wind;
    };
    // A tree turned 90 degrees about y sees a wind along world +x along its own -z.
    for (const Case& c :
         {Case{0.0f, &Grove::windy, false, Vector4f(0, 0, 0, 0)}, Case{2.0f, &Grove::windy, false, Vector4f(0, 0, -2, 0.5f)},
          // An asset but a material without the wind model: the plain wind is not used either.
          Case{2.0f, &Grove::still, true, Vector4f(0, 0, 0, 0)}})
    {
        Grove grove;
        // A main of 0 stands for no zone at all, which must still write a _Wind vector, of zeros.
        if (c.main != 0.0f)
            grove.MakeZone(c.main, 90.0f);
        Orvik::GameObject& go = grove.MakeTree("Oak", grove.*c.material, c.withAsset ? grove.asset : nullptr);
        // The world wind (2, 0, 0) is brought into the tree's space by the inverse of its turn,
        // +90 degrees about y, which takes +x to -z: (0, 0, -2), with the turbulence 0.5 in w.
        go.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.0f, Deg2Rad(-90.0f), 0.0f)));
        Grove::WillRender(go);
        const MaterialPropertyBlock block = BlockOf(go);
        SCOPED_TRACE(testing::Message() << "main " << c.main << ", asset " << c.withAsset);
        if (c.withAsset)
        {
            // With an asset set, the tree leaves the plain wind out even though the material keeps
            // the wind model off, so the block stays empty and no tick is noted.
            EXPECT_EQ(0u, block.GetValueCount());
            EXPECT_EQ(-1.0f, go.GetComponent<Tree>().GetLastWindTime());
        }
        else
        {
            const Vector4f* wind = block.FindVector(Kromel::FastPropertyName("_Wind"));
            ASSERT_NE(nullptr, wind);
            EXPECT_NEAR(c.wind.x, wind->x, 1e-5f);
            EXPECT_NEAR(c.wind.z, wind->z, 1e-5f);
            EXPECT_NEAR(c.wind.w, wind->w, 1e-5f);
        }
        // Holds in all three cases: writing the plain wind does not stop batching, as the tree
        // wind model does.
        EXPECT_TRUE(go.GetComponent<MeshRenderer>().AllowsBatching());
    }
}

TEST(TreeComponent, AWindAssetReferenceNamingAnotherClassIsNoAsset)
{
    // As loaded data may have it: the tree's wind asset names a material.
    Grove grove;
    // Neither the zone nor the tree is turned, so the plain wind expected below is 2 along z.
    grove.MakeZone(2.0f, 0.0f);
    Orvik::GameObject& go = grove.MakeTree("Oak", grove.windy, nullptr);
    // Built from a bare instance ID, which gets past the compile-time type check that a typed
    // pointer would meet.
    go.GetComponent<Tree>().SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(grove.still->GetInstanceID()));
    // Starts after the setup, so it holds what the two draws below log. They must give one error
    // between them: the bad reference is reported once, not per draw.
    LogRecorder log;
    Grove::WillRender(go);
    Grove::WillRender(go);
    const MaterialPropertyBlock block = BlockOf(go);
    const Vector4f* wind = block.FindVector(Kromel::FastPropertyName("_Wind"));
    ASSERT_NE(nullptr, wind) << "the zones' plain wind, as without an asset";
    EXPECT_NEAR(2.0f, wind->z, 1e-5f);
    EXPECT_EQ(-1.0f, go.GetComponent<Tree>().GetLastWindTime());
    EXPECT_TRUE(go.GetComponent<MeshRenderer>().AllowsBatching());
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors[0].find("A reference to class SpeedTreeWindAsset names")) << errors[0];
    EXPECT_NE(std::string::npos, errors[0].find("of class Material: it is taken as none")) << errors[0];
}

TEST(TreeComponent, TheLevelsOfOneTreeShareTheMastersWindTickedOncePerFrame)
{
    Grove grove;
    grove.MakeZone(1.0f, 0.0f);
    Orvik::GameObject& near = grove.MakeTree("Near", grove.windy, grove.asset);
    Orvik::GameObject& far = grove.MakeTree("Far", grove.windy, grove.asset);
    Orvik::GameObject& root = CreateGameObject("Trunk", "Transform", "LODGroup", nullptr);
    // Put at the front because the grove destroys its objects from the back: the group then goes
    // last, after the renderers it refers to.
    grove.objects.insert(grove.objects.begin(), &root);
    LODGroup::LODArray lods(kMemTempAlloc);
    // The order of this list makes the near tree the first level, and so the master whose wind the
    // far tree uses.
    for (Orvik::GameObject* level : {&near, &far})
    {
        LODGroup::LOD lod;
        LODGroup::LODRenderer entry;
        entry.renderer.SetInstanceID(level->GetComponent<MeshRenderer>().GetInstanceID());
        lod.renderers.push_back(entry);
        lods.push_back(lod);
    }
    root.GetComponent<LODGroup>().SetLODArray(lods);
    // Checked first, because the trees can find their master only if the renderers know their
    // group.
    ASSERT_EQ(&root.GetComponent<LODGroup>(), near.GetComponent<MeshRenderer>().GetLODGroup());

    // The far level is drawn first: the near one (first in the group) ticks.
    Grove::WillRender(far);
    Tree& master = near.GetComponent<Tree>();
    // The message went to the far tree, yet the time is noted on the near one. The far tree never
    // ticks and keeps its -1.
    EXPECT_EQ(1.0f, master.GetLastWindTime());
    EXPECT_EQ(-1.0f, far.GetComponent<Tree>().GetLastWindTime());
    // The near tree has had no message of its own, so its block was written while the far one was
    // handled.
    const std::vector<float> shared = Values(BlockOf(near));
    ASSERT_EQ(static_cast<size_t>(SpeedTreeWindManager::kFullBlockValues), shared.size());
    EXPECT_EQ(1.0f, shared[0]); // wind on
    EXPECT_EQ(shared, Values(BlockOf(far)));
    // Batching is off while the tree wind is on.
    EXPECT_FALSE(far.GetComponent<MeshRenderer>().AllowsBatching());

    // Drawn again in the same frame: no second tick.
    const LightweightSTWindInstance before = master.GetWindInstance();
    // Moves the wind manager's clock on while the time manager stays at 1.0. A second tick would
    // then leave another m_fLastTickTime, so the equal values below show that none took place.
    SpeedTreeWindManager::GetInstance().Update(1.5f);
    Grove::WillRender(near);
    EXPECT_EQ(before.m_fLastTickTime, master.GetWindInstance().m_fLastTickTime);
    // The next frame ticks again.
    grove.SetTime(2.0);
    // The current time, 2.0, now differs from the 1.0 the master noted, so this draw ticks.
    Grove::WillRender(near);
    EXPECT_EQ(2.0f, master.GetLastWindTime());
    EXPECT_NE(before.m_fLastTickTime, master.GetWindInstance().m_fLastTickTime);

    // Removing the tree gives the renderer back its batching and no block.
    Tree& tree = far.GetComponent<Tree>();
    // Destroys the component alone. Its game object stays in grove.objects and is destroyed with
    // the grove, so the renderer can still be asked here.
    DestroyObjectHighLevel(&tree);
    EXPECT_TRUE(far.GetComponent<MeshRenderer>().AllowsBatching());
    EXPECT_FALSE(far.GetComponent<MeshRenderer>().HasPropertyBlock());
}

TEST(TreeComponent, StoresItsWindAssetAfterTheComponentsGameObjectInEitherByteOrder)
{
    TerrainScope scope;
    SpeedTreeWindAsset& asset = scope.Produce<SpeedTreeWindAsset>(CLASS_SpeedTreeWindAsset);
    Tree& stored = scope.Produce<Tree>(CLASS_Tree);
    stored.SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(&asset));

    TypeTree tree;
    GenerateObjectTree(stored, tree);
    EXPECT_STREQ("Tree", tree.Root().Type());
    std::vector<std::string> fields;
    // Walks the top-level fields in stored order, so a field added, renamed or moved fails the
    // comparison below.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(std::string(field.Name()) + ":" + field.Type());
    EXPECT_EQ((std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_SpeedTreeWindAsset:PPtr<SpeedTreeWindAsset>"}), fields);

    // Two references of a 32-bit file ID (here the instance ID) and a 64-bit path ID.
    const int32_t id = asset.GetInstanceID();
    const dynamic_array<UInt8> little = WriteObjectToBytes(stored);
    const dynamic_array<UInt8> big = WriteObjectToBytes<true>(stored);
    // Each reference takes 4 + 8 = 12 bytes, so two make 24, and the wind asset's file ID starts
    // at byte 12, after the game object's reference.
    ASSERT_EQ(24u, little.size());
    ASSERT_EQ(24u, big.size());
    int32_t littleID = 0;
    std::memcpy(&littleID, little.begin() + 12, 4);
    EXPECT_EQ(id, littleID);
    // Put together by hand, highest byte first, so the check does not depend on the swapping code
    // under test.
    const int32_t bigID = (big[12] << 24) | (big[13] << 16) | (big[14] << 8) | big[15];
    EXPECT_EQ(id, bigID);

    for (bool swapped : {false, true})
    {
        // A new tree per round, so the second cannot pass on the reference that the first one
        // read.
        Tree& loaded = scope.Produce<Tree>(CLASS_Tree);
        // The returned count must be the full 24 bytes, so nothing is left unread in either order.
        EXPECT_EQ(24u, swapped ? ReadObjectFromBytes<true>(loaded, big) : ReadObjectFromBytes(loaded, little));
        EXPECT_EQ(&asset, static_cast<SpeedTreeWindAsset*>(loaded.GetSpeedTreeWindAsset())) << swapped;
    }
}
