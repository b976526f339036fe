#include "Tools/DemoGame/DemoPhysics2DScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const DemoPhysics2DBody kDemoPhysics2DBodies[] = {
    {"Demo Physics2D None", Vector3f(-3.0f, 3.0f, 0.0f), kNoInterpolation2D, false, false},
    {"Demo Physics2D Interpolate", Vector3f(-1.0f, 3.0f, 0.0f), kInterpolate2D, false, true},
    {"Demo Physics2D Extrapolate", Vector3f(1.0f, 3.0f, 0.0f), kExtrapolate2D, false, false},
    {"Demo Physics2D Kinematic", Vector3f(3.0f, 3.0f, 0.0f), kNoInterpolation2D, true, true},
};
const int kDemoPhysics2DBodyCount = sizeof(kDemoPhysics2DBodies) / sizeof(kDemoPhysics2DBodies[0]);
const char* const kDemoPhysics2DCameraName = "Demo Physics2D Camera";
const char* const kDemoPhysics2DColliderNames[] = {"Demo Physics2D Ground Left", "Demo Physics2D Ground Right", "Demo Physics2D Ring",
                                                   "Demo Physics2D Slope", "Demo Physics2D Trigger"};
const int kDemoPhysics2DColliderCount = sizeof(kDemoPhysics2DColliderNames) / sizeof(kDemoPhysics2DColliderNames[0]);

namespace
{
// A game object of the scene with only its transform, at the position.
Orvik::GameObject& MakeStill(const char* name, const Vector3f& position, SerializedFileWriter& writer, SInt64& nextID,
                             std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetTransform().SetPosition(position);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    roots.push_back(&go);
    return go;
}

template <class T> T& AddCollider(Orvik::GameObject& go, SerializedFileWriter& writer, SInt64& nextID)
{
    T& collider = *static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), nullptr, nullptr));
    writer.AddObject(nextID++, collider);
    return collider;
}

// The colliders without a body: two ground boxes across the scene, a ring
// (a square with a square hole) under the extrapolated body, a slope of two
// edges under the interpolated one and a trigger circle in the first body's
// fall.
void AddStillColliders(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    for (int i = 0; i < 2; ++i)
    {
        Orvik::GameObject& go =
            MakeStill(kDemoPhysics2DColliderNames[i], Vector3f(i == 0 ? -2.0f : 2.0f, -3.0f, 0.0f), writer, nextID, roots);
        AddCollider<BoxCollider2D>(go, writer, nextID).SetSize(Vector2f(4.0f, 1.0f));
    }

    Orvik::GameObject& ringObject = MakeStill(kDemoPhysics2DColliderNames[2], Vector3f(1.0f, -1.5f, 0.0f), writer, nextID, roots);
    PolygonCollider2D& ring = AddCollider<PolygonCollider2D>(ringObject, writer, nextID);
    Polygon2D::TPath outer(kMemPhysics2D), hole(kMemPhysics2D);
    outer.assign({{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}});
    hole.assign({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    ring.GetPoly().SetPathCount(2);
    ring.GetPoly().SetPath(0, outer);
    ring.GetPoly().SetPath(1, hole);
    ring.RefreshPoly();

    Orvik::GameObject& slopeObject = MakeStill(kDemoPhysics2DColliderNames[3], Vector3f(-1.0f, -1.5f, 0.0f), writer, nextID, roots);
    const Vector2f points[] = {{-1.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, -0.5f}};
    AddCollider<EdgeCollider2D>(slopeObject, writer, nextID).SetPoints(points, 3);

    Orvik::GameObject& triggerObject = MakeStill(kDemoPhysics2DColliderNames[4], Vector3f(-3.0f, 0.5f, 0.0f), writer, nextID, roots);
    CircleCollider2D& trigger = AddCollider<CircleCollider2D>(triggerObject, writer, nextID);
    trigger.SetRadius(0.5f);
    trigger.SetIsTrigger(true);
}
} // namespace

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
        // One world unit across under the sprite's scale of 4.
        if (entry.circle)
            AddCollider<CircleCollider2D>(go, writer, nextID).SetRadius(0.125f);
        else
            AddCollider<BoxCollider2D>(go, writer, nextID).SetSize(Vector2f(0.25f, 0.25f));
        roots.push_back(&go);
    }
    AddStillColliders(writer, nextID, roots);
}
