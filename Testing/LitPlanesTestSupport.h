// The lightmap drawing tests' scene: two planes side by side under the lit
// shader, each with a lightmap index and scale-offset of its own, a dim
// directional light and a camera looking down at them. The test builds its
// lightmaps between Add and Finish.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Testing/LitSceneTestSupport.h"

struct LitPlanesScene
{
    // The lit shader, its material in white and the plane with its lightmap
    // UVs in set `uvSet`.
    LitPlanesScene(LightTestScope& scope, int uvSet) : scope(scope)
    {
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(ReadBuiltinShaderSource("Orvik-Lit.shader"));
        plane = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildLitTestPlane(*plane, uvSet);
        material = Material::CreateMaterial(*shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    }
    ~LitPlanesScene() { Release(); }
    LitPlanesScene(const LitPlanesScene&) = delete;
    LitPlanesScene& operator=(const LitPlanesScene&) = delete;

    // A plane at the position, stretched along z, reading lightmap `index`
    // of the kind with the scale-offset.
    void Add(const Vector3f& position, int index, const Vector4f& scaleOffset, LightmapType kind)
    {
        MeshRenderer& renderer =
            MakeInactiveMeshRenderer(scope.objects, *plane, material, position, Quaternionf::identity(), Vector3f(1.0f, 1.0f, 1.6f));
        renderer.SetLightmapIndexIntNoDirty(index, kind);
        renderer.SetLightmapSTNoDirty(scaleOffset, kind);
        renderer.GetGameObject().Activate();
        renderers.push_back(&renderer);
    }
    // The light and the camera; the renderers join the render manager.
    void Finish()
    {
        Light& sun = scope.MakeLight(kLightDirectional, Vector3f::zero, EulerToQuaternion(Vector3f(1.2f, 0.0f, 0.0f)));
        sun.SetColor(ColorRGBAf(1, 1, 1, 1));
        sun.SetIntensity(0.2f);
        light = &sun;
        camera = &scope.MakeCamera(Vector3f(0.0f, 2.0f, -1.2f));
        camera->GetGameObject().GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(1.0f, 0.0f, 0.0f)));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.1f, 1.0f));
        camera->SetFov(60.0f);
        GetRenderManager().UpdateAllRenderers();
    }
    std::vector<uint8_t> Draw(int size) { return DrawCameraFrame(*camera, size); }

    // The plane leaves the device, the objects are deactivated and the
    // assets destroyed (once).
    void Release()
    {
        if (shader == nullptr)
            return;
        plane->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        if (light != nullptr)
            light->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        if (camera != nullptr)
            camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        DestroySingleObject(material);
        DestroySingleObject(shader);
        DestroySingleObject(plane);
        shader = nullptr;
    }

    LightTestScope& scope;
    Shader* shader = nullptr;
    Mesh* plane = nullptr;
    Material* material = nullptr;
    std::vector<MeshRenderer*> renderers;
    Light* light = nullptr;
    Camera* camera = nullptr;
};
