// The demo's skinned cylinder, LOD group, line, trail and sprites in the
// running player core: each renderer is found in the loaded scene with its
// data intact and sits in the render scene with a world box that holds what
// it draws; the spinner moved over frames leaves a trail that spans its
// path; the spinner's network view lies idle. One player start per process: a program of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
// The game objects of the scene by name.
std::map<std::string, Orvik::GameObject*> NamedObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    std::map<std::string, Orvik::GameObject*> named;
    for (Object* object : objects)
    {
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(object);
        named[go->GetName()] = go;
    }
    return named;
}

template <class T> T* FindComponent(std::map<std::string, Orvik::GameObject*>& named, const std::string& name)
{
    return named.count(name) != 0 ? named[name]->QueryComponent<T>() : nullptr;
}

// The renderer is in the scene; its world box holds `inside` (grown by `slack`).
void ExpectInSceneHolding(Renderer& renderer, const std::vector<Vector3f>& inside, float slack, const std::string& what)
{
    ASSERT_TRUE(renderer.IsInScene()) << what;
    const Orvik::Scene& scene = Orvik::GetScene();
    const int handle = renderer.GetSceneHandle();
    EXPECT_EQ(&renderer, static_cast<Renderer*>(scene.GetRendererNode(handle).renderer)) << what;
    const AABB& box = scene.GetRendererAABB(handle);
    for (const Vector3f& p : inside)
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_LE(box.GetCenter()[axis] - box.GetExtent()[axis] - slack, p[axis]) << what << " axis " << axis;
            EXPECT_GE(box.GetCenter()[axis] + box.GetExtent()[axis] + slack, p[axis]) << what << " axis " << axis;
        }
}

// The corners of the box through the matrix.
std::vector<Vector3f> Corners(const AABB& box, const Matrix4x4f& matrix)
{
    std::vector<Vector3f> out;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        out.push_back(matrix.MultiplyPoint3(box.GetCenter() + Scale(box.GetExtent(), sign)));
    }
    return out;
}
} // namespace

TEST(DemoMoreRenderers, TheLoadedSceneHoldsThemInPlaceAndTheDriverMovesThem)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-more-renderers");
    const std::string data = AppendPathName(root, "Data");
    DemoGameOptions options;
    options.skinnedCylinder = true;
    ASSERT_TRUE(WriteDemoGameInChild(data, nullptr, options));
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    GetRenderManager().UpdateAllRenderers();
    std::map<std::string, Orvik::GameObject*> named = NamedObjects();

    // The skinned cylinder: two bind poses, weights, one blend shape at half
    // weight, bones resolved; its box is the stored one around its root bone.
    SkinnedMeshRenderer* skinned = FindComponent<SkinnedMeshRenderer>(named, kDemoSkinnedObjectName);
    ASSERT_NE(nullptr, skinned);
    Mesh* cylinder = skinned->GetMesh();
    ASSERT_NE(nullptr, cylinder);
    EXPECT_EQ(2u, cylinder->GetBindposeCount());
    EXPECT_TRUE(cylinder->HasBoneWeights());
    EXPECT_EQ(1, cylinder->GetBlendShapeChannelCount());
    EXPECT_FLOAT_EQ(50.0f, skinned->GetBlendShapeWeight(0));
    ASSERT_EQ(2u, skinned->GetBones().size());
    Transform* bone = dynamic_pptr_cast<Transform*>(skinned->GetBones()[1]);
    ASSERT_NE(nullptr, bone);
    EXPECT_EQ(std::string(kDemoBendingBoneName), bone->GetGameObject().GetName());
    ExpectInSceneHolding(*skinned, Corners(skinned->GetStoredAABB(), skinned->GetActualRootBone().GetLocalToWorldMatrix()), 1e-3f,
                         "skinned cylinder");

    // The LOD group ties the detailed renderer to level 0 and the coarse one
    // to level 1 of one group.
    LODGroup* group = FindComponent<LODGroup>(named, kDemoLODGroupObjectName);
    MeshRenderer* detailed = FindComponent<MeshRenderer>(named, kDemoLODDetailedObjectName);
    MeshRenderer* coarse = FindComponent<MeshRenderer>(named, kDemoLODCoarseObjectName);
    ASSERT_NE(nullptr, group);
    ASSERT_NE(nullptr, detailed);
    ASSERT_NE(nullptr, coarse);
    ASSERT_EQ(2, group->GetLODCount());
    EXPECT_GT(group->GetLODArray()[0].screenRelativeHeight, group->GetLODArray()[1].screenRelativeHeight);
    const Orvik::Scene& scene = Orvik::GetScene();
    struct
    {
        MeshRenderer* renderer;
        uint32_t mask;
        const char* what;
    } const levels[] = {{detailed, 1u, "detailed"}, {coarse, 2u, "coarse"}};
    for (const auto& level : levels)
    {
        EXPECT_EQ(group, level.renderer->GetLODGroup()) << level.what;
        ASSERT_NE(nullptr, level.renderer->GetCachedMesh()) << level.what;
        ExpectInSceneHolding(
            *level.renderer,
            Corners(level.renderer->GetCachedMesh()->GetLocalAABB(), level.renderer->GetTransform().GetLocalToWorldMatrix()), 1e-3f,
            level.what);
        const SceneNode& node = scene.GetRendererNode(level.renderer->GetSceneHandle());
        EXPECT_EQ(level.mask, node.lodIndexMask) << level.what;
        EXPECT_EQ(scene.GetRendererNode(detailed->GetSceneHandle()).lodGroupIndex, node.lodGroupIndex) << level.what;
    }
    EXPECT_NE(0, scene.GetRendererNode(detailed->GetSceneHandle()).lodGroupIndex);
    EXPECT_GT(detailed->GetCachedMesh()->GetVertexCount(), coarse->GetCachedMesh()->GetVertexCount());

    // The line's five points in world space, its box around them and their width.
    LineRenderer* line = FindComponent<LineRenderer>(named, kDemoLineObjectName);
    ASSERT_NE(nullptr, line);
    ASSERT_EQ(kDemoLinePointCount, line->GetVertexCount());
    std::vector<Vector3f> points;
    for (const float* p : kDemoLinePoints)
        points.push_back(Vector3f(p[0], p[1], p[2]));
    for (int i = 0; i < kDemoLinePointCount; ++i)
        EXPECT_EQ(points[size_t(i)], line->GetPositions()[size_t(i)]) << "point " << i;
    ExpectInSceneHolding(*line, points, 0.0f, "line");
    EXPECT_FLOAT_EQ(0.3f, line->GetParameters().startWidth);
    EXPECT_FLOAT_EQ(0.05f, line->GetParameters().endWidth);

    // 300 sprite renderers over the two sprites of one texture with alpha:
    // the quad's four corners, the traced disc's outline of more; each box
    // is its sprite's bounds where the renderer stands.
    Sprite* quad = nullptr;
    Sprite* tight = nullptr;
    int sprites = 0;
    for (int i = 0; i < kDemoSpriteRendererCount; ++i)
    {
        SpriteRenderer* renderer = FindComponent<SpriteRenderer>(named, kDemoSpriteObjectPrefix + std::to_string(i));
        ASSERT_NE(nullptr, renderer) << "sprite " << i;
        Sprite* sprite = dynamic_pptr_cast<Sprite*>(renderer->GetSprite());
        ASSERT_NE(nullptr, sprite) << "sprite " << i;
        (i % 2 == 0 ? quad : tight) = sprite;
        ExpectInSceneHolding(*renderer, Corners(sprite->GetBounds(), renderer->GetTransform().GetLocalToWorldMatrix()), 1e-3f,
                             "sprite " + std::to_string(i));
        ++sprites;
    }
    ASSERT_EQ(kDemoSpriteRendererCount, sprites);
    ASSERT_NE(nullptr, quad);
    ASSERT_NE(nullptr, tight);
    EXPECT_EQ(std::string(kDemoQuadSpriteName), quad->GetName());
    EXPECT_EQ(std::string(kDemoTightSpriteName), tight->GetName());
    EXPECT_EQ(4u, quad->GetRenderData().vertices.size());
    EXPECT_GT(tight->GetRenderData().vertices.size(), 4u);
    Texture2D* texture = dynamic_pptr_cast<Texture2D*>(tight->GetRenderData().texture);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, dynamic_pptr_cast<Texture2D*>(quad->GetRenderData().texture));
    EXPECT_TRUE(texture->IsReadable());

    // The spinner moved along a path over frames leaves a trail whose box
    // holds the points it passed (the demo's script turns it in the player;
    // this data has no scripts, so the test moves it).
    TrailRenderer* trail = FindComponent<TrailRenderer>(named, kDemoTrailObjectName);
    ASSERT_NE(nullptr, trail);
    std::vector<Vector3f> path;
    for (int frame = 0; frame < 12; ++frame)
    {
        const Vector3f p(-1.0f + 0.2f * float(frame), -0.5f + 0.1f * float(frame), 1.0f);
        trail->GetTransform().SetPosition(p);
        path.push_back(p);
        PlayerLoop(true, true, nullptr);
    }
    GetRenderManager().UpdateAllRenderers();
    ExpectInSceneHolding(*trail, {path.front() + Vector3f(0.2f, 0.1f, 0.0f), path.back()}, 0.2f, "trail");

    // The spinner's network view observes its transform under scene ID 1 and
    // is listed with the network manager; without a session it sends nothing.
    NetworkView* view = FindComponent<NetworkView>(named, kDemoTrailObjectName);
    ASSERT_NE(nullptr, view);
    NetworkViewID sceneID;
    sceneID.SetSceneID(kDemoSpinnerSceneViewID);
    EXPECT_EQ(view->GetViewID(), sceneID);
    EXPECT_EQ(view->GetObserved(), static_cast<Orvik::Component*>(&trail->GetTransform()));
    EXPECT_EQ(GetNetworkManager().ViewIDToNetworkView(sceneID), view);
    EXPECT_EQ(GetNetworkManager().GetPeerType(), int(kDisconnected));

    // The demo's data has no built-in resources file and a few shaders that
    // are meant to fail; nothing else may go wrong.
    for (const std::string& line : log.Errors())
    {
        bool expected = false;
        for (const char* known :
             {"make the cursor", "Internal-ErrorShader", "Sprites-Default.mat", "Arial.ttf", "default shader is not loaded", "'Demo/"})
            expected = expected || line.find(known) != std::string::npos;
        EXPECT_TRUE(expected) << line;
    }
}
