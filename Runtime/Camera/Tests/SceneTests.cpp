// The render scene's registry: handles that always name their nodes, removals
// deferred while results are consumed, dirty bounds and the visibility
// notifications across cameras and frames.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSupport.h"

namespace
{
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetTestScene(); }
    void TearDown() override { ResetTestScene(); }

    Orvik::Scene& scene() { return Orvik::GetScene(); }

    // Every node's renderer has the node's index as its handle, and every
    // renderer in the scene is the renderer of the node its handle names.
    void ExpectHandlesMatchNodes(const std::vector<SceneTestRenderer*>& renderers)
    {
        for (int i = 0; i < scene().GetRendererNodeCount(); ++i)
        {
            if (const BaseRenderer* node = scene().GetRendererNode(i).renderer)
            {
                EXPECT_EQ(static_cast<const Renderer*>(node)->GetSceneHandle(), i);
            }
        }
        for (SceneTestRenderer* r : renderers)
        {
            if (!r->IsInScene())
                continue;
            ASSERT_LT(r->GetSceneHandle(), scene().GetRendererNodeCount());
            EXPECT_EQ(scene().GetRendererNode(r->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(r));
        }
    }

    std::vector<const BaseRenderer*> NodeRenderers()
    {
        std::vector<const BaseRenderer*> out;
        for (int i = 0; i < scene().GetRendererNodeCount(); ++i)
            out.push_back(scene().GetRendererNode(i).renderer);
        return out;
    }

    // One camera's cull as the scene sees it: the dynamic nodes it found visible.
    void CameraSees(const std::vector<SceneTestRenderer*>& seen)
    {
        std::vector<int> indices;
        for (SceneTestRenderer* r : seen)
            indices.push_back(r->GetSceneHandle() - scene().GetStaticObjectCount());
        IndexList lists[kVisibleListCount];
        lists[kDynamicRenderers].indices = indices.data();
        lists[kDynamicRenderers].size = static_cast<int>(indices.size());
        RendererCullData data[kVisibleListCount];
        scene().BeginCameraRender();
        Orvik::Scene::SceneAfterCullingOutputReady(lists, data);
        scene().EndCameraRender();
    }

    SceneTestObjects objects;
};

TEST_F(SceneTest, HandlesFollowTheirNodesThroughAddsAndRemoves)
{
    std::mt19937 random(48);
    std::vector<SceneTestRenderer*> renderers;
    for (int i = 0; i < 40; ++i)
        renderers.push_back(&objects.MakeRenderer(Vector3f(static_cast<float>(i), 0, 0), false));
    for (int step = 0; step < 600; ++step)
    {
        SceneTestRenderer& r = *renderers[random() % renderers.size()];
        if (r.IsInScene())
            r.RemoveFromScene();
        else
            r.AddToScene();
        ExpectHandlesMatchNodes(renderers);
    }
    int inScene = 0;
    for (SceneTestRenderer* r : renderers)
        inScene += r->IsInScene() ? 1 : 0;
    EXPECT_EQ(scene().GetRendererNodeCount(), inScene);
    EXPECT_EQ(scene().GetStaticObjectCount(), 0);
    EXPECT_EQ(scene().GetDynamicObjectCount(), inScene);

    // A renderer that goes away leaves the scene.
    SceneTestRenderer& gone = *renderers.front();
    gone.AddToScene();
    const int before = scene().GetRendererNodeCount();
    objects.Destroy(gone);
    renderers.erase(renderers.begin());
    EXPECT_EQ(scene().GetRendererNodeCount(), before - 1);
    ExpectHandlesMatchNodes(renderers);
}

TEST_F(SceneTest, RemovingTheLastNodeOnlyShrinksTheArrays)
{
    SceneTestRenderer& a = objects.MakeRenderer(Vector3f(0, 0, 0));
    SceneTestRenderer& b = objects.MakeRenderer(Vector3f(1, 0, 0));
    SceneTestRenderer& c = objects.MakeRenderer(Vector3f(2, 0, 0));
    EXPECT_EQ(scene().GetRendererAABB(c.GetSceneHandle()), AABB(Vector3f(2, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    c.RemoveFromScene();
    EXPECT_EQ(NodeRenderers(), (std::vector<const BaseRenderer*>{&a, &b}));
    EXPECT_EQ(c.GetSceneHandle(), -1);
    // Removing the first moves the last node in and tells it.
    a.RemoveFromScene();
    EXPECT_EQ(NodeRenderers(), (std::vector<const BaseRenderer*>{&b}));
    EXPECT_EQ(b.GetSceneHandle(), 0);
    EXPECT_EQ(scene().GetRendererAABB(0), AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
}

TEST_F(SceneTest, BlockedAddsAreRefusedAndBadHandlesReported)
{
    SceneTestRenderer& a = objects.MakeRenderer(Vector3f::zero, false);
    scene().SetPreventAddRemoveRenderer(true);
    scene().SetPreventAddRemoveRenderer(true);
    a.AddToScene();
    EXPECT_FALSE(a.IsInScene());
    scene().SetPreventAddRemoveRenderer(false);
    a.AddToScene();
    EXPECT_FALSE(a.IsInScene());
    scene().SetPreventAddRemoveRenderer(false);
    a.AddToScene();
    EXPECT_TRUE(a.IsInScene());

    LogCapture log;
    EXPECT_EQ(scene().RemoveRenderer(1), nullptr);
    EXPECT_EQ(scene().RemoveRenderer(-1), nullptr);
    EXPECT_EQ(log.Count("Invalid SceneHandle", LogType_Error), 2);
    EXPECT_EQ(scene().GetRendererNodeCount(), 1);
}

TEST_F(SceneTest, RemovalsInsideBecameVisibleWaitForTheEndOfTheCameraHighestFirst)
{
    std::vector<SceneTestRenderer*> r;
    for (int i = 0; i < 5; ++i)
        r.push_back(&objects.MakeRenderer(Vector3f(static_cast<float>(i), 0, 0)));
    r[0]->onBecameVisible = [&](SceneTestRenderer&)
    {
        r[1]->RemoveFromScene();
        r[4]->RemoveFromScene();
        // Only marked: the arrays stay as they are while results are consumed.
        EXPECT_EQ(scene().GetRendererNodeCount(), 5);
        EXPECT_TRUE(scene().GetRendererNode(1).disable);
        EXPECT_TRUE(scene().GetRendererNode(4).disable);
        EXPECT_TRUE(scene().HasPendingRemovals());
    };
    std::vector<int> indices = {0, 1, 2, 3, 4};
    IndexList lists[kVisibleListCount];
    lists[kDynamicRenderers].indices = indices.data();
    lists[kDynamicRenderers].size = 5;
    RendererCullData data[kVisibleListCount];
    scene().BeginCameraRender();
    Orvik::Scene::SceneAfterCullingOutputReady(lists, data);
    // A renderer removed before its own notice gets none.
    EXPECT_EQ(r[4]->becameVisible, 0);
    EXPECT_EQ(r[2]->becameVisible, 1);
    EXPECT_EQ(scene().GetRendererNodeCount(), 5);
    scene().EndCameraRender();

    // Handle 4 first (the last node), then handle 1 takes node 3.
    EXPECT_EQ(NodeRenderers(), (std::vector<const BaseRenderer*>{r[0], r[3], r[2]}));
    EXPECT_FALSE(scene().HasPendingRemovals());
    ExpectHandlesMatchNodes(r);
    EXPECT_EQ(r[1]->GetSceneHandle(), -1);
}

TEST_F(SceneTest, RemovalsInsideOnWillRenderObjectWaitForTheEndOfTheCamera)
{
    SceneTestRenderer& watcher = objects.MakeRenderer(Vector3f::zero, true, true);
    SceneTestRenderer& other = objects.MakeRenderer(Vector3f(1, 0, 0));
    SceneTestRenderer& last = objects.MakeRenderer(Vector3f(2, 0, 0));
    watcher.onWillRenderObject = [&](SceneTestRenderer&)
    {
        other.RemoveFromScene();
        watcher.RemoveFromScene();
        EXPECT_EQ(scene().GetRendererNodeCount(), 3);
    };
    dynamic_array<BaseRenderer*> callbacks(kMemTempAlloc);
    callbacks.push_back(&watcher);
    callbacks.push_back(&other);
    scene().BeginCameraRender();
    InvokeOnWillRenderObject(callbacks);
    EXPECT_EQ(watcher.willRenderObject, 1);
    EXPECT_FALSE(scene().IsPreventAddRemoveRenderer());
    EXPECT_EQ(scene().GetRendererNodeCount(), 3);
    scene().EndCameraRender();
    EXPECT_EQ(NodeRenderers(), (std::vector<const BaseRenderer*>{&last}));
    EXPECT_EQ(last.GetSceneHandle(), 0);
}

TEST_F(SceneTest, TwoCamerasGiveOneBecameVisibleAndInvisibilityWaitsAFrame)
{
    SceneTestRenderer& a = objects.MakeRenderer(Vector3f::zero);
    SceneTestRenderer& b = objects.MakeRenderer(Vector3f(1, 0, 0));

    // Frame n: both cameras see a; b is seen by the second only.
    scene().NotifyInvisible();
    CameraSees({&a});
    CameraSees({&a, &b});
    EXPECT_EQ(a.becameVisible, 1);
    EXPECT_EQ(b.becameVisible, 1);
    EXPECT_TRUE(a.IsVisibleInScene());

    // Frame n + 1: a is seen again, b by no camera.
    scene().NotifyInvisible();
    CameraSees({&a});
    EXPECT_EQ(a.becameVisible, 1);
    EXPECT_EQ(b.becameInvisible, 0);

    // Frame n + 2 starts: b becomes invisible, a (seen in n + 1) gets nothing.
    scene().NotifyInvisible();
    EXPECT_EQ(b.becameInvisible, 1);
    EXPECT_FALSE(b.IsVisibleInScene());
    EXPECT_EQ(a.becameInvisible, 0);
    EXPECT_EQ(a.becameVisible, 1);

    // Seen again later: visible once more.
    CameraSees({&b});
    EXPECT_EQ(b.becameVisible, 2);
}

TEST_F(SceneTest, ARendererRemovedWhileVisibleBecomesInvisibleAndTheMovedNodeCountsAsSeen)
{
    SceneTestRenderer& a = objects.MakeRenderer(Vector3f::zero);
    SceneTestRenderer& b = objects.MakeRenderer(Vector3f(1, 0, 0));
    SceneTestRenderer& c = objects.MakeRenderer(Vector3f(2, 0, 0));
    scene().NotifyInvisible();
    CameraSees({&a, &c});
    a.RemoveFromScene();
    EXPECT_EQ(a.becameInvisible, 1);
    EXPECT_FALSE(a.IsVisibleInScene());
    // c moved into a's node: a seen node arrives as seen this frame, an unseen one as unseen.
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(scene().GetVisibilityState(0), Orvik::Scene::kVisibleThisFrame);
    b.RemoveFromScene();
    EXPECT_EQ(b.becameInvisible, 0);
    EXPECT_EQ(scene().GetVisibilityState(0), Orvik::Scene::kVisibleThisFrame);
    // Not seen in the next frame, c becomes invisible at the start of the one after.
    scene().NotifyInvisible();
    EXPECT_EQ(c.becameInvisible, 0);
    scene().NotifyInvisible();
    EXPECT_EQ(c.becameInvisible, 1);
}

TEST_F(SceneTest, RemovalsDuringTheInvisibilityNoticesWaitForTheWalk)
{
    std::vector<SceneTestRenderer*> r;
    for (int i = 0; i < 4; ++i)
        r.push_back(&objects.MakeRenderer(Vector3f(static_cast<float>(i), 0, 0)));
    scene().NotifyInvisible();
    CameraSees(r);
    scene().NotifyInvisible();
    r[1]->onBecameInvisible = [&](SceneTestRenderer&)
    {
        r[0]->RemoveFromScene();
        r[3]->RemoveFromScene();
        EXPECT_EQ(scene().GetRendererNodeCount(), 4);
    };
    scene().NotifyInvisible();
    // Each got one notice: from the walk, or from its removal (not both).
    for (SceneTestRenderer* x : r)
        EXPECT_EQ(x->becameInvisible, 1);
    EXPECT_EQ(NodeRenderers(), (std::vector<const BaseRenderer*>{r[2], r[1]}));
    ExpectHandlesMatchNodes(r);
    EXPECT_FALSE(scene().HasPendingRemovals());
}

TEST_F(SceneTest, DirtyBoundsAreRecomputedOnceAndFollowMovedNodes)
{
    SceneTestRenderer& a = objects.MakeRenderer(Vector3f::zero);
    SceneTestRenderer& b = objects.MakeRenderer(Vector3f(1, 0, 0));
    b.SetPosition(Vector3f(7, 0, 0));
    scene().SetDirtyAABB(b.GetSceneHandle());
    scene().SetDirtyAABB(b.GetSceneHandle());
    EXPECT_TRUE(scene().GetRendererNode(1).dirtyAABB);
    // b moves into node 0 with its flag; the new handle is queued.
    a.RemoveFromScene();
    EXPECT_EQ(b.GetSceneHandle(), 0);
    const int updates = b.transformUpdates;
    scene().RecalculateDirtyBounds();
    EXPECT_EQ(b.transformUpdates, updates + 1);
    EXPECT_EQ(scene().GetRendererAABB(0), AABB(Vector3f(7, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(scene().GetRendererNode(0).dirtyAABB);
    scene().RecalculateDirtyBounds();
    EXPECT_EQ(b.transformUpdates, updates + 1);
}

TEST_F(SceneTest, ShutdownLeavesTheRenderersStillRegisteredUntold)
{
    // An empty node ahead of a live one: dropping empty nodes would move the
    // live one and tell its renderer, which may already be gone at shutdown.
    scene().AddRendererInternal(nullptr, 0, AABB(Vector3f::zero, Vector3f::zero));
    SceneTestRenderer& a = objects.MakeRenderer(Vector3f::zero);
    ASSERT_EQ(a.GetSceneHandle(), 1);
    Orvik::Scene::CleanupClass();
    EXPECT_EQ(a.GetSceneHandle(), 1);
    Orvik::Scene::InitializeClass();
    // Its stale handle names nothing in the new scene.
    LogCapture log;
    a.RemoveFromScene();
    EXPECT_EQ(log.Count("Invalid SceneHandle", LogType_Error), 1);
}
} // namespace
