// What the detail tests share: a terrain data asset with a detail grid,
// quad and mesh prototypes (a prefab with a renderer and a mesh filter), and
// small shaders of the detail renderer's names in a script mapper made in
// the test.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace detailtest
{
// The detail renderer's three shaders (and "Diffuse" when asked), each with
// "_MainTex" and "_Cutoff", registered by name while it lives.
class DetailShaders
{
public:
    // Keeps a reference to the scope, which makes the shaders, so the scope must outlive this
    // object.
    DetailShaders(TerrainScope& scope, bool withDetailShaders = true, bool withDiffuse = true) : m_Scope(scope)
    {
        Kromel::InitKromel();
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        // The mapper is put in the manager context before the shaders are made, and a renderer
        // created while this object lives looks them up by name there.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        if (withDetailShaders)
        {
            billboard = &Make("Hidden/TerrainEngine/Details/BillboardWavingDoublePass");
            vertexLit = &Make("Hidden/TerrainEngine/Details/Vertexlit");
            waving = &Make("Hidden/TerrainEngine/Details/WavingDoublePass");
        }
        if (withDiffuse)
            diffuse = &Make("Diffuse");
    }
    // The context lets go of the mapper before it is destroyed, so no lookup can reach a dead
    // pointer. The shaders are not destroyed here, as they come from the scope.
    ~DetailShaders()
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
    }
    // A copy would destroy the same mapper a second time.
    DetailShaders(const DetailShaders&) = delete;
    DetailShaders& operator=(const DetailShaders&) = delete;

    // Also used by tests on their own, to register further names. The returned reference allows
    // the script to be replaced afterwards without changing the registration.
    Shader& Make(const std::string& name)
    {
        Shader& shader = m_Scope.Produce<Shader>(CLASS_Shader);
        shader.SetScript("Shader \"" + name +
                         "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Cutoff (\"Cutoff\", Range(0,1)) = 0.5 } "
                         "SubShader { Pass { } } }");
        m_Mapper->AddBuiltinShader(name, PPtr<Shader>(&shader));
        return shader;
    }

    // These stay null for shaders that were not asked for; one made later through Make does not
    // fill them in.
    Shader* billboard = nullptr;
    Shader* vertexLit = nullptr;
    Shader* waving = nullptr;
    Shader* diffuse = nullptr;

private:
    TerrainScope& m_Scope;
    ScriptMapper* m_Mapper = nullptr;
};

// The texture is set last, once the shader that declares _MainTex is in place. With a null texture
// the property is left as the shader gives it.
inline Material& MakeDetailMaterial(TerrainScope& scope, Shader& shader, Texture2D* mainTex)
{
    Material& material = scope.Produce<Material>(CLASS_Material);
    material.Reset();
    material.SetShader(&shader);
    material.AwakeFromLoad(kAwakeCreatedFromCode);
    if (mainTex != nullptr)
        material.SetTexture(Kromel::FastPropertyName("_MainTex"), mainTex);
    return material;
}

// A mesh of `vertices` vertices in a fan (UVs from the positions, no
// normals), its triangles in one sub-mesh.
inline Mesh& MakeDetailMesh(TerrainScope& scope, int vertices, bool withNormals = false)
{
    Mesh& mesh = scope.Produce<Mesh>(CLASS_Mesh);
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<Vector3f> normals;
    for (int i = 0; i < vertices; ++i)
    {
        // The angle runs once round the ring. With 4 vertices, vertex 1 is at a quarter turn:
        // position (0, 0.5, 0.5) and UV (0.5, 1).
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(vertices);
        positions.push_back(Vector3f(0.5f * std::cos(a), 0.25f + 0.25f * std::sin(a), 0.5f * std::sin(a)));
        uvs.push_back(Vector2f(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
        // The fan lies in the plane y = 0.25 + z / 2, so +x is not its true normal; normals kept
        // from here can be told from recomputed ones. They are given to the mesh only when asked
        // for.
        normals.push_back(Vector3f(1.0f, 0.0f, 0.0f));
    }
    std::vector<UInt16> indices;
    // Each triangle joins vertex 0 to two neighbours: 4 vertices give 0 1 2 and 0 2 3. Fewer than
    // 3 vertices give no triangle, and indices must fit in 16 bits.
    for (int i = 1; i + 1 < vertices; ++i)
        indices.insert(indices.end(), {0, static_cast<UInt16>(i), static_cast<UInt16>(i + 1)});
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetUv(0, uvs.data(), uvs.size());
    if (withNormals)
        mesh.SetNormals(normals.data(), normals.size());
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// The two flags leave out a component, for prefabs that are incomplete as detail prototypes.
// Without a renderer the materials are ignored, and a null mesh leaves the filter empty.
inline Orvik::GameObject& MakeDetailPrefab(TerrainScope& scope, const char* name, Mesh* mesh, std::initializer_list<Material*> materials,
                                           bool withRenderer = true, bool withFilter = true)
{
    // The null pointer ends the list of component names.
    Orvik::GameObject& prefab = CreateGameObject(name, "Transform", nullptr);
    scope.Adopt(&prefab);
    // Marks the object as an asset, as a prefab is, and not as an object of the scene.
    prefab.SetIsPersistent(true);
    if (withFilter)
    {
        MeshFilter& filter = *static_cast<MeshFilter*>(ProduceAndAddComponent(prefab, CLASS_MeshFilter, nullptr));
        if (mesh != nullptr)
            filter.SetSharedMesh(PPtr<Mesh>(mesh));
    }
    if (withRenderer)
    {
        Renderer& renderer = *static_cast<Renderer*>(ProduceAndAddComponent(prefab, CLASS_MeshRenderer, nullptr));
        // The slots must exist before they are filled. An empty list gives a renderer with no
        // materials.
        renderer.SetMaterialCount(static_cast<int>(materials.size()));
        int i = 0;
        for (Material* material : materials)
            renderer.SetMaterial(PPtr<Material>(material), i++);
    }
    return prefab;
}

// Only the fields that make it a textured quad are set; sizes and the rest keep the prototype's
// defaults until the caller changes them.
inline DetailPrototype QuadPrototype(Texture2D* texture, int mode)
{
    DetailPrototype prototype;
    prototype.prototypeTexture = PPtr<Texture2D>(texture);
    prototype.renderMode = mode;
    prototype.usePrototypeMesh = 0;
    return prototype;
}

// The counterpart of QuadPrototype: the flag selects the prefab, and no texture is set.
inline DetailPrototype MeshPrototype(Orvik::GameObject* prefab, int mode)
{
    DetailPrototype prototype;
    prototype.prototype = PPtr<Orvik::GameObject>(prefab);
    prototype.renderMode = mode;
    prototype.usePrototypeMesh = 1;
    return prototype;
}

// Fills the whole detail map of one layer with one count (or a function of
// the global cell).
template <class Count> void PaintLayer(DetailDatabase& details, int layer, const Count& count)
{
    // The count is called as count(x, y) for each cell, so a fixed number is passed as a function
    // that ignores the cell, as Meadow::Grass does.
    const int resolution = details.GetResolution();
    // Row by row, x running fastest. The sizes are widened before multiplying, so the product is
    // not computed in int.
    std::vector<int> values(static_cast<size_t>(resolution) * resolution);
    for (int y = 0; y < resolution; ++y)
        for (int x = 0; x < resolution; ++x)
            values[static_cast<size_t>(y) * resolution + x] = count(x, y);
    // The whole map goes in with one call, replacing whatever the layer held.
    details.SetLayer(0, 0, resolution, resolution, layer, values.data());
}
} // namespace detailtest
