// The spatial tree over a terrain's mesh trees: leaves of at most a given
// number of trees, split across the longer horizontal extent of their
// positions. Leaves far from the camera draw their trees as one billboard
// mesh each.
#pragma once

#include <cstddef>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class TreeDatabase;
struct TreeInstance;

// A leaf accepts injected trees until it holds twice the building limit.
const int kTreesPerLeafWhenInjecting = 2;

struct TreeBinaryTree
{
    explicit TreeBinaryTree(TreeDatabase* database);
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    bool IsLeaf() const { return left == nullptr && right == nullptr; }
    // Destroys the leaf's billboard mesh (state 0).
    void DestroyBillboardMesh();

    TreeDatabase* database;
    dynamic_array<size_t> trees;
    AABB bounds;
    Mesh* billboardMesh = nullptr;
    int lastSortDirection = -1;
    int sortDirection = 0;
    // 0 no mesh; 1 drawn this frame; -1 not (yet) drawn this frame.
    int billboardMeshState = 0;
    // Trees strictly on the positive side went to `left`.
    Plane splitPlane;
    TreeBinaryTree* left = nullptr;
    TreeBinaryTree* right = nullptr;
};

// The world position of an instance, and its box scaled by its width and
// height (the prototype's bounds about that position).
Vector3f GetTreePosition(const TreeInstance& instance, const Vector3f& terrainPosition, const Vector3f& terrainSize);
AABB GetScaledTreeAABB(const AABB& prototypeBounds, const TreeInstance& instance);

class TreeBinaryTreeBuilder
{
public:
    // The owned root over the instances of mesh-tree prototypes; null when there are none.
    static TreeBinaryTree* Build(TreeDatabase& database, const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxTreesPerLeaf);
    static void Split(TreeBinaryTree& node, const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxTreesPerLeaf);
    // Adds the database's last instance; false when the tree must be rebuilt.
    static bool AddLastTree(TreeBinaryTree& node, const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxTreesPerLeaf);
    template <class F> static void ForEachLeaf(TreeBinaryTree& node, F&& f)
    {
        if (node.IsLeaf())
            f(node);
        else
        {
            ForEachLeaf(*node.left, f);
            ForEachLeaf(*node.right, f);
        }
    }
    static AABB CalculateBounds(TreeDatabase& database, const dynamic_array<size_t>& trees, const Vector3f& terrainPosition,
                                const Vector3f& terrainSize);
    static AABB CalculatePosBounds(TreeDatabase& database, const dynamic_array<size_t>& trees, const Vector3f& terrainPosition,
                                   const Vector3f& terrainSize);
};
