// Light culling under occlusion data: of two point lights in view, the one in
// the room behind the closed door is dropped.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/CameraTestMatrices.h"
#include "Testing/SceneTestSupport.h"
#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"

TEST(LightOcclusion, ALightInARoomTheViewDoesNotReachIsDropped)
{
    // A job system may already be running; only one created here is destroyed at the end.
    const bool ownJobs = !HasJobSystem();
    if (ownJobs)
        CreateJobSystem(1);
    IUmbra& umbra = *GetIUmbra();
    const std::vector<uint8_t> bytes = WriteOcclusionTome(MakeTwoRoomsWithDoor(2));
    Umbra::Tome* tome = umbra.LoadUmbraTome(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, tome);
    // One entry for each object of the tome: two rooms with two objects each. The visibility is
    // allocated over this buffer, so keep it alive until FreeVisibility.
    std::vector<int> objectBuffer(4, 0);
    Umbra::Visibility* visibility = umbra.AllocateVisibility(tome, objectBuffer.data(), kMemTempAlloc);
    // With no bit set the door's gate is closed, which is what hides the room at positive x.
    uint32_t gates = 0;

    {
        // The results get a block of their own, so they are gone before the visibility and the
        // tome they point at are freed.
        CullResults results;
        SceneCullingParameters& parameters = results.sceneCullParameters;
        parameters.umbraTome = tome;
        parameters.umbraGateState = &gates;
        parameters.position = Vector3f(-8, 1, 0);
        // Looking along +x from x = -8 puts both lights, at x = -5 and x = 5, in front of the
        // camera, so the frustum alone cannot tell them apart.
        parameters.worldToClipMatrix = MakeTestWorldToClip(parameters.position, Vector3f(1, 0, 0));
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(parameters.worldToClipMatrix, planes);
        SetCullingPlanes(parameters, planes, kPlaneFrustumNum);
        results.sceneCullingOutput.umbraVisibility = visibility;
        results.sceneCullingOutput.useUmbraOcclusionCulling = true;
        parameters.sceneCullingOutput = &results.sceneCullingOutput;
        // This query has to come before CullLights, which relies on the visibility it fills. False
        // is the result expected of a query that worked.
        ASSERT_FALSE(umbra.QueryPortalVisibility(visibility, &parameters, 0, 0, 1));

        SceneTestObjects objects;
        // The light manager is global, and lights left in it would change the counts below.
        GetLightManager().GetAllLights().clear();
        Light* lights[2];
        const Vector3f positions[2] = {Vector3f(-5, 2, 0), Vector3f(5, 2, 0)};
        for (int i = 0; i < 2; ++i)
        {
            Orvik::GameObject& go = objects.MakeGameObject(false);
            go.GetComponent<Transform>().SetPosition(positions[i]);
            lights[i] = &objects.Make<Light>(CLASS_Light);
            go.AddComponentInternal(lights[i]);
            lights[i]->SetEnabled(true);
            go.Activate();
            lights[i]->SetRange(1.0f);
        }
        CullLights(parameters, results);
        const ActiveLights& active = results.activeLights;
        ASSERT_EQ(1u, active.numPointLights);
        EXPECT_EQ(lights[0], active.lights[0].light);
        EXPECT_EQ(0u, active.numOffScreenPointLights);

        // Without the occlusion data both are lit.
        results.sceneCullingOutput.useUmbraOcclusionCulling = false;
        CullLights(parameters, results);
        // A count of 2 also shows that culling again into the same results replaces the earlier
        // list; adding to it would give 3.
        EXPECT_EQ(2u, results.activeLights.numPointLights);
        // The test frees the visibility itself after this block, so the results drop their pointer
        // to it first.
        results.sceneCullingOutput.umbraVisibility = nullptr;
        GetLightManager().GetAllLights().clear();
    }
    umbra.FreeVisibility(visibility, false, kMemTempAlloc);
    umbra.CleanupUmbraTomeData(tome);
    if (ownJobs)
        DestroyJobSystem();
}
