// The shadow-caster filters: the common caster test (casting, lightmaps,
// caster layers, layer distances) and the directional, point and spot loops.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Testing/CameraTestMatrices.h"

namespace
{
class CasterRenderer : public BaseRenderer
{
public:
    explicit CasterRenderer(const Vector3f& position) : BaseRenderer(kRendererIntermediate)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        ClearTransformInfoDirty();
    }
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// Casters along +z in front of a camera at the origin, one per unit.
struct Casters
{
    explicit Casters(int count)
    {
        for (int i = 0; i < count; ++i)
            renderers.emplace_back(new CasterRenderer(Vector3f(0, 0, static_cast<float>(i))));
        for (int i = 0; i < count; ++i)
        {
            SceneNode node;
            node.renderer = renderers[i].get();
            nodes.push_back(node);
            boxes.push_back(renderers[i]->GetTransformInfo().worldAABB);
        }
        // The shadow data's far plane faces back towards the camera (+z forward).
        data.shadowCullPlanes[kPlaneFrustumFar] = Plane(Vector3f(0, 0, -1), 1000.0f);
        context.shadowCullData = &data;
        context.casterLayerMask = 0xFFFFFFFFu;
    }

    std::vector<int> Run(void (*loop)(IndexList&, const SceneNode*, const AABB*, const DirectionalCullContext&))
    {
        std::vector<int> indices(nodes.size());
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<int>(i);
        IndexList list{indices.data(), static_cast<int>(indices.size()), static_cast<int>(indices.size())};
        loop(list, nodes.data(), boxes.data(), context);
        return std::vector<int>(indices.begin(), indices.begin() + list.size);
    }

    std::vector<std::unique_ptr<CasterRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    ShadowCullData data;
    DirectionalCullContext context;
};

TEST(CasterCulling, TheCommonTestKeepsCastersOfTheMaskWithinTheLayerDistance)
{
    Casters casters(4);
    casters.renderers[1]->SetShadowCastingMode(kShadowCastingOff);
    casters.renderers[2]->SetLightmapIndexIntNoDirty(0, kStaticLightmap);
    casters.nodes[3].layer = 5;
    EXPECT_EQ(casters.Run(CullDirectionalShadows), (std::vector<int>{0, 2, 3}));

    const struct
    {
        const char* what;
        bool excludeLightmapped;
        uint32_t mask;
        std::vector<int> kept;
    } cases[] = {
        {"lightmapped renderers excluded", true, 0xFFFFFFFFu, {0, 3}},
        {"layer 5 not in the caster mask", false, ~(1u << 5), {0, 2}},
        {"only layer 5", false, 1u << 5, {3}},
    };
    for (const auto& c : cases)
    {
        casters.context.excludeLightmapped = c.excludeLightmapped;
        casters.context.casterLayerMask = c.mask;
        EXPECT_EQ(casters.Run(CullDirectionalShadows), c.kept) << c.what;
    }
}

TEST(CasterCulling, LayerDistancesArePlanarOrSphericalAndZeroMeansNone)
{
    Casters casters(10);
    casters.data.layerCullDistances[0] = 4.2f;
    casters.data.baseFarDistance = 0.0f;
    // Planar: the far plane at the distance keeps boxes reaching to z = 4.2.
    EXPECT_EQ(casters.Run(CullDirectionalShadows), (std::vector<int>{0, 1, 2, 3, 4}));
    // The plane offset moves it along.
    casters.data.baseFarDistance = 2.0f;
    EXPECT_EQ(casters.Run(CullDirectionalShadows).size(), 7u);
    // Spherical around the eye: box centres within the distance.
    casters.data.layerCullSpherical = true;
    casters.data.eyePos = Vector3f(0, 0, 9);
    EXPECT_EQ(casters.Run(CullDirectionalShadows), (std::vector<int>{5, 6, 7, 8, 9}));
    casters.data.layerCullDistances[0] = 0.0f;
    EXPECT_EQ(casters.Run(CullDirectionalShadows).size(), 10u);
}

TEST(CasterCulling, PointAndSpotLightsKeepWhatTheirVolumesMeet)
{
    Casters casters(10);
    PointCullContext point;
    static_cast<ShadowCullContext&>(point) = casters.context;
    point.lightSphere = Sphere(Vector3f(0, 0, 2), 1.2f);
    std::vector<int> indices = {0, 1, 2, 3, 4, 5};
    IndexList list{indices.data(), 6, 6};
    CullPointShadows(list, casters.nodes.data(), casters.boxes.data(), point);
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + list.size), (std::vector<int>{1, 2, 3}));

    // A spot at (0, 0, 10) shining back along -z, 30 degrees wide, 7 long.
    SpotCullContext spot;
    static_cast<ShadowCullContext&>(spot) = casters.context;
    const Matrix4x4f worldToClip = MakeTestWorldToClip(Vector3f(0, 0, 10), Vector3f(0, 0, -1), 30.0f, 0.0001f, 7.0f);
    ExtractProjectionPlanes(worldToClip, spot.spotFrustumPlanes);
    // The light's space and its projection (here all of it in the projection).
    spot.lightMatrix = Matrix4x4f::identity;
    spot.projectionMatrix = worldToClip;
    std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    IndexList spotList{all.data(), 10, 10};
    CullSpotShadows(spotList, casters.nodes.data(), casters.boxes.data(), spot);
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + spotList.size), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));

    // A local box outside the spot in the renderer's own space is dropped even
    // when the world box meets it (the world box says nothing of the shape).
    casters.renderers[5]->GetWritableTransformInfo().localAABB = AABB(Vector3f(20, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    std::vector<int> again = {4, 5, 6};
    IndexList againList{again.data(), 3, 3};
    CullSpotShadows(againList, casters.nodes.data(), casters.boxes.data(), spot);
    EXPECT_EQ(std::vector<int>(again.begin(), again.begin() + againList.size), (std::vector<int>{4, 6}));
}

TEST(CasterCulling, WithoutOcclusionCastersAreTheRangesBoxesInsideTheCasterVolume)
{
    Casters casters(10);
    SceneCullingParameters parameters;
    const Plane volume[] = {Plane(Vector3f(0, 0, 1), -2.0f), Plane(Vector3f(0, 0, -1), 6.0f)};
    SetCullingPlanes(parameters, volume, 2);
    std::vector<int> buffer(10);
    IndexList window{buffer.data() + 3, 0, 5};
    CullShadowCastersWithoutUmbra(window, parameters, casters.boxes.data(), 3, 8);
    EXPECT_EQ(std::vector<int>(window.indices, window.indices + window.size), (std::vector<int>{3, 4, 5, 6}));
}
} // namespace
