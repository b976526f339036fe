#include "Tools/DemoGame/DemoPhysicsScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/CharacterJoint.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/ConstantForce.h"
#include "Runtime/Dynamics/Dynamics3/HingeJoint.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Dynamics3/SpringJoint.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoPhysicsTerrain.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <limits>
#include <string>

const DemoPhysicsObject kDemoPhysicsObjects[] = {
    {"Demo Physics Ground", kPrimitiveCube, Vector3f(0.0f, -0.5f, 10.0f), false, Vector3f(20.0f, 1.0f, 20.0f)},
    {"Demo Physics Box 0", kPrimitiveCube, Vector3f(-3.0f, 0.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 1", kPrimitiveCube, Vector3f(-3.0f, 1.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 2", kPrimitiveCube, Vector3f(-3.0f, 2.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 3", kPrimitiveCube, Vector3f(-3.0f, 3.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 4", kPrimitiveCube, Vector3f(-3.0f, 4.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    // The ramp rises towards +z; the sphere starts resting on it and rolls
    // down through the gate, a thin trigger across the slope.
    {"Demo Physics Ramp", kPrimitiveCube, Vector3f(0.0f, 0.5f, 9.5f), false, Vector3f(2.0f, 0.2f, 3.0f), -30.0f},
    {"Demo Physics Gate", kPrimitiveCube, Vector3f(0.0f, 1.0f, 9.0f), false, Vector3f(2.0f, 2.0f, 0.2f), 0.0f, true, true},
    {"Demo Physics Sphere", kPrimitiveSphere, Vector3f(0.0f, 1.36f, 9.75f), true, Vector3f(0.5f, 0.0f, 0.0f), 0.0f, false, true},
    {"Demo Physics Capsule", kPrimitiveCapsule, Vector3f(2.0f, 2.0f, 10.0f), true, Vector3f(0.5f, 2.0f, 0.0f)},
    {"Demo Physics Compound", kPrimitiveCube, Vector3f(4.0f, 1.0f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
};
const int kDemoPhysicsObjectCount = sizeof(kDemoPhysicsObjects) / sizeof(kDemoPhysicsObjects[0]);
const char* const kDemoPhysicsCameraName = "Demo Physics Camera";
const Vector3f kDemoPhysicsChildPosition(0.0f, 1.0f, 0.0f);
const Vector3f kDemoPhysicsChildSize(0.5f, 1.0f, 0.5f);
const char* const kDemoPhysicsDoorName = "Demo Physics Door";
const char* const kDemoPhysicsMeshRampName = "Demo Physics Mesh Ramp";
const char* const kDemoPhysicsCarName = "Demo Physics Car";
const char* const kDemoPhysicsCharacterName = "Demo Physics Character";
const char* const kDemoPhysicsFlagName = "Demo Physics Flag";
const Vector3f kDemoPhysicsFlagPosition(2.2f, 5.0f, 8.0f);
const Vector3f kDemoPhysicsFlagWind(2.0f, 1.0f, 3.0f);
const char* const kDemoPhysicsCrateName = "Demo Physics Crate";
const Vector3f kDemoPhysicsCratePosition(-1.5f, 0.5f, 5.0f);
const Vector3f kDemoPhysicsCratePush(-9.0f, 0.0f, 0.0f);

namespace
{
// The sphere's or capsule's collider, sized from the table.
void SizeCollider(Orvik::GameObject& go, int primitive, const Vector3f& size)
{
    if (primitive == kPrimitiveSphere)
    {
        if (SphereCollider* sphere = go.QueryComponent<SphereCollider>())
            sphere->SetRadius(size.x);
    }
    else if (CapsuleCollider* capsule = go.QueryComponent<CapsuleCollider>())
    {
        capsule->SetRadius(size.x);
        capsule->SetHeight(size.y);
    }
}

// The builder has no built-in meshes: boxes and the sphere draw the demo's
// own cube and sphere (both of unit size, as the built-in ones are).
void UseDemoMesh(Orvik::GameObject& go, int primitive)
{
    MeshFilter* filter = go.QueryComponent<MeshFilter>();
    if (filter == nullptr)
        return;
    if (primitive == kPrimitiveCube)
        filter->SetSharedMesh(PPtr<Mesh>(GetDemoCubeMesh()->GetInstanceID()));
    else if (primitive == kPrimitiveSphere)
        filter->SetSharedMesh(PPtr<Mesh>(GetDemoLitSphereMesh()->GetInstanceID()));
}

// A box of the demo's cube on the bodies' layer, with a body when asked.
Orvik::GameObject& JointBox(const char* name, const Vector3f& position, const Vector3f& size, bool body, bool kinematic = false)
{
    Orvik::GameObject& go = *CreatePrimitive(name, kPrimitiveCube);
    go.SetLayer(kDemoPhysicsLayer);
    UseDemoMesh(go, kPrimitiveCube);
    go.GetTransform().SetPosition(position);
    go.GetTransform().SetLocalScale(size);
    if (body)
    {
        Rigidbody* rigidbody = static_cast<Rigidbody*>(AddComponent(go, "Rigidbody", nullptr));
        if (kinematic && rigidbody != nullptr)
            rigidbody->SetIsKinematic(true);
    }
    return go;
}

// An object drawn with a demo mesh whose collider is a mesh collider of it.
Orvik::GameObject& MeshObject(const char* name, Mesh* mesh, const Vector3f& position, const Vector3f& size, bool convex)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.SetLayer(kDemoPhysicsLayer);
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    go.GetTransform().SetPosition(position);
    go.GetTransform().SetLocalScale(size);
    MeshCollider* collider = static_cast<MeshCollider*>(AddComponent(go, "MeshCollider", nullptr));
    if (collider != nullptr)
    {
        collider->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        collider->SetConvex(convex);
    }
    return go;
}

// Behind the first objects: a door on a hinge driven open against its
// limit, a chain of three links on spring joints under a fixed anchor, a
// limb on a character joint under a fixed shoulder, and a concave ramp of
// the cube mesh that a convex ball of the sphere mesh rolls down.
void MakeJointedObjects(std::vector<Orvik::GameObject*>& made)
{
    Orvik::GameObject& door = JointBox(kDemoPhysicsDoorName, Vector3f(-5.0f, 1.1f, 13.0f), Vector3f(1.5f, 2.0f, 0.1f), true);
    HingeJoint* hinge = static_cast<HingeJoint*>(AddComponent(door, "HingeJoint", nullptr));
    if (hinge != nullptr)
    {
        hinge->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
        hinge->SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f));
        JointLimits limits;
        limits.max = 60.0f;
        hinge->SetLimits(limits);
        JointMotor motor;
        motor.targetVelocity = -90.0f;
        motor.force = 50.0f;
        hinge->SetMotor(motor);
    }
    made.push_back(&door);

    Orvik::GameObject* above = &JointBox("Demo Physics Chain Anchor", Vector3f(5.0f, 4.6f, 13.0f), Vector3f(0.4f, 0.2f, 0.4f), true, true);
    made.push_back(above);
    for (int i = 0; i < kDemoPhysicsChainLinks; ++i)
    {
        const std::string name = "Demo Physics Chain Link " + std::to_string(i);
        Orvik::GameObject& link =
            JointBox(name.c_str(), Vector3f(5.0f + 0.3f * (i + 1), 4.0f - 1.0f * i, 13.0f), Vector3f(0.3f, 0.6f, 0.3f), true);
        SpringJoint* spring = static_cast<SpringJoint*>(AddComponent(link, "SpringJoint", nullptr));
        if (spring != nullptr)
        {
            spring->SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
            spring->SetSpring(60.0f);
            spring->SetDamper(2.0f);
            spring->SetMaxDistance(0.1f);
            spring->SetConnectedBody(above->QueryComponent<Rigidbody>());
        }
        made.push_back(&link);
        above = &link;
    }

    Orvik::GameObject& shoulder = JointBox("Demo Physics Shoulder", Vector3f(-2.0f, 3.2f, 13.0f), Vector3f(0.8f, 0.3f, 0.8f), true, true);
    Orvik::GameObject& limb = JointBox("Demo Physics Limb", Vector3f(-1.6f, 2.3f, 13.0f), Vector3f(0.3f, 1.2f, 0.3f), true);
    limb.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 30.0f * 0.017453292f));
    CharacterJoint* character = static_cast<CharacterJoint*>(AddComponent(limb, "CharacterJoint", nullptr));
    if (character != nullptr)
    {
        character->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
        character->SetSwingAxis(Vector3f(1.0f, 0.0f, 0.0f));
        character->SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
        character->SetConnectedBody(shoulder.QueryComponent<Rigidbody>());
    }
    made.push_back(&shoulder);
    made.push_back(&limb);

    Orvik::GameObject& ramp =
        MeshObject(kDemoPhysicsMeshRampName, GetDemoCubeMesh(), Vector3f(2.0f, 0.6f, 13.5f), Vector3f(2.0f, 0.2f, 3.0f), false);
    ramp.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), -20.0f * 0.017453292f));
    made.push_back(&ramp);
    Orvik::GameObject& ball =
        MeshObject("Demo Physics Mesh Ball", GetDemoLitSphereMesh(), Vector3f(2.0f, 2.0f, 14.5f), Vector3f(0.6f, 0.6f, 0.6f), true);
    AddComponent(ball, "Rigidbody", nullptr);
    made.push_back(&ball);
}

// A mark drawn with a demo mesh, without a collider.
Orvik::GameObject& Mark(const char* name, Mesh* mesh, Transform& parent, const Vector3f& position, const Vector3f& size)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.SetLayer(kDemoPhysicsLayer);
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    go.GetTransform().SetParent(&parent, kKeepLocalValues);
    go.GetTransform().SetLocalPosition(position);
    go.GetTransform().SetLocalScale(size);
    return go;
}

// Behind the others, to the right: a ramp falling towards the camera, a 400 kg car
// standing on its upper half (a body with a box of the cube mesh, four
// wheels of radius 0.35 marked by flattened spheres) that rolls down it,
// and a character controller (a box mark) at the ramp's foot beside the
// car's way.
void MakeCarAndCharacter(std::vector<Orvik::GameObject*>& made)
{
    const float tilt = -9.0f * 0.017453292f;
    const Quaternionf slope = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), tilt);
    const Vector3f rampCentre(2.5f, 0.35f, 17.0f);
    Orvik::GameObject& ramp = JointBox("Demo Physics Car Ramp", rampCentre, Vector3f(2.0f, 0.2f, 4.4f), false);
    ramp.GetTransform().SetRotation(slope);
    made.push_back(&ramp);

    // On the ramp's top face, 1 up its length, at the car's rest height.
    const Vector3f up = RotateVectorByQuat(slope, Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f along = RotateVectorByQuat(slope, Vector3f(0.0f, 0.0f, 1.0f));
    Orvik::GameObject& car = CreateGameObject(kDemoPhysicsCarName, "Transform", nullptr);
    car.SetLayer(kDemoPhysicsLayer);
    car.GetTransform().SetPosition(rampCentre + up * (0.1f + 0.72f) + along * 1.0f);
    car.GetTransform().SetRotation(slope);
    if (Rigidbody* body = static_cast<Rigidbody*>(AddComponent(car, "Rigidbody", nullptr)))
        body->SetMass(400.0f);
    Orvik::GameObject& chassis = *CreatePrimitive("Demo Physics Car Body", kPrimitiveCube);
    chassis.SetLayer(kDemoPhysicsLayer);
    UseDemoMesh(chassis, kPrimitiveCube);
    chassis.GetTransform().SetParent(&car.GetTransform(), kKeepLocalValues);
    chassis.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    chassis.GetTransform().SetLocalScale(Vector3f(1.2f, 0.4f, 2.0f));
    for (int i = 0; i < kDemoPhysicsCarWheels; ++i)
    {
        const Vector3f corner((i & 1) ? 0.55f : -0.55f, -0.25f, (i & 2) ? -0.75f : 0.75f);
        // The mark's scale shrinks the wheel too: radius 0.5 and travel 0.3
        // under a scale of 0.7 are 0.35 and 0.21.
        Orvik::GameObject& wheel = Mark(("Demo Physics Car Wheel " + std::to_string(i)).c_str(), GetDemoLitSphereMesh(), car.GetTransform(),
                                        corner, Vector3f(0.3f, 0.7f, 0.7f));
        if (WheelCollider* collider = static_cast<WheelCollider*>(AddComponent(wheel, "WheelCollider", nullptr)))
            collider->SetRadius(0.5f);
    }
    made.push_back(&car);

    Orvik::GameObject& character = CreateGameObject(kDemoPhysicsCharacterName, "Transform", nullptr);
    character.SetLayer(kDemoPhysicsLayer);
    character.GetTransform().SetPosition(Vector3f(4.0f, 1.08f, 13.5f));
    if (CharacterController* controller = static_cast<CharacterController*>(AddComponent(character, "CharacterController", nullptr)))
    {
        controller->SetRadius(0.4f);
        controller->SetHeight(2.0f);
    }
    Mark("Demo Physics Character Mark", GetDemoCubeMesh(), character.GetTransform(), Vector3f(0.0f, 0.0f, 0.0f),
         Vector3f(0.8f, 2.0f, 0.8f));
    made.push_back(&character);
}

// The flag's mesh: a quad of kDemoPhysicsFlagSide squared vertices hanging
// down from its top row in the XY plane, facing the camera.
Mesh& MakeFlagMesh()
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh.SetName("Demo Physics Flag Mesh");
    const int n = kDemoPhysicsFlagSide;
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (int row = 0; row < n; ++row)
    {
        for (int column = 0; column < n; ++column)
        {
            vertices.push_back(Vector3f(column * 0.1f, -row * 0.1f, 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
            uvs.push_back(Vector2f(column / float(n - 1), 1.0f - row / float(n - 1)));
        }
    }
    for (int row = 0; row + 1 < n; ++row)
    {
        for (int column = 0; column + 1 < n; ++column)
        {
            const uint16_t a = static_cast<uint16_t>(row * n + column), b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + n),
                           d = static_cast<uint16_t>(c + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    }
    mesh.SetVertices(vertices.data(), vertices.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetUv(0, uvs.data(), uvs.size());
    mesh.SetSubMeshCount(1);
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// The flag on its skinned renderer and cloth, its top row pinned; the crate
// with its body and constant force.
void MakeClothAndCrate(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& made)
{
    Mesh& mesh = MakeFlagMesh();
    writer.AddObject(nextID++, mesh);
    Orvik::GameObject& flag = CreateGameObject(kDemoPhysicsFlagName, "Transform", "SkinnedMeshRenderer", nullptr);
    flag.SetLayer(kDemoPhysicsLayer);
    flag.GetTransform().SetPosition(kDemoPhysicsFlagPosition);
    SkinnedMeshRenderer& renderer = *flag.QueryComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(&mesh);
    renderer.SetUpdateWhenOffscreen(true);
    UseDemoMoreMaterial(renderer);
    Orvik::Cloth* cloth = static_cast<Orvik::Cloth*>(AddComponent(flag, "Cloth", nullptr));
    if (cloth != nullptr)
    {
        cloth->SetRandomAcceleration(kDemoPhysicsFlagWind);
        cloth->SetDamping(0.2f);
        dynamic_array<Orvik::Cloth::ClothConstrainCoefficients>& coefficients = cloth->GetWritableCoefficients();
        coefficients.resize_initialized(kDemoPhysicsFlagSide * kDemoPhysicsFlagSide,
                                        Orvik::Cloth::ClothConstrainCoefficients{2.0f, std::numeric_limits<float>::max()});
        for (int column = 0; column < kDemoPhysicsFlagSide; ++column)
            coefficients[column].maxDistance = 0.0f;
    }
    made.push_back(&flag);

    Orvik::GameObject& crate = JointBox(kDemoPhysicsCrateName, kDemoPhysicsCratePosition, Vector3f(1.0f, 1.0f, 1.0f), true);
    if (ConstantForce* force = static_cast<ConstantForce*>(AddComponent(crate, "ConstantForce", nullptr)))
        force->SetForce(kDemoPhysicsCratePush);
    made.push_back(&crate);
}

void AddWithComponents(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go)
{
    // Drawn in the shared flat material, so the windowed player shows where the bodies are.
    if (MeshRenderer* renderer = go.QueryComponent<MeshRenderer>())
        UseDemoMoreMaterial(*renderer);
    writer.AddObject(nextID++, go);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        writer.AddObject(nextID++, go.GetComponentAtIndex(i));
}
} // namespace

void AddDemoPhysicsSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // A camera over the demo's (a higher depth, a solid clear) that looks at
    // the stack from the front and draws only the bodies' layer, so the
    // windowed player shows the bodies alone.
    Orvik::GameObject& cameraObject = CreateGameObject(kDemoPhysicsCameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.15f, 0.2f, 0.25f, 1.0f));
    camera->SetDepth(10.0f);
    camera->SetFov(30.0f);
    camera->SetCullingMask(1u << kDemoPhysicsLayer);
    cameraObject.GetTransform().SetPosition(Vector3f(0.5f, 2.5f, -6.0f));
    roots.push_back(&cameraObject);
    writer.AddObject(nextID++, cameraObject);
    writer.AddObject(nextID++, cameraObject.GetTransform());
    writer.AddObject(nextID++, *camera);

    MapDemoMoreAssets(writer);
    std::vector<Orvik::GameObject*> made;
    Orvik::GameObject* compound = nullptr;
    for (const DemoPhysicsObject& object : kDemoPhysicsObjects)
    {
        Orvik::GameObject* go = CreatePrimitive(object.name, object.primitive);
        if (go == nullptr)
            continue;
        go->SetLayer(kDemoPhysicsLayer);
        UseDemoMesh(*go, object.primitive);
        go->GetTransform().SetPosition(object.position);
        if (object.tiltX != 0.0f)
            go->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), object.tiltX * 0.017453292f));
        if (object.trigger)
        {
            if (Collider* collider = go->QueryComponent<Collider>())
                collider->SetIsTrigger(true);
        }
        // A box is its unit cube scaled, renderer and collider alike.
        if (object.primitive == kPrimitiveCube)
            go->GetTransform().SetLocalScale(object.size);
        else
            SizeCollider(*go, object.primitive, object.size);
        if (object.body)
            AddComponent(*go, "Rigidbody", nullptr);
        made.push_back(go);
        compound = go;
    }
    if (compound != nullptr)
    {
        Orvik::GameObject* child = CreatePrimitive("Demo Physics Compound Child", kPrimitiveCube);
        if (child != nullptr)
        {
            child->SetLayer(kDemoPhysicsLayer);
            UseDemoMesh(*child, kPrimitiveCube);
            child->GetTransform().SetParent(&compound->GetTransform(), kKeepLocalValues);
            child->GetTransform().SetLocalPosition(kDemoPhysicsChildPosition);
            child->GetTransform().SetLocalScale(kDemoPhysicsChildSize);
        }
    }
    MakeJointedObjects(made);
    MakeCarAndCharacter(made);
    MakeClothAndCrate(writer, nextID, made);
    for (Orvik::GameObject* go : made)
    {
        roots.push_back(go);
        AddWithComponents(writer, nextID, *go);
        Transform& transform = go->GetTransform();
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            AddWithComponents(writer, nextID, transform.GetChild(i).GetGameObject());
    }
    // The terrain with its trees, and the spheres dropped onto it.
    AddDemoPhysicsTerrainToScene(writer, nextID, roots, kDemoPhysicsLayer);
}
