/*
 * Builds and updates a binary space partition over the mesh trees of a terrain. Build gathers the
 * usable instance indexes in one root, and Split divides them recursively until a leaf is small
 * enough or cannot be divided. Inner nodes keep a plane and a box but no indexes, so each tree is
 * listed in exactly one leaf. AddLastTree follows the same planes to inject one more instance
 * without rebuilding. Nodes refer to trees by index into the database's instance list, so a change
 * in that list's order makes them stale.
 */
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Terrain/TreeDatabase.h"

TreeBinaryTree::TreeBinaryTree(TreeDatabase* owner) : database(owner), trees(kMemTerrain), bounds(Vector3f::zero, Vector3f::zero) {}

// Deleting the root releases the whole tree, since each node deletes its children and its own
// billboard mesh.
TreeBinaryTree::~TreeBinaryTree()
{
    DestroyBillboardMesh();
    delete left;
    delete right;
}

void TreeBinaryTree::DestroyBillboardMesh()
{
    if (billboardMesh != nullptr)
        DestroySingleObject(billboardMesh);
    billboardMesh = nullptr;
    billboardMeshState = 0;
}

// Instance positions are fractions of the terrain size: (0.5, 0.1, 0.25) on a 1000 x 600 x 1000
// terrain at (100, 0, 0) gives (600, 60, 250).
Vector3f GetTreePosition(const TreeInstance& instance, const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    return Scale(instance.position, terrainSize) + terrainPosition;
}

// Scaling the centre as well as the extent keeps the box in proportion about the tree's origin:
// centre y 5 and extent y 5 at height scale 2 become 10 and 10, so the base stays at 0.
AABB GetScaledTreeAABB(const AABB& prototypeBounds, const TreeInstance& instance)
{
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    return AABB(Scale(prototypeBounds.GetCenter(), scale), Scale(prototypeBounds.GetExtent(), scale));
}

namespace
{
// The test is strict, so a point on the plane counts as the right side. Split and AddLastTree must
// share it, or an injected tree would land in a different leaf than a built one.
bool OnPositiveSide(const Plane& plane, const Vector3f& p)
{
    return plane.GetDistanceToPoint(p) > 0.0f;
}

MinMaxAABB ScaledWorldBox(TreeDatabase& database, size_t index, const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    const TreeInstance& instance = database.GetInstances()[index];
    const Vector3f p = GetTreePosition(instance, terrainPosition, terrainSize);
    const AABB local = GetScaledTreeAABB(database.GetPrototypes()[instance.index].bounds, instance);
    MinMaxAABB box;
    box.Encapsulate(p + local.GetCenter() - local.GetExtent());
    box.Encapsulate(p + local.GetCenter() + local.GetExtent());
    return box;
}
} // namespace

AABB TreeBinaryTreeBuilder::CalculateBounds(TreeDatabase& database, const dynamic_array<size_t>& trees, const Vector3f& terrainPosition,
                                            const Vector3f& terrainSize)
{
    if (trees.empty())
        return AABB(Vector3f::zero, Vector3f::zero);
    MinMaxAABB box;
    // The tree's own position is included too, in case the scaled box does not contain it.
    box.Encapsulate(GetTreePosition(database.GetInstances()[trees[0]], terrainPosition, terrainSize));
    for (size_t index : trees)
        box.Encapsulate(ScaledWorldBox(database, index, terrainPosition, terrainSize));
    return AABB(box);
}

// Covers positions only, without tree sizes, so that one wide crown cannot decide where Split puts
// its plane.
AABB TreeBinaryTreeBuilder::CalculatePosBounds(TreeDatabase& database, const dynamic_array<size_t>& trees, const Vector3f& terrainPosition,
                                               const Vector3f& terrainSize)
{
    MinMaxAABB box;
    for (size_t index : trees)
        box.Encapsulate(GetTreePosition(database.GetInstances()[index], terrainPosition, terrainSize));
    return trees.empty() ? AABB(Vector3f::zero, Vector3f::zero) : AABB(box);
}

TreeBinaryTree* TreeBinaryTreeBuilder::Build(TreeDatabase& database, const Vector3f& terrainPosition, const Vector3f& terrainSize,
                                             int maxTreesPerLeaf)
{
    const dynamic_array<TreeInstance>& instances = database.GetInstances();
    const dynamic_array<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    TreeBinaryTree* root = new TreeBinaryTree(&database);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const int prototype = instances[i].index;
        // The index is range-checked before it is used to look up the prototype's kind.
        if (prototype >= 0 && static_cast<size_t>(prototype) < prototypes.size() && prototypes[prototype].kind == TreeDatabase::kMeshTree)
            root->trees.push_back(i);
    }
    if (root->trees.empty())
    {
        delete root;
        return nullptr;
    }
    Split(*root, terrainPosition, terrainSize, maxTreesPerLeaf);
    return root;
}

void TreeBinaryTreeBuilder::Split(TreeBinaryTree& node, const Vector3f& terrainPosition, const Vector3f& terrainSize, int maxTreesPerLeaf)
{
    TreeDatabase& database = *node.database;
    node.bounds = CalculateBounds(database, node.trees, terrainPosition, terrainSize);
    // The limit is at least 1, so a zero or negative setting still ends the recursion at single
    // trees.
    if (node.trees.size() <= static_cast<size_t>(std::max(maxTreesPerLeaf, 1)))
        return;
    const AABB positions = CalculatePosBounds(database, node.trees, terrainPosition, terrainSize);
    const Vector3f& extent = positions.GetExtent();
    // Trees stacked on one horizontal spot cannot be separated, so the node stays a leaf even
    // above the limit.
    if (std::fabs(extent.x) <= 1e-6f && std::fabs(extent.z) <= 1e-6f)
        return;
    const Vector3f axis = extent.x > extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    // Positions from x = 0 to x = 100 are split at x = 50. Equal extents choose z.
    node.splitPlane.SetNormalAndPosition(axis, positions.GetCenter());

    TreeBinaryTree* left = new TreeBinaryTree(&database);
    TreeBinaryTree* right = new TreeBinaryTree(&database);
    for (size_t index : node.trees)
    {
        const Vector3f p = GetTreePosition(database.GetInstances()[index], terrainPosition, terrainSize);
        (OnPositiveSide(node.splitPlane, p) ? left : right)->trees.push_back(index);
    }
    // Rounding may leave one side empty; splitting further would then make no progress, so the
    // node keeps its list and stays a leaf.
    if (left->trees.empty() || right->trees.empty())
    {
        delete left;
        delete right;
        return;
    }
    // From here on this is an inner node; its indexes live in the children only.
    node.trees.clear_dealloc();
    node.left = left;
    node.right = right;
    Split(*left, terrainPosition, terrainSize, maxTreesPerLeaf);
    Split(*right, terrainPosition, terrainSize, maxTreesPerLeaf);
}

bool TreeBinaryTreeBuilder::AddLastTree(TreeBinaryTree& root, const Vector3f& terrainPosition, const Vector3f& terrainSize,
                                        int maxTreesPerLeaf)
{
    TreeDatabase& database = *root.database;
    if (database.GetInstances().empty())
        return false;
    const size_t index = database.GetInstances().size() - 1;
    const Vector3f p = GetTreePosition(database.GetInstances()[index], terrainPosition, terrainSize);
    const MinMaxAABB box = ScaledWorldBox(database, index, terrainPosition, terrainSize);
    TreeBinaryTree* node = &root;
    while (true)
    {
        MinMaxAABB grown(node->bounds);
        grown.Encapsulate(box);
        if (!node->IsLeaf())
        {
            // Each box on the way down grows to hold the new tree, so a parent's box still
            // encloses its children's.
            node->bounds = AABB(grown);
            node = OnPositiveSide(node->splitPlane, p) ? node->left : node->right;
            continue;
        }
        // The leaf's contents are about to change, so its sort state goes back to the starting
        // value and the mesh built from the old list is dropped.
        node->lastSortDirection = -1;
        if (node->billboardMesh != nullptr)
            node->DestroyBillboardMesh();
        // An empty leaf has a zero box at the origin; growing that would stretch it to the origin,
        // so the box is computed afresh.
        if (node->trees.empty())
        {
            node->trees.push_back(index);
            node->bounds = CalculateBounds(database, node->trees, terrainPosition, terrainSize);
            return true;
        }
        // With a building limit of 50, a leaf holding 100 trees refuses another. Boxes above it
        // have already grown by then, and the caller has to rebuild.
        if (node->trees.size() >= static_cast<size_t>(maxTreesPerLeaf) * kTreesPerLeafWhenInjecting)
            return false;
        node->trees.push_back(index);
        node->bounds = AABB(grown);
        return true;
    }
}
