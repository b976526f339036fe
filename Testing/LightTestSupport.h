// What the light tests share: lights on game objects of their own, placed
// and turned, inside the camera tests' device scope.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/VisibleNode.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

struct LightTestScope : CameraTestScope
{
    LightTestScope() : savedRenderSettings(GetManagerPtrFromContext(ManagerContext::kRenderSettings))
    {
        GetLightManager().GetAllLights().clear();
    }
    ~LightTestScope()
    {
        GetLightManager().GetAllLights().clear();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, savedRenderSettings);
    }

    // Reset render settings in the scene's slot until the scope ends: what
    // lights read of the settings (the default spot cookie, the halo and
    // flare values, the fixed-function ambient) comes from them.
    RenderSettings& UseRenderSettings()
    {
        RenderSettings& settings = objects.Make<RenderSettings>(CLASS_RenderSettings);
        settings.Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, &settings);
        return settings;
    }
    Object* savedRenderSettings;

    // The colour space the scope's code renders in, given back when it ends.
    ScopedColorSpace colorSpace;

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

// A renderer that is only culled: a layer and materials of its own.
class LitNodeOwner : public BaseRenderer
{
public:
    LitNodeOwner() : BaseRenderer(kRendererIntermediate) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    PPtr<Material> GetMaterial(int i) const override { return materials[i]; }
    void UpdateTransformInfo() override {}
    int layer = 0;
    std::vector<PPtr<Material>> materials;
};

inline VisibleNode MakeNode(LitNodeOwner& owner, const Vector3f& position, const Vector3f& halfSize)
{
    VisibleNode node;
    node.renderer = &owner;
    node.transformInfo.worldMatrix.SetTranslate(position);
    node.transformInfo.localAABB = AABB(Vector3f::zero, halfSize);
    node.transformInfo.worldAABB = AABB(position, halfSize);
    node.transformInfo.transformType = kTransformNoScale;
    return node;
}

// The lit GL tests' fixture: the shared GL device with its capabilities, a
// light test scope and a window of the given size.
template <int kWindowSize> class LightGLFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_GL = SharedTestGLDevice();
        if (m_GL == nullptr)
            GTEST_SKIP() << "no GL device";
        {
            LogCapture console(LogCapture::kConsole);
            gGraphicsCaps.InitGL();
        }
        m_Scope = std::make_unique<LightTestScope>();
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWindowSize), float(kWindowSize)));
    }
    void TearDown() override
    {
        if (m_GL == nullptr)
            return;
        m_Scope.reset();
        m_GL->InvalidateState();
    }

    KeepGfxDevices m_Keep;
    GfxDeviceGL* m_GL = nullptr;
    std::unique_ptr<LightTestScope> m_Scope;
};
