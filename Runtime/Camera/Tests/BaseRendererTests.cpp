// The renderer base: its initial values, the lightmap setters, the bounds
// refresh through the dirty flags, the sorting key and the base behaviours.
#include <gtest/gtest.h>

#include "Runtime/Camera/BaseRenderer.h"
#include "Testing/LogCapture.h"

namespace
{
// Counts the bounds refreshes the base class asks for. The local and world boxes have different
// centres, so a getter that returned the wrong one would be noticed.
class CountingRenderer : public BaseRenderer
{
public:
    CountingRenderer() : BaseRenderer(kRendererIntermediate) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 3; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    // Fills in the boxes but leaves the dirty flags alone; clearing them after the refresh is up
    // to the base class.
    void UpdateTransformInfo() override
    {
        ++updates;
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(1, 1, 1));
        m_TransformInfo.worldAABB = AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    }
    int updates = 0;
};

TEST(BaseRenderer, AFreshRendererHasNoLightmapCastsAndReceivesShadows)
{
    CountingRenderer renderer;
    EXPECT_EQ(renderer.GetRendererType(), kRendererIntermediate);
    for (LightmapType type : {kStaticLightmap, kDynamicLightmap})
    {
        EXPECT_EQ(renderer.GetLightmapIndexInt(type), -1);
        EXPECT_EQ(renderer.GetLightmapST(type), Vector4f(1, 1, 0, 0));
    }
    EXPECT_EQ(renderer.GetShadowCastingMode(), kShadowCastingOn);
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_FALSE(renderer.IsVisibleInScene());
    // Dirty from the start, so the first read of the bounds computes them.
    EXPECT_TRUE(renderer.IsTransformInfoDirty());
    // Layer 0 and order 0, each stored with an offset of 0x8000.
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    EXPECT_EQ(renderer.GetLightProbeUsage(), 0);
    EXPECT_EQ(renderer.GetLightProbeCellIndex(), -1);
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);
    EXPECT_EQ(renderer.GetProbeAnchor().GetInstanceID(), 0);
}

TEST(BaseRenderer, LightmapIndicesPastTheRangeStoreNoneAndAreReported)
{
    CountingRenderer renderer;
    // 0xFFFE is the largest index kept. -1 means no lightmap and is accepted silently, while other
    // negative values and those past the range also end up as -1 but are logged.
    const struct
    {
        int index, expected;
        bool logged;
    } cases[] = {{0, 0, false}, {0xFFFE, 0xFFFE, false}, {-1, -1, false}, {70000, -1, true}, {-5, -1, true}};
    for (const auto& c : cases)
    {
        // A new capture for each case, so a message from an earlier index cannot count for this
        // one.
        LogCapture log;
        renderer.SetLightmapIndexIntNoDirty(c.index, kDynamicLightmap);
        EXPECT_EQ(renderer.GetLightmapIndexInt(kDynamicLightmap), c.expected) << c.index;
        EXPECT_EQ(log.Contains("Lightmap index must be less than 65535"), c.logged) << c.index;
    }
    // Only the static slot is written; the dynamic one has to keep its identity scale and offset.
    renderer.SetLightmapSTNoDirty(Vector4f(2, 3, 0.5f, 0.25f), kStaticLightmap);
    EXPECT_EQ(renderer.GetLightmapST(kStaticLightmap), Vector4f(2, 3, 0.5f, 0.25f));
    EXPECT_EQ(renderer.GetLightmapST(kDynamicLightmap), Vector4f(1, 1, 0, 0));
    // Nothing is marked dirty.
    AABB box;
    // Reading the bounds clears the flags a new renderer starts with; otherwise the check below
    // would fail whatever the setter did.
    renderer.GetWorldAABB(box);
    renderer.SetLightmapIndexIntNoDirty(4, kStaticLightmap);
    EXPECT_FALSE(renderer.IsTransformInfoDirty());
}

TEST(BaseRenderer, DirtyBoundsAreRefreshedOnceByEitherFlag)
{
    CountingRenderer renderer;
    AABB box;
    renderer.GetWorldAABB(box);
    EXPECT_EQ(renderer.updates, 1);
    EXPECT_EQ(box, AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)));
    renderer.GetWorldAABB(box);
    // The world read has already refreshed both boxes, so the local one is returned without
    // another update.
    renderer.GetLocalAABB(box);
    EXPECT_EQ(renderer.updates, 1);
    EXPECT_EQ(box, AABB(Vector3f::zero, Vector3f(1, 1, 1)));
    // Each flag causes one more refresh, through a different getter: 1 + 1 + 1 = 3.
    renderer.SetBoundsDirty();
    renderer.GetLocalAABB(box);
    renderer.SetTransformDirty();
    renderer.GetWorldAABB(box);
    EXPECT_EQ(renderer.updates, 3);
    EXPECT_FALSE(renderer.IsTransformInfoDirty());
}

TEST(BaseRenderer, SortingKeyPacksLayerAndOrderForUnsignedSorting)
{
    CountingRenderer renderer;
    // An order of -1 is stored as 0x8000 - 1 = 0x7FFF, so negative orders stay below 0 when the
    // key is compared as unsigned.
    renderer.SetSortingLayerAndOrder(0, -1);
    EXPECT_EQ(renderer.GetSortingKey() >> 16, 0x8000u);
    EXPECT_EQ(renderer.GetSortingKey() & 0xFFFFu, 0x7FFFu);
    // Lower layers and orders sort first.
    CountingRenderer later;
    later.SetSortingLayerAndOrder(0, 0);
    EXPECT_LT(renderer.GetSortingKey(), later.GetSortingKey());
    CountingRenderer lowerLayer;
    // The layer sits in the high half and outweighs the order: layer -1 with order 100 gives
    // 0x7FFF8064, which is below 0x80007FFF.
    lowerLayer.SetSortingLayerAndOrder(-1, 100);
    EXPECT_LT(lowerLayer.GetSortingKey(), renderer.GetSortingKey());
}

// What a renderer type gets when it overrides nothing: no batching, subset indices passed through
// unchanged, and neutral sorting and batch values. Visibility simply follows the two
// notifications.
TEST(BaseRenderer, BaseBehaviours)
{
    CountingRenderer renderer;
    EXPECT_FALSE(renderer.AllowsBatching());
    EXPECT_EQ(renderer.GetSubsetIndex(7), 7);
    EXPECT_EQ(renderer.GetSortingFudge(), 0.0f);
    EXPECT_EQ(renderer.GetStaticBatchIndex(), 0);
    EXPECT_EQ(renderer.GetMeshIDSmall(), 0u);
    EXPECT_EQ(renderer.GetDistanceSortPriority(), 0);
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(renderer.IsVisibleInScene());
}
} // namespace
