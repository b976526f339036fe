/*
 * Builds the 2D physics scene and gives each object and component an ID in the writer as it goes.
 * The entry point makes the camera, then the four bodies of a table, then calls the helpers for
 * the still colliders and the toys. The counter `nextID` is shared by reference and rises by one
 * for each added object, so the order of calls fixes the IDs. Sprites draw a quad a quarter unit
 * across under a scaled transform, so collider sizes and joint anchors on them are local values
 * that the scale multiplies.
 */
#include "Tools/DemoGame/DemoPhysics2DScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// The x positions match what AddStillColliders puts below: the trigger at -3, the slope at -1 and
// the ring at 1. Move a body and its collider together, or it falls past its target.
const DemoPhysics2DBody kDemoPhysics2DBodies[] = {
    {"Demo Physics2D None", Vector3f(-3.0f, 3.0f, 0.0f), kNoInterpolation2D, false, false},
    {"Demo Physics2D Interpolate", Vector3f(-1.0f, 3.0f, 0.0f), kInterpolate2D, false, true},
    {"Demo Physics2D Extrapolate", Vector3f(1.0f, 3.0f, 0.0f), kExtrapolate2D, false, false},
    {"Demo Physics2D Kinematic", Vector3f(3.0f, 3.0f, 0.0f), kNoInterpolation2D, true, true},
};
const int kDemoPhysics2DBodyCount = sizeof(kDemoPhysics2DBodies) / sizeof(kDemoPhysics2DBodies[0]);
const char* const kDemoPhysics2DCameraName = "Demo Physics2D Camera";
// AddStillColliders picks these names by index: 0 and 1 are the ground boxes, 2 the ring, 3 the
// slope, 4 the trigger. A name put in between shifts the ones after it.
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
    // The class ID comes from T itself, which is what makes the downcast right.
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
    // Each box is 4 wide and 1 high, so they cover x from -4 to 0 and from 0 to 4, meet at x = 0
    // and have their top at y = -2.5.
    for (int i = 0; i < 2; ++i)
    {
        Orvik::GameObject& go =
            MakeStill(kDemoPhysics2DColliderNames[i], Vector3f(i == 0 ? -2.0f : 2.0f, -3.0f, 0.0f), writer, nextID, roots);
        AddCollider<BoxCollider2D>(go, writer, nextID).SetSize(Vector2f(4.0f, 1.0f));
    }

    Orvik::GameObject& ringObject = MakeStill(kDemoPhysics2DColliderNames[2], Vector3f(1.0f, -1.5f, 0.0f), writer, nextID, roots);
    PolygonCollider2D& ring = AddCollider<PolygonCollider2D>(ringObject, writer, nextID);
    Polygon2D::TPath outer(kMemPhysics2D), hole(kMemPhysics2D);
    // Path 0 is the outline, 2 units across, and path 1 lies inside it and cuts a hole 1 unit
    // across. Around the centre (1, -1.5) the ring reaches from y = -2.5, the top of the ground,
    // to y = -0.5.
    outer.assign({{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}});
    hole.assign({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    ring.GetPoly().SetPathCount(2);
    ring.GetPoly().SetPath(0, outer);
    ring.GetPoly().SetPath(1, hole);
    // The paths were written straight into the collider's polygon, so the refresh has to follow
    // the last of them.
    ring.RefreshPoly();

    Orvik::GameObject& slopeObject = MakeStill(kDemoPhysics2DColliderNames[3], Vector3f(-1.0f, -1.5f, 0.0f), writer, nextID, roots);
    // In the world the points are (-2, -1), (-1, -1.5) and (0, -2): a drop of half a unit for each
    // unit to the right, with the middle point right under the interpolated body.
    const Vector2f points[] = {{-1.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, -0.5f}};
    AddCollider<EdgeCollider2D>(slopeObject, writer, nextID).SetPoints(points, 3);

    Orvik::GameObject& triggerObject = MakeStill(kDemoPhysics2DColliderNames[4], Vector3f(-3.0f, 0.5f, 0.0f), writer, nextID, roots);
    CircleCollider2D& trigger = AddCollider<CircleCollider2D>(triggerObject, writer, nextID);
    // The object is not scaled, so the radius is in world units: the circle spans y from 0 to 1,
    // below the first body's start at y = 3.
    trigger.SetRadius(0.5f);
    trigger.SetIsTrigger(true);
}

// ---- the toys: effectors and joints at the sides of the view, on a layer of
// their own that the effectors' masks keep to, away from the falling bodies.

const int kToyLayer = 8;

// A quad sprite of the size (world units; the quad is a quarter unit across)
// at the position, on the toys' layer; with a 2D body unless `still`.
Orvik::GameObject& MakeToy(const char* name, const Vector3f& position, const Vector2f& size, bool still, SerializedFileWriter& writer,
                           SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "SpriteRenderer", nullptr);
    go.SetLayer(kToyLayer);
    go.GetTransform().SetPosition(position);
    // The factor 4 undoes the quad's quarter unit: a width of 2 gives a scale of 8, and 8 × 0.25
    // is 2 again.
    go.GetTransform().SetLocalScale(Vector3f(size.x * 4.0f, size.y * 4.0f, 1.0f));
    SpriteRenderer& renderer = *go.QueryComponent<SpriteRenderer>();
    UseDemoQuadSprite(renderer);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, renderer);
    // A toy whose Rigidbody2D is fetched later, as the iron's and the cart wheels' are, must be
    // made with `still` false.
    if (!still)
    {
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(go, Rigidbody2D::GetClassIDStatic(), nullptr, nullptr));
        writer.AddObject(nextID++, body);
    }
    roots.push_back(&go);
    return go;
}

// A box filling the sprite.
BoxCollider2D& AddToyBox(Orvik::GameObject& go, SerializedFileWriter& writer, SInt64& nextID)
{
    BoxCollider2D& box = AddCollider<BoxCollider2D>(go, writer, nextID);
    // The same local size suits a toy of any size, since the transform stretches box and sprite
    // alike: for a toy 0.3 across the scale is 1.2, and 0.25 × 1.2 is 0.3.
    box.SetSize(Vector2f(0.25f, 0.25f));
    return box;
}

template <class T> T& AddToyComponent(Orvik::GameObject& go, SerializedFileWriter& writer, SInt64& nextID)
{
    T& component = *static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), nullptr, nullptr));
    writer.AddObject(nextID++, component);
    return component;
}

// A still collider used by an effector of the class, its mask on the toys.
template <class T>
T& MakeEffectorToy(const char* name, const Vector3f& position, const Vector2f& size, bool trigger, SerializedFileWriter& writer,
                   SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& go = MakeToy(name, position, size, true, writer, nextID, roots);
    Collider2D* collider = nullptr;
    // A circle can only fill a sprite that is as high as it is wide, so the 1.8 by 1.8 magnet gets
    // one and the 2.0 by 1.6 fan gets a box. Its radius of 0.125 under the magnet's scale of 7.2
    // is 0.9, half the width.
    if (trigger && size.x == size.y)
    {
        CircleCollider2D& circle = AddCollider<CircleCollider2D>(go, writer, nextID);
        circle.SetRadius(0.125f);
        collider = &circle;
    }
    else
        collider = &AddToyBox(go, writer, nextID);
    collider->SetIsTrigger(trigger);
    // The flag ties this collider to the effector added to the same object just below; without it
    // the collider would act as a plain one.
    collider->SetUsedByEffector(true);
    T& effector = AddToyComponent<T>(go, writer, nextID);
    // The mask has the toys' layer bit alone. The falling bodies are not put on that layer, so the
    // effectors leave them be.
    effector.SetColliderMask(1 << kToyLayer);
    return effector;
}

// The toys stand around x = 6 and x = -6, clear of the ground that ends at x = 4 and -4. Sizes
// passed to MakeToy are world units, while anchors set on a toy are in its scaled local frame.
void AddToys(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // Right: a fan lifting a light box, a one-way platform catching a box, a
    // conveyor carrying one and a magnet pulling a weightless one.
    AreaEffector2D& fan =
        MakeEffectorToy<AreaEffector2D>("Demo Toys2D Fan", Vector3f(6.0f, 4.4f, 0.0f), Vector2f(2.0f, 1.6f), true, writer, nextID, roots);
    // An angle of 90 degrees points the force straight up. The fan's area spans y from 3.6 to 5.2,
    // so the box at 3.9 starts inside it and is pushed from the first step.
    fan.SetForceDirection(90.0f);
    fan.SetForceMagnitude(12.0f);
    fan.SetDrag(1.0f);
    AddToyBox(MakeToy("Demo Toys2D Fan Box", Vector3f(6.0f, 3.9f, 0.0f), Vector2f(0.3f, 0.3f), false, writer, nextID, roots), writer,
              nextID);

    // The platform's top is at y = 1.9 and the box's underside starts at 2.4, so the box drops
    // half a unit onto it.
    MakeEffectorToy<PlatformEffector2D>("Demo Toys2D Platform", Vector3f(6.0f, 1.8f, 0.0f), Vector2f(2.4f, 0.2f), false, writer, nextID,
                                        roots);
    AddToyBox(MakeToy("Demo Toys2D Platform Box", Vector3f(6.3f, 2.6f, 0.0f), Vector2f(0.4f, 0.4f), false, writer, nextID, roots), writer,
              nextID);

    SurfaceEffector2D& conveyor = MakeEffectorToy<SurfaceEffector2D>("Demo Toys2D Conveyor", Vector3f(6.0f, -0.6f, 0.0f),
                                                                     Vector2f(2.4f, 0.3f), false, writer, nextID, roots);
    // The box starts with its underside at -0.44, just over the belt's top at -0.45, and near the
    // left end, with 1.8 units of belt to its right.
    conveyor.SetSpeed(1.5f);
    AddToyBox(MakeToy("Demo Toys2D Conveyor Box", Vector3f(5.2f, -0.24f, 0.0f), Vector2f(0.4f, 0.4f), false, writer, nextID, roots), writer,
              nextID);

    // The field's radius is 0.9, and the iron starts 0.7 across and 0.5 up from its centre, about
    // 0.86 away. Moved a little further out, its centre would start outside the field.
    MakeEffectorToy<PointEffector2D>("Demo Toys2D Magnet", Vector3f(6.0f, -2.6f, 0.0f), Vector2f(1.8f, 1.8f), true, writer, nextID, roots);
    Orvik::GameObject& iron =
        MakeToy("Demo Toys2D Iron", Vector3f(6.7f, -2.1f, 0.0f), Vector2f(0.25f, 0.25f), false, writer, nextID, roots);
    AddToyBox(iron, writer, nextID);
    // Without gravity the iron does not drop out of the field, and the magnet's force alone sets
    // it moving.
    iron.QueryComponent<Rigidbody2D>()->SetGravityScale(0.0f);

    // Left: a gate turned by its hinge's motor, a rope and a two-wheel cart.
    Orvik::GameObject& gate = MakeToy("Demo Toys2D Gate", Vector3f(-6.0f, 3.8f, 0.0f), Vector2f(0.2f, 1.4f), false, writer, nextID, roots);
    AddToyBox(gate, writer, nextID);
    HingeJoint2D& hinge = AddToyComponent<HingeJoint2D>(gate, writer, nextID);
    // The gate's y scale is 5.6, so 0.125 is 0.7 up, its top edge: 3.8 + 0.7 = 4.5. With no
    // connected body the other anchor is a world point, and it names the same spot, so the joint
    // starts without a jerk.
    hinge.SetAnchor(Vector2f(0.0f, 0.125f));
    hinge.SetConnectedAnchor(Vector2f(-6.0f, 4.5f));
    JointMotor2D motor;
    motor.m_MotorSpeed = 90.0f;
    motor.m_MaximumMotorForce = 1000.0f;
    hinge.SetMotor(motor);

    Orvik::GameObject& bob =
        MakeToy("Demo Toys2D Rope Bob", Vector3f(-6.4f, 1.5f, 0.0f), Vector2f(0.3f, 0.3f), false, writer, nextID, roots);
    AddToyBox(bob, writer, nextID);
    DistanceJoint2D& rope = AddToyComponent<DistanceJoint2D>(bob, writer, nextID);
    // The bob starts 1.2 left of and 0.9 below this world point, exactly the rope's length of 1.5
    // away, so the rope is taut from the start.
    rope.SetConnectedAnchor(Vector2f(-5.2f, 2.4f));
    rope.SetDistance(1.5f);
    // Only the greatest distance is held, so the bob may come nearer, as on a slack rope;
    // otherwise the joint would act as a rigid rod.
    rope.SetMaxDistanceOnly(true);

    Orvik::GameObject& track =
        MakeToy("Demo Toys2D Track", Vector3f(-6.0f, -3.4f, 0.0f), Vector2f(3.2f, 0.3f), true, writer, nextID, roots);
    AddToyBox(track, writer, nextID);
    Orvik::GameObject& chassis =
        MakeToy("Demo Toys2D Cart", Vector3f(-6.0f, -2.75f, 0.0f), Vector2f(1.2f, 0.3f), false, writer, nextID, roots);
    AddToyBox(chassis, writer, nextID);
    for (int side = 0; side < 2; ++side)
    {
        const float x = side == 0 ? -0.4f : 0.4f;
        Orvik::GameObject& wheelObject = MakeToy(side == 0 ? "Demo Toys2D Cart Wheel Left" : "Demo Toys2D Cart Wheel Right",
                                                 Vector3f(-6.0f + x, -3.05f, 0.0f), Vector2f(0.4f, 0.4f), false, writer, nextID, roots);
        // The wheel's scale is 1.6, so the radius is 0.2 in the world. From its centre at y =
        // -3.05 it just touches the track's top at -3.25.
        AddCollider<CircleCollider2D>(wheelObject, writer, nextID).SetRadius(0.125f);
        // Both joints sit on the chassis, each with a wheel as its connected body. The anchor must
        // land on the wheel's centre: the chassis' scale is 4.8 by 1.2, so -0.3 / 1.2 = -0.25
        // locally is 0.3 below its centre, -2.75 - 0.3 = -3.05.
        WheelJoint2D& wheel = AddToyComponent<WheelJoint2D>(chassis, writer, nextID);
        // The chassis' local frame is scaled by its sprite's scale.
        wheel.SetAnchor(Vector2f(x / 4.8f, -0.3f / 1.2f));
        wheel.SetConnectedBody(wheelObject.QueryComponent<Rigidbody2D>());
        JointMotor2D drive;
        // Both wheels get the same speed, sign included, so that they drive the cart the same way.
        drive.m_MotorSpeed = -180.0f;
        drive.m_MaximumMotorForce = 50.0f;
        wheel.SetMotor(drive);
    }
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

    // Comes before the first sprite, since the bodies and toys that follow all draw the demo's
    // shared quad.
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
        // Without a body the entry still gets its sprite and collider; no ID is spent on the body,
        // so the later ones move down by one.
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
    // Still colliders and toys come last, so adding a toy leaves the IDs of the camera and the
    // bodies as they are.
    AddStillColliders(writer, nextID, roots);
    AddToys(writer, nextID, roots);
}
