#include "Tools/DemoGame/DemoPhysics2DScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const DemoPhysics2DBody kDemoPhysics2DBodies[] = {
    {"Demo Physics2D None", Vector3f(-3.0f, 3.0f, 0.0f), kNoInterpolation2D, false},
    {"Demo Physics2D Interpolate", Vector3f(-1.0f, 3.0f, 0.0f), kInterpolate2D, false},
    {"Demo Physics2D Extrapolate", Vector3f(1.0f, 3.0f, 0.0f), kExtrapolate2D, false},
    {"Demo Physics2D Kinematic", Vector3f(3.0f, 3.0f, 0.0f), kNoInterpolation2D, true},
};
const int kDemoPhysics2DBodyCount = sizeof(kDemoPhysics2DBodies) / sizeof(kDemoPhysics2DBodies[0]);
const char* const kDemoPhysics2DCameraName = "Demo Physics2D Camera";

void AddDemoPhysics2DSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& cameraObject = CreateGameObject(kDemoPhysics2DCameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.15f, 0.2f, 0.25f, 1.0f));
    cameraObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    roots.push_back(&cameraObject);
    writer.AddObject(nextID++, cameraObject);
    writer.AddObject(nextID++, cameraObject.GetTransform());
    writer.AddObject(nextID++, *camera);

    MapDemoMoreAssets(writer);
    for (const DemoPhysics2DBody& entry : kDemoPhysics2DBodies)
    {
        Orvik::GameObject& go = CreateGameObject(entry.name, "Transform", "SpriteRenderer", nullptr);
        go.GetTransform().SetPosition(entry.position);
        go.GetTransform().SetLocalScale(Vector3f(4.0f, 4.0f, 1.0f));
        SpriteRenderer& renderer = *go.QueryComponent<SpriteRenderer>();
        UseDemoQuadSprite(renderer);
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(go, Rigidbody2D::GetClassIDStatic(), nullptr, nullptr));
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, renderer);
        if (body != nullptr)
        {
            body->SetInterpolation(entry.interpolation);
            body->SetIsKinematic(entry.kinematic);
            writer.AddObject(nextID++, *body);
        }
        roots.push_back(&go);
    }
}
