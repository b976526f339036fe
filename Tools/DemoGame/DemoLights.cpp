#include "Tools/DemoGame/DemoLights.h"

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

DemoLights::~DemoLights()
{
    for (Object* object : objects)
        DestroySingleObject(object);
}

namespace
{
// A soft round spot: white in the middle, falling to black at the edge.
Texture2D* MakeSpotCookie(DemoLights& made)
{
    Texture2D* cookie = static_cast<Texture2D*>(ProduceBuilderObject(CLASS_Texture2D));
    if (cookie == nullptr)
        return nullptr;
    made.objects.push_back(cookie);
    cookie->SetName("DemoSpotCookie");
    const int size = 16;
    cookie->InitTexture(size, size, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
            const float v = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
            const uint8_t b = static_cast<uint8_t>(v * 255.0f);
            pixels.push_back(ColorRGBA32(b, b, b, b));
        }
    }
    cookie->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    return cookie;
}
} // namespace

void AddDemoLights(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots, DemoLights& made)
{
    Texture2D* cookie = MakeSpotCookie(made);
    if (cookie != nullptr)
        writer.AddObject(nextID++, *cookie);
    struct DemoLight
    {
        const char* name;
        int type;
        Vector3f position;
        Vector3f euler;
        ColorRGBAf color;
        float intensity;
    };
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
        transform.SetLocalRotation(EulerToQuaternion(demo.euler * (3.1415927f / 180.0f)));
        Light* light = go.QueryComponent<Light>();
        light->SetType(demo.type);
        light->SetColor(demo.color);
        light->SetIntensity(demo.intensity);
        light->SetRange(demo.type == kLightSpot ? 12.0f : 8.0f);
        if (demo.type == kLightDirectional)
            light->SetShadows(2);
        if (demo.type == kLightSpot && cookie != nullptr)
        {
            light->SetSpotAngle(50.0f);
            light->SetCookie(cookie);
        }
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, transform);
        writer.AddObject(nextID++, *light);
    }
}
