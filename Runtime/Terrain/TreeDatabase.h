// The trees of a terrain asset: the stored prototypes (a prefab and a bend
// factor) and instances, and the run-time table derived from each prefab
// (mesh tree or level-of-detail tree, its mesh or group, run-time copies of
// its materials and its size figures) that the tree renderers read. Main
// thread only.
#pragma once

#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class BillboardRenderer;
class LODGroup;
class Material;
class Mesh;
class TerrainData;
namespace Orvik
{
class GameObject;
}

struct TreePrototype
{
    PPtr<Orvik::GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TreeInstance
{
    // Normalised to the terrain: x, z across its width and length, y over
    // its height.
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    // About the vertical axis, in radians (level-of-detail trees only).
    float rotation = 0.0f;
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 lightmapColor = ColorRGBA32(0, 0, 0, 0);
    int index = 0;
    // Not stored: the tree renderer's squared distance of each pass.
    float temporaryDistance = 0.0f;

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TreeDatabase
{
public:
    enum Kind
    {
        kInvalidTree = 0,
        kMeshTree = 1,
        kLODTree = 2
    };

    class Prototype
    {
    public:
        int kind = kInvalidTree;
        PPtr<LODGroup> lodGroup;
        PPtr<BillboardRenderer> billboardRenderer;
        PPtr<Mesh> mesh;
        dynamic_array<float> inverseAlphaCutoff;
        dynamic_array<Material*> materials;
        dynamic_array<ColorRGBAf> originalMaterialColors;
        dynamic_array<Material*> imposterMaterials;
        // The copies' instance IDs: a copy someone else destroyed (a script
        // may destroy any object) is forgotten, not destroyed again.
        dynamic_array<int> materialIDs;
        dynamic_array<int> imposterMaterialIDs;
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        float bendFactor = 0.0f;

        bool Set(const PPtr<Orvik::GameObject>& prefab, float bendFactor, const TerrainData& terrainData);
        bool SetMaterial(int index, Material* material);
        void GetTreeInstanceMatrix(Matrix4x4f& out, const Vector3f& worldPosition, const TreeInstance& instance) const;
        void GetRepresentation(dynamic_array<std::pair<const Mesh*, Matrix4x4f>>& out) const;
        void MainThreadCleanup();
    };

    explicit TreeDatabase(TerrainData& owner);
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    dynamic_array<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    dynamic_array<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const dynamic_array<Prototype>& GetPrototypes() const { return m_Prototypes; }
    TerrainData& GetOwner() const { return m_Owner; }

    void RefreshPrototypes();
    void ValidateTrees();
    void RecalculateTreePositions();
    void UpdateTreeInstances();
    bool AddTree(const TreeInstance& instance);
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    void SetTree(int index, const TreeInstance& instance);
    void SetTreePrototypes(const dynamic_array<TreePrototype>& prototypes);
    void RemoveTreePrototype(int index);
    void MainThreadCleanup();

private:
    // The instance's height from the heightmap at its x and z.
    void PlaceOnHeightmap(TreeInstance& instance) const;

    TerrainData& m_Owner;
    dynamic_array<TreePrototype> m_TreePrototypes;
    dynamic_array<TreeInstance> m_TreeInstances;
    dynamic_array<Prototype> m_Prototypes;
};
