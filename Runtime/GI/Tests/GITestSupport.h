// What the GI tests share: a scene of their own (render settings and
// lightmap settings in the context, the light manager's and light probe
// groups' lists emptied), lights on game objects placed and turned, and the
// Python oracle's table of expected hashes.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TestSupport.h"

struct GITestScene
{
    GITestScene()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        GetLightManager().GetAllLights().clear();
        renderSettings = &objects.Make<RenderSettings>(CLASS_RenderSettings);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, renderSettings);
        lightmapSettings = &objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmapSettings);
        colorSpace.Set(kGammaColorSpace);
    }
    ~GITestScene()
    {
        GetLightManager().GetAllLights().clear();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    // A reset light of the type on an active game object at the position,
    // turned about the axis by the angle in degrees.
    Light& MakeLight(int type, const Vector3f& position = Vector3f::zero, const Vector3f& axis = Vector3f(0, 1, 0), float degrees = 0.0f,
                     bool enabled = true, bool active = true)
    {
        Orvik::GameObject& go = objects.MakeGameObject(false);
        Transform& transform = go.GetComponent<Transform>();
        transform.SetPosition(position);
        transform.SetLocalRotation(AxisAngleToQuaternion(axis, degrees * static_cast<float>(M_PI) / 180.0f));
        Light& light = objects.Make<Light>(CLASS_Light);
        go.AddComponentInternal(&light);
        light.SetEnabled(enabled);
        if (active)
            go.Activate();
        light.SetType(type);
        return light;
    }

    RecordingGfxDevice device;
    SceneTestObjects objects;
    RenderSettings* renderSettings = nullptr;
    LightmapSettings* lightmapSettings = nullptr;
    ScopedColorSpace colorSpace;
};

// The hashes the oracle script prints, by case name; empty (and a test
// failure) when the script cannot run.
inline std::map<std::string, std::string> RunGIHashOracle()
{
    std::map<std::string, std::string> table;
    const std::string source = GetTestPath("ORVIK_SOURCE_DIR");
    if (source.empty())
        return table;
    const std::string command = std::string(GetTestPython()) + " '" + source + "/Runtime/GI/Tests/Data/gi_hashes.py'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot start " << command;
        return table;
    }
    char name[128], hash[64];
    while (std::fscanf(pipe, "%127s %63s", name, hash) == 2)
        table[name] = hash;
    EXPECT_EQ(0, pclose(pipe)) << command;
    return table;
}
