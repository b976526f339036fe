// What the light tests share: lights on game objects of their own, placed
// and turned, inside the camera tests' device scope.
#pragma once

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightRenderSettingsHooks.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderSystem.h"

struct LightTestScope : CameraTestScope
{
    LightTestScope() { GetLightManager().GetAllLights().clear(); }
    ~LightTestScope()
    {
        GetLightManager().GetAllLights().clear();
        Kromel::SetShaderColorSpaceHook(nullptr);
        SetLightSettingsHooksForTest(LightSettingsHooks());
    }
    static void SetLightSettingsHooksForTest(const LightSettingsHooks& hooks) { SetLightSettingsHooks(hooks); }

    // A reset light of the type on an active game object at the position,
    // turned by the rotation, enabled unless told otherwise.
    Light& MakeLight(int type, const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity(),
                     bool enabled = true, int layer = 0)
    {
        Orvik::GameObject& go = objects.MakeGameObject(false);
        go.SetLayer(layer);
        Transform& transform = go.GetComponent<Transform>();
        transform.SetPosition(position);
        transform.SetLocalRotation(rotation);
        Light& light = objects.Make<Light>(CLASS_Light);
        go.AddComponentInternal(&light);
        light.SetEnabled(enabled);
        go.Activate();
        light.SetType(type);
        return light;
    }
};
