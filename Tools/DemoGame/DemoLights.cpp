/*
 * Makes the demo's lights, each on a game object with a transform and a light, and writes them to
 * the scene. One function works from a table with a row per light, the other computes a ring of
 * point lights and adds a spot light. Both give each light three local IDs in a row (game object,
 * transform, light) and leave `nextID` past the last one: 15 further for the first set, 27 for the
 * second.
 */
#include "Tools/DemoGame/DemoLights.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// Copying is deleted in the header, so two instances can't destroy the same objects.
DemoLights::~DemoLights()
{
    for (Object* object : objects)
        DestroySingleObject(object);
}

void AddDemoLights(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots, DemoLights& /*made*/)
{
    struct DemoLight
    {
        const char* name;
        int type;
        Vector3f position;
        Vector3f euler;
        ColorRGBAf color;
        float intensity;
    };
    // The number of rows has to stay equal to kDemoLightCount in the header. Angles are in
    // degrees.
    const DemoLight lights[] = {
        {"Demo Sun", kLightDirectional, Vector3f(0, 10, 0), Vector3f(50, -30, 0), ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f), 1.0f},
        {"Demo Spot", kLightSpot, Vector3f(0, 4, -4), Vector3f(30, 0, 0), ColorRGBAf(0.6f, 0.8f, 1.0f, 1.0f), 2.0f},
        {"Demo Point", kLightPoint, Vector3f(2, 1.5f, 1), Vector3f(0, 0, 0), ColorRGBAf(1.0f, 0.5f, 0.2f, 1.0f), 1.5f},
        {"Demo Area", kLightArea, Vector3f(-2, 3, 2), Vector3f(90, 0, 0), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f},
        {"Demo Dark", kLightPoint, Vector3f(-3, 1, 0), Vector3f(0, 0, 0), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.0f},
    };
    for (const DemoLight& demo : lights)
    {
        Orvik::GameObject& go = CreateGameObject(demo.name, "Transform", "Light", nullptr);
        Transform& transform = go.GetTransform();
        transform.SetPosition(demo.position);
        // The table's degrees become radians here: the sun's 50 turns into about 0.873.
        transform.SetLocalRotation(EulerToQuaternion(demo.euler * (3.1415927f / 180.0f)));
        Light* light = go.QueryComponent<Light>();
        light->SetType(demo.type);
        light->SetColor(demo.color);
        light->SetIntensity(demo.intensity);
        // The range is set for every type, 12 for the spot and 8 for the rest.
        light->SetRange(demo.type == kLightSpot ? 12.0f : 8.0f);
        if (demo.type == kLightDirectional)
            light->SetShadows(2);
        // The spot light has no cookie of its own: it takes the render
        // settings' default one.
        if (demo.type == kLightSpot)
            light->SetSpotAngle(50.0f);
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, transform);
        writer.AddObject(nextID++, *light);
    }
}

void AddDemoDeferredLights(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots)
{
    const ColorRGBAf colours[8] = {ColorRGBAf(1.0f, 0.2f, 0.2f, 1.0f), ColorRGBAf(0.2f, 1.0f, 0.2f, 1.0f),
                                   ColorRGBAf(0.2f, 0.3f, 1.0f, 1.0f), ColorRGBAf(1.0f, 1.0f, 0.2f, 1.0f),
                                   ColorRGBAf(0.2f, 1.0f, 1.0f, 1.0f), ColorRGBAf(1.0f, 0.2f, 1.0f, 1.0f),
                                   ColorRGBAf(1.0f, 0.6f, 0.1f, 1.0f), ColorRGBAf(0.7f, 0.5f, 1.0f, 1.0f)};
    for (int i = 0; i <= 8; ++i)
    {
        // Indices 0 to 7 are the ring and 8 is the spot, nine lights as kDemoDeferredLightCount
        // says.
        const bool spot = i == 8;
        Orvik::GameObject& go = CreateGameObject(spot ? std::string("Demo Deferred Spot") : "Demo Deferred Point " + std::to_string(i),
                                                 "Transform", "Light", nullptr);
        Transform& transform = go.GetTransform();
        if (spot)
        {
            transform.SetPosition(Vector3f(0.0f, 6.0f, 0.0f));
            // A quarter turn about x points the light from +z straight down.
            transform.SetLocalRotation(EulerToQuaternion(Vector3f(90.0f, 0.0f, 0.0f) * (3.1415927f / 180.0f)));
        }
        else
        {
            const float angle = i * (2.0f * 3.1415927f / 8.0f);
            // Steps of 45 degrees on a circle of radius 3, at height 0.6 for even and 0.8 for odd
            // indices: light 2 stands at (0, 0.6, 3). Neighbours are about 2.3 units apart, less
            // than their range of 3, so their volumes overlap.
            transform.SetPosition(Vector3f(3.0f * std::cos(angle), 0.6f + 0.2f * (i % 2), 3.0f * std::sin(angle)));
        }
        Light* light = go.QueryComponent<Light>();
        light->SetType(spot ? kLightSpot : kLightPoint);
        // `colours` has eight entries, and the test for the spot keeps index 8 from being read.
        light->SetColor(spot ? ColorRGBAf(1.0f, 0.9f, 0.6f, 1.0f) : colours[i]);
        light->SetIntensity(spot ? 1.5f : 2.0f);
        light->SetRange(spot ? 9.0f : 3.0f);
        if (spot)
            light->SetSpotAngle(35.0f);
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, transform);
        writer.AddObject(nextID++, *light);
    }
}
