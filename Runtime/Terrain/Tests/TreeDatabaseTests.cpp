// The tree database: prototypes classified from their prefabs with their
// size figures and material copies, every warning of the failure table from
// a prefab made to cause it, instance validation, placing, removal and
// replacement, and the instance transform.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// Shaders registered by name for the scope of one test.
class TreeShaders
{
public:
    // The scope is held by reference and supplies the shaders, so a test must declare its
    // TerrainScope first; locals are destroyed in reverse order, which lets this object go while
    // the scope still stands.
    explicit TreeShaders(TerrainScope& scope) : m_Scope(scope)
    {
        Kromel::InitKromel();
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        // Registered before `leaves`, whose Dependency line refers to this shader by name.
        billboard = &Make("TreeTest/Billboard", "");
        leaves = &Make("TreeTest/Leaves", "Dependency \"BillboardShader\" = \"TreeTest/Billboard\"");
        plain = &Make("TreeTest/Plain", "");
    }
    ~TreeShaders()
    {
        // The context entry is cleared before the mapper is destroyed, so that the context does
        // not hold a dangling pointer in between.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
    }

    // `extra` lands after the SubShader but inside the shader's outer braces, which is where a
    // Dependency line belongs. The 0.5 default of _Cutoff matters to the tests: a material that
    // does not set it gets an inverse cut-off of 0.5 / 0.5 = 1.
    Shader& Make(const std::string& name, const std::string& extra)
    {
        Shader& shader = m_Scope.Produce<Shader>(CLASS_Shader);
        shader.SetScript(
            "Shader \"" + name +
            "\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) _Cutoff (\"Cutoff\", Range(0,1)) = 0.5 } SubShader { Pass { } } " +
            extra + " }");
        m_Mapper->AddBuiltinShader(name, PPtr<Shader>(&shader));
        return shader;
    }

    Shader* billboard = nullptr;
    Shader* leaves = nullptr;
    // Differs from `leaves` in having no BillboardShader dependency; the shader warning in the
    // failure table is provoked with it.
    Shader* plain = nullptr;

private:
    TerrainScope& m_Scope;
    ScriptMapper* m_Mapper = nullptr;
};

// The shader is set before the material is returned, so callers can override _Cutoff and _Color
// straight away with SetFloat and SetColor.
Material& MakeMaterial(TerrainScope& scope, Shader& shader)
{
    Material& material = scope.Produce<Material>(CLASS_Material);
    material.Reset();
    material.SetShader(&shader);
    material.AwakeFromLoad(kAwakeCreatedFromCode);
    return material;
}

// The mesh has bounds but no vertices, which is enough for the size figures. `extent` is half the
// size: centre 5 with extent 5 in y spans 0 to 10.
Mesh& MakeMesh(TerrainScope& scope, const Vector3f& center, const Vector3f& extent)
{
    Mesh& mesh = scope.Produce<Mesh>(CLASS_Mesh);
    mesh.SetLocalAABB(AABB(center, extent));
    return mesh;
}

// The persistent flag is what makes the object count as an asset. Passing false gives the "not an
// asset" case.
Orvik::GameObject& MakePrefab(TerrainScope& scope, const char* name, bool persistent = true)
{
    Orvik::GameObject& prefab = CreateGameObject(name, "Transform", nullptr);
    scope.Adopt(&prefab);
    prefab.SetIsPersistent(persistent);
    return prefab;
}

// The cast is unchecked, so T has to match the class that `classID` names.
template <class T> T& Add(Orvik::GameObject& go, int classID)
{
    return *static_cast<T*>(ProduceAndAddComponent(go, classID, nullptr));
}

// A mesh renderer (with its filter) on its own child-less object.
Renderer& AddMeshRenderer(Orvik::GameObject& go, Mesh* mesh, std::initializer_list<Material*> materials)
{
    MeshFilter& filter = Add<MeshFilter>(go, CLASS_MeshFilter);
    if (mesh)
        filter.SetSharedMesh(PPtr<Mesh>(mesh));
    Renderer& renderer = Add<Renderer>(go, CLASS_MeshRenderer);
    // The count follows the list, so an empty list gives a renderer without materials, while a
    // null entry gives a slot that exists but holds nothing. The failure table uses both.
    renderer.SetMaterialCount(static_cast<int>(materials.size()));
    int i = 0;
    for (Material* material : materials)
        renderer.SetMaterial(PPtr<Material>(material), i++);
    return renderer;
}

// The outer list holds the levels in order, first level first. Entries are Object pointers so that
// mesh and billboard renderers can be mixed in one call.
void SetLODs(LODGroup& group, std::initializer_list<std::vector<Object*>> levels)
{
    LODGroup::LODArray lods(kMemTempAlloc);
    for (const std::vector<Object*>& level : levels)
    {
        LODGroup::LOD lod;
        for (Object* renderer : level)
        {
            LODGroup::LODRenderer entry;
            // A null entry becomes instance ID 0, a reference to no object. The "Odd" case relies
            // on this to get a level whose renderer is of neither accepted type.
            entry.renderer.SetInstanceID(renderer ? renderer->GetInstanceID() : 0);
            lod.renderers.push_back(entry);
        }
        lods.push_back(lod);
    }
    group.SetLODArray(lods);
}

// Replaces the whole prototype list of `data` and returns the database inside it, so the reference
// lives no longer than `data`. A null prefab still takes up an index, which suits tests that need
// valid prototype indices and no tree to draw.
TreeDatabase& TreesWith(TerrainData& data, std::initializer_list<Orvik::GameObject*> prefabs)
{
    dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
    for (Orvik::GameObject* prefab : prefabs)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<Orvik::GameObject>(prefab);
        prototype.bendFactor = 0.5f;
        prototypes.push_back(prototype);
    }
    data.GetTreeDatabase().SetTreePrototypes(prototypes);
    return data.GetTreeDatabase();
}

// The position is a fraction of the terrain's size, not world units: x = 0.25 on a terrain of 33
// samples is sample 8. Scales of 1 keep the instance matrix free of stretching unless a test sets
// them.
TreeInstance InstanceAt(float x, float y, float z, int index)
{
    TreeInstance instance;
    instance.position = Vector3f(x, y, z);
    instance.widthScale = instance.heightScale = 1.0f;
    instance.index = index;
    return instance;
}
} // namespace

TEST(TreeDatabase, AMeshWithARendererIsAMeshTreeEvenBesideALODGroup)
{
    TerrainScope scope;
    TreeShaders shaders(scope);
    TerrainData& data = scope.MakeData();
    Orvik::GameObject& prefab = MakePrefab(scope, "Oak");
    Mesh& mesh = MakeMesh(scope, Vector3f(0.0f, 5.0f, 0.0f), Vector3f(2.0f, 5.0f, 3.0f));
    Material& bark = MakeMaterial(scope, *shaders.leaves);
    Material& leaves = MakeMaterial(scope, *shaders.leaves);
    leaves.SetFloat(Kromel::FastPropertyName("_Cutoff"), 0.25f);
    leaves.SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    AddMeshRenderer(prefab, &mesh, {&bark, &leaves});
    // The group gets no levels. Its presence alone must not turn the prefab into a level-of-detail
    // tree when a mesh and renderer sit beside it.
    Add<LODGroup>(prefab, CLASS_LODGroup);
    const TreeDatabase& trees = TreesWith(data, {&prefab});
    ASSERT_EQ(1u, trees.GetPrototypes().size());
    const TreeDatabase::Prototype& oak = trees.GetPrototypes()[0];
    EXPECT_EQ(TreeDatabase::kMeshTree, oak.kind);
    EXPECT_EQ(mesh.GetInstanceID(), oak.mesh.GetInstanceID());
    EXPECT_FLOAT_EQ(10.0f, oak.treeHeight);
    EXPECT_FLOAT_EQ(10.0f, oak.treeVisibleHeight);
    EXPECT_FLOAT_EQ(5.7f, oak.treeWidth);
    // Width over height: 5.7 / 10.
    EXPECT_FLOAT_EQ(0.57f, oak.treeAspectRatio);
    EXPECT_EQ(0.5f, oak.bendFactor);
    ASSERT_EQ(2u, oak.materials.size());
    // 0.5 over the cut-off: 1 at the default 0.5, 2 at 0.25.
    EXPECT_FLOAT_EQ(1.0f, oak.inverseAlphaCutoff[0]);
    EXPECT_FLOAT_EQ(2.0f, oak.inverseAlphaCutoff[1]);
    EXPECT_EQ(ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f), oak.originalMaterialColors[1]);
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, oak.materials[i]);
        ASSERT_NE(nullptr, oak.imposterMaterials[i]);
        EXPECT_NE(&bark, oak.materials[i]);
        EXPECT_EQ(61, oak.materials[i]->GetHideFlags());
        EXPECT_EQ(shaders.leaves, oak.materials[i]->GetShader());
        // Found through the BillboardShader dependency of the source material's shader, not set by
        // the test.
        EXPECT_EQ(shaders.billboard, oak.imposterMaterials[i]->GetShader());
    }
    // The imposter material carries the same figure as inverseAlphaCutoff[1]: 0.5 / 0.25 = 2.
    EXPECT_FLOAT_EQ(2.0f, oak.imposterMaterials[1]->GetFloat(Kromel::FastPropertyName("_HalfOverCutoff")));
    EXPECT_EQ(ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f), oak.imposterMaterials[1]->GetColor(Kromel::FastPropertyName("_Color")));
    dynamic_array<std::pair<const Mesh*, Matrix4x4f>> representation(kMemTempAlloc);
    oak.GetRepresentation(representation);
    ASSERT_EQ(1u, representation.size());
    EXPECT_EQ(&mesh, representation[0].first);

    // The copies go with the database's clean-up; one a script destroyed
    // first is not destroyed again (under AddressSanitizer: no double free).
    const int copy = oak.materials[0]->GetInstanceID();
    const int imposter = oak.imposterMaterials[1]->GetInstanceID();
    DestroySingleObject(oak.materials[1]);
    data.GetTreeDatabase().MainThreadCleanup();
    // Looked up by the IDs taken before the clean-up, since pointers to destroyed objects could
    // not be used for the check.
    EXPECT_EQ(nullptr, InstanceIDToObject(copy));
    EXPECT_EQ(nullptr, InstanceIDToObject(imposter));
    // `oak` is read after the clean-up, so the prototype itself has to stay in place while its
    // material copies go.
    EXPECT_EQ(nullptr, oak.materials[1]);
}

TEST(TreeDatabase, ALODTreeOfOneBillboardLevelIsValidWithNothingToRepresent)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Orvik::GameObject& prefab = MakePrefab(scope, "Distant");
    LODGroup& group = Add<LODGroup>(prefab, CLASS_LODGroup);
    BillboardRenderer& billboard = Add<BillboardRenderer>(prefab, CLASS_BillboardRenderer);
    SetLODs(group, {{&billboard}});
    const TreeDatabase::Prototype& tree = TreesWith(data, {&prefab}).GetPrototypes()[0];
    EXPECT_EQ(TreeDatabase::kLODTree, tree.kind);
    EXPECT_EQ(billboard.GetInstanceID(), tree.billboardRenderer.GetInstanceID());
    EXPECT_TRUE(tree.materials.empty());
    dynamic_array<std::pair<const Mesh*, Matrix4x4f>> representation(kMemTempAlloc);
    // The representation is a list of meshes with their matrices, and a billboard level has no
    // mesh to add.
    tree.GetRepresentation(representation);
    EXPECT_TRUE(representation.empty());
    // A level-of-detail tree turns about its vertical axis.
    TreeInstance instance = InstanceAt(0.0f, 0.0f, 0.0f, 0);
    instance.rotation = 3.14159265f / 2.0f;
    instance.widthScale = 2.0f;
    instance.heightScale = 3.0f;
    Matrix4x4f matrix;
    tree.GetTreeInstanceMatrix(matrix, Vector3f(10.0f, 1.0f, 5.0f), instance);
    // Scale, then turn, then move: (1, 0, 0) widens to (2, 0, 0), a quarter turn takes it to (0,
    // 0, -2), and the position (10, 1, 5) brings it to (10, 1, 3).
    const Vector3f x = matrix.MultiplyPoint3(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(10.0f, x.x, 1e-5);
    EXPECT_NEAR(3.0f, x.z, 1e-5);
    // Height scale 3 plus the position's y of 1 gives 4; the turn leaves the vertical axis alone.
    EXPECT_NEAR(4.0f, matrix.MultiplyPoint3(Vector3f(0.0f, 1.0f, 0.0f)).y, 1e-5);
}

TEST(TreeDatabase, EveryFailureOfThePrefabIsReportedWithItsContext)
{
    TerrainScope scope;
    TreeShaders shaders(scope);
    Material& good = MakeMaterial(scope, *shaders.leaves);
    Material& plain = MakeMaterial(scope, *shaders.plain);
    Mesh& mesh = MakeMesh(scope, Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    struct Case
    {
        const char* message;
        bool error;
        bool prefabContext;
        // The failures that reject the prefab leave the kind at 0. The shader warning alone still
        // yields a usable mesh tree.
        int kind;
        // Run inside the loop, just before the recorder starts, so that anything logged while
        // building the prefab stays out of the count. The lambdas capture the test's locals by
        // reference.
        std::function<Orvik::GameObject*()> make;
    };
    const std::vector<Case> cases = {
        {"A tree couldn't be loaded because the prefab is missing.", true, false, 0, [] { return nullptr; }},
        {"Tree 'Loose' couldn't be selected because it is not an asset.", true, false, 0,
         [&] { return &MakePrefab(scope, "Loose", false); }},
        {"The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer.", false, true, 0,
         [&] { return &MakePrefab(scope, "Bare"); }},
        {"The tree Naked couldn't be instanced because it has no material.", false, true, 0,
         [&]
         {
             Orvik::GameObject& prefab = MakePrefab(scope, "Naked");
             AddMeshRenderer(prefab, &mesh, {});
             return &prefab;
         }},
        {"The tree Holey couldn't be instanced because one of the materials is missing.", false, true, 0,
         [&]
         {
             Orvik::GameObject& prefab = MakePrefab(scope, "Holey");
             AddMeshRenderer(prefab, &mesh, {&good, nullptr});
             return &prefab;
         }},
        {"The tree Early couldn't be instanced because billboard can only appear as the last LOD.", false, true, 0,
         [&]
         {
             Orvik::GameObject& prefab = MakePrefab(scope, "Early");
             LODGroup& group = Add<LODGroup>(prefab, CLASS_LODGroup);
             BillboardRenderer& billboard = Add<BillboardRenderer>(prefab, CLASS_BillboardRenderer);
             // The mesh renderer sits on an object of its own, because a mesh and renderer on the
             // prefab itself would make it a mesh tree and its levels would not decide the
             // outcome.
             Orvik::GameObject& child = MakePrefab(scope, "EarlyMesh");
             Renderer& renderer = AddMeshRenderer(child, &mesh, {&good});
             SetLODs(group, {{&billboard}, {&renderer}});
             return &prefab;
         }},
        {"The tree Odd couldn't be instanced because one of its LODs contains renderer of type other than MeshRenderer and "
         "BillboardRenderer.",
         false, true, 0,
         [&]
         {
             Orvik::GameObject& prefab = MakePrefab(scope, "Odd");
             LODGroup& group = Add<LODGroup>(prefab, CLASS_LODGroup);
             SetLODs(group, {{nullptr}});
             return &prefab;
         }},
        {"The tree Soft must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.", false, true,
         TreeDatabase::kMeshTree,
         [&]
         {
             Orvik::GameObject& prefab = MakePrefab(scope, "Soft");
             AddMeshRenderer(prefab, &mesh, {&plain});
             return &prefab;
         }},
    };
    for (const Case& c : cases)
    {
        // Fresh data for each case, so the prototype at index 0 and the context ID belong to this
        // case.
        TerrainData& data = scope.MakeData();
        Orvik::GameObject* prefab = c.make();
        LogRecorder log;
        const TreeDatabase& trees = TreesWith(data, {prefab});
        EXPECT_EQ(c.kind, trees.GetPrototypes()[0].kind) << c.message;
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(1u, entries.size()) << c.message;
        EXPECT_EQ(c.message, entries[0].message);
        EXPECT_EQ(c.error, (entries[0].mode & kError) != 0) << c.message;
        // The prefab is null in the first case; its `prefabContext` is false, so the conditional
        // does not dereference it.
        EXPECT_EQ(c.prefabContext ? prefab->GetInstanceID() : data.GetInstanceID(), entries[0].context) << c.message;
        data.GetTreeDatabase().MainThreadCleanup();
    }
}

TEST(TreeDatabase, ValidationClampsPositionsAndDropsInstancesOfMissingPrototypes)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    // Indices 0 to 2 are valid although the prefabs are null. The errors about missing prefabs are
    // logged here, before the recorder below exists, and so are not counted.
    TreeDatabase& trees = TreesWith(data, {nullptr, nullptr, nullptr});
    dynamic_array<TreeInstance>& instances = trees.GetInstances();
    instances.push_back(InstanceAt(1.2f, -0.5f, 0.4f, 0));
    instances.push_back(InstanceAt(std::nanf(""), 0.5f, 2.0f, 1));
    instances.push_back(InstanceAt(0.5f, 0.5f, 0.5f, 7));
    instances.push_back(InstanceAt(0.6f, 0.5f, 0.5f, 2));
    // A second instance of prototype 7, to show that the same invalid index is reported once.
    instances.push_back(InstanceAt(0.7f, 0.5f, 0.5f, 7));
    instances.push_back(InstanceAt(0.8f, 0.5f, 0.5f, -1));
    LogRecorder log;
    data.CheckConsistency();
    // Six went in; the two of prototype 7 and the one of -1 are gone, and the rest keep their
    // order, so the instance of prototype 2 moves from slot 3 to slot 2.
    ASSERT_EQ(3u, instances.size());
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.4f), instances[0].position);
    // A component that is not a number counts as 0.
    EXPECT_EQ(Vector3f(0.0f, 0.5f, 1.0f), instances[1].position);
    EXPECT_EQ(2, instances[2].index);
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Tree removed: invalid prototype 7", entries[0].message);
    EXPECT_EQ(data.GetInstanceID(), entries[0].context);
}

TEST(TreeDatabase, EditingPlacesRemovesAndReplacesInstances)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(32.0f, 20.0f, 32.0f));
    // Raw height grows by 1000 per sample along x and is constant along z, so the expected height
    // follows from x alone.
    FillRawHeights(heightmap, [](int x, int) { return x * 1000; });
    Orvik::GameObject& user = scope.MakeUser("User", true);
    data.AddUser(&user);
    TreeDatabase& trees = TreesWith(data, {nullptr, nullptr});

    LogRecorder log;
    EXPECT_FALSE(trees.AddTree(InstanceAt(0.5f, 0.0f, 0.5f, 2)));
    EXPECT_EQ(1, log.Count("Cannot add tree instance: invalid prototype index 2"));
    // Drops the events of the set-up, so the list compared below holds those of the one AddTree
    // call.
    TerrainEvents().clear();
    ASSERT_TRUE(trees.AddTree(InstanceAt(0.25f, 0.9f, 0.5f, 1)));
    // Placed on the heightmap: sample 8 of 32 stands 8000 / 32766 of the height.
    EXPECT_NEAR(8000.0f / 32766.0f, trees.GetInstances()[0].position.y, 1e-6);
    EXPECT_EQ((std::vector<TerrainEvent>{{"User", "terrain", 2}, {"User", "message", 2}}), TerrainEvents());

    // Pushed straight into the array, past AddTree, so these keep their y of 0.
    trees.GetInstances().push_back(InstanceAt(0.25f, 0.0f, 0.5f, 0));
    // Off by a ten-millionth, which a float near 0.25 can still tell apart, so radius 0 must leave
    // this one standing.
    trees.GetInstances().push_back(InstanceAt(0.2500001f, 0.0f, 0.5f, 1));
    trees.GetInstances().push_back(InstanceAt(0.9f, 0.0f, 0.9f, 1));
    // The cases run in order on one shrinking array: 4 instances, then 3, 2, 2, 2 and 0. A radius
    // that is not a number removes nothing. Radius 1 reaches the instance at (0.9, 0.9), about
    // 0.76 away.
    struct Case
    {
        float radius;
        int prototype;
        int removed;
        size_t left;
    };
    // Radius 0 takes only instances exactly at the point, of prototype 1;
    // then any prototype there; then a circle reaching the far one.
    for (const Case& c :
         {Case{0.0f, 1, 1, 3}, Case{0.0f, -1, 1, 2}, Case{0.0f, 1, 0, 2}, Case{std::nanf(""), -1, 0, 2}, Case{1.0f, -1, 2, 0}})
    {
        TerrainEvents().clear();
        EXPECT_EQ(c.removed, trees.RemoveTrees(Vector2f(0.25f, 0.5f), c.radius, c.prototype)) << c.radius << ", " << c.prototype;
        EXPECT_EQ(c.left, trees.GetInstances().size());
        // A call that removes nothing must not notify the users.
        EXPECT_EQ(c.removed ? 2u : 0u, TerrainEvents().size());
    }

    // The loop has emptied the array, so this instance is index 0, the one SetTree replaces.
    trees.GetInstances().push_back(InstanceAt(0.1f, 0.0f, 0.1f, 0));
    trees.GetInstances()[0].temporaryDistance = 42.0f;
    TreeInstance replacement = InstanceAt(0.3f, 0.3f, 0.3f, 1);
    replacement.color = ColorRGBA32(1, 2, 3, 4);
    TerrainEvents().clear();
    trees.SetTree(0, replacement);
    EXPECT_EQ(1, trees.GetInstances()[0].index);
    EXPECT_EQ(3, trees.GetInstances()[0].color.b);
    // Replacing an instance sends a "tree" event where adding one sent "terrain"; the message that
    // follows is the same.
    EXPECT_EQ((std::vector<TerrainEvent>{{"User", "tree", 0}, {"User", "message", 2}}), TerrainEvents());

    log.Clear();
    trees.RemoveTreePrototype(0);
    EXPECT_EQ(1, log.Count("only implemented in editor"));
    // The call logs its message and leaves both prototypes in place.
    EXPECT_EQ(2u, trees.GetTreePrototypes().size());

    // A mesh tree does not turn.
    TreeDatabase::Prototype mesh;
    mesh.kind = TreeDatabase::kMeshTree;
    TreeInstance turned = InstanceAt(0.0f, 0.0f, 0.0f, 0);
    turned.rotation = 1.0f;
    Matrix4x4f matrix;
    // With unit scales, a zero position and a rotation of 1 that must be ignored, the matrix has
    // to leave the point exactly where it was.
    mesh.GetTreeInstanceMatrix(matrix, Vector3f(0.0f, 0.0f, 0.0f), turned);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), matrix.MultiplyPoint3(Vector3f(1.0f, 0.0f, 0.0f)));
}
