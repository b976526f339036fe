// Fuzzes bodies, colliders and joints from data: a rigid body and one
// collider (a primitive or a mesh collider, the class the input picks; a
// mesh collider whose mesh resolves to nothing gets the target's own box
// mesh) read by the reader it picks, and a joint of the kind it picks (or
// none) read from the collider's bytes, added to an inactive game object
// under the fuzzed transform, then woken together (the body makes its actor
// in the kit's scene, the collider its shape on it, the joint its kit
// joint); the mass is recomputed and the bounds, closest point and a ray
// cast asked for, the scene steps a few fixed steps through the physics
// manager and is asked for a ray, then everything is destroyed. Or a terrain
// collider over fuzzed terrain data (heights, size and trees), woken under
// the fuzzed transform while the world plays (so that the trees get
// colliders from the target's own prefab, a box and a capsule), with a
// sphere body dropped onto it; rays, steps, new heights and the data going
// away follow. Or a character controller moved by fuzzed motions. Or a body
// on four wheel colliders read from the record, over a ground box: driven,
// steered, braked, asked for its hits and poses, stepped, a wheel moved off
// and one disabled.
// Or a cloth over the target's own sheet mesh on a skinned renderer,
// listing a sphere collider read from the second record, through frames of
// the cloth pass, a fade and the sphere going away; or a constant force on a
// body, stepped with and without the body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzPhysicsRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/ConstantForce.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainModule.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kColliderClasses[4] = {CLASS_BoxCollider, CLASS_SphereCollider, CLASS_CapsuleCollider, CLASS_MeshCollider};
const int kJointClasses[kFuzzPhysicsJointKinds] = {
    0, CLASS_FixedJoint, CLASS_HingeJoint, CLASS_SpringJoint, CLASS_CharacterJoint, CLASS_ConfigurableJoint};
Mesh* s_BoxMesh = nullptr;
// A 6 x 6 sheet with normals, for the cloth.
Mesh* s_SheetMesh = nullptr;
// Every tree prototype's prefab: a root with a box child and a capsule child,
// far below the rays.
Orvik::GameObject* s_TreePrefab = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    Orvik::GameObject::InitializeMessageIdentifiers();
    // Starts the kit and its scene among the classes' set-up.
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, FuzzMake<Object>(CLASS_PhysicsManager));
    // The fixed steps need a clock and the job system (the main thread runs the kit's tasks).
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        TimeManager* time = FuzzMake<TimeManager>(CLASS_TimeManager);
        time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    if (!HasJobSystem())
        CreateJobSystem(0);
    // Mesh colliders cook and the terrain collider's height fields are made
    // through the physics module's interface.
    if (GetIPhysics() == nullptr)
        InitializeModule_Physics();
    if (GetITerrainManager() == nullptr)
        InitializeModule_Terrain();
    if (GetITerrainPhysics() == nullptr)
        InitializeModule_TerrainPhysics();
    Orvik::GameObject& prefab = CreateGameObject("Fuzz Tree", "Transform", nullptr);
    prefab.GetTransform().SetPosition(Vector3f(0.0f, -1000.0f, 0.0f));
    Orvik::GameObject& trunk = CreateGameObject("Trunk", "Transform", "BoxCollider", nullptr);
    trunk.GetTransform().SetParent(&prefab.GetTransform(), kKeepLocalValues);
    trunk.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    Orvik::GameObject& crown = CreateGameObject("Crown", "Transform", "CapsuleCollider", nullptr);
    crown.GetTransform().SetParent(&prefab.GetTransform(), kKeepLocalValues);
    crown.GetTransform().SetLocalPosition(Vector3f(0.0f, 3.0f, 0.0f));
    s_TreePrefab = &prefab;
    s_BoxMesh = FuzzMake<Mesh>(CLASS_Mesh);
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    const uint16_t triangles[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    s_BoxMesh->SetVertices(corners.data(), corners.size());
    s_BoxMesh->SetSubMeshCount(1);
    s_BoxMesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles);
    // The skinned renderer of the cloth wakes on a device.
    static GfxDeviceNull s_Device;
    SetGfxDevice(&s_Device);
    SetRealGfxDevice(&s_Device);
    s_SheetMesh = FuzzMake<Mesh>(CLASS_Mesh);
    const int side = 6;
    std::vector<Vector3f> points, normals;
    std::vector<uint16_t> sheet;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
        {
            points.push_back(Vector3f(column * 0.2f, -row * 0.2f, 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, 1.0f));
        }
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column)
        {
            const uint16_t a = static_cast<uint16_t>(row * side + column), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
            sheet.insert(sheet.end(), {a, c, b, b, c, d});
        }
    s_SheetMesh->SetVertices(points.data(), points.size());
    s_SheetMesh->SetNormals(normals.data(), normals.size());
    s_SheetMesh->SetSubMeshCount(1);
    s_SheetMesh->SetIndices(sheet.data(), static_cast<uint32_t>(sheet.size()), 0, kPrimitiveTriangles);
    for (int classID : {int(CLASS_Rigidbody), int(CLASS_BoxCollider), int(CLASS_SphereCollider), int(CLASS_CapsuleCollider),
                        int(CLASS_MeshCollider), int(CLASS_TerrainData), int(CLASS_TerrainCollider), int(CLASS_CharacterController),
                        int(CLASS_WheelCollider), int(CLASS_Cloth), int(CLASS_ConstantForce)})
        FuzzTypeTreeOf(classID);
    for (int classID : kJointClasses)
        if (classID != 0)
            FuzzTypeTreeOf(classID);
}

void Read(Object& object, uint8_t reader, const uint8_t* data, size_t size)
{
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), FuzzTypeTreeOf(object.GetClassID()), data, size,
                     [&](auto& read) { object.VirtualRedirectTransfer(read); });
}
Transform& MakeObject(Orvik::GameObject*& go, const float* pose)
{
    go = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = FuzzMake<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    go->SetSelfActive(false);
    transform->SetLocalPosition(Vector3f(pose[0], pose[1], pose[2]));
    transform->SetLocalRotation(Quaternionf(pose[3], pose[4], pose[5], pose[6]));
    transform->SetLocalScale(Vector3f(pose[7], pose[8], pose[9]));
    return *transform;
}

void Step(const Ray& ray)
{
    PhysicsManager& manager = GetPhysicsManager();
    RaycastHit hit;
    for (int step = 0; step < 3; ++step)
        manager.FixedUpdate();
    manager.Update();
    (void)manager.Raycast(ray, 100.0f, hit, ~0u);
    (void)manager.RaycastAll(ray, 100.0f, ~0u);
}

// The terrain collider over the data read from the first record.
void FuzzTerrain(uint8_t reader, const float* pose, const uint8_t* records, size_t dataSize, size_t colliderSize)
{
    TerrainData* data = FuzzMake<TerrainData>(CLASS_TerrainData);
    TerrainCollider* collider = FuzzMake<TerrainCollider>(CLASS_TerrainCollider);
    collider->Reset();
    Read(*data, reader, records, dataSize);
    Read(*collider, reader, records + dataSize, colliderSize);
    data->CheckConsistency();
    // The prefabs stored name nothing here: every prototype takes the target's.
    for (TreePrototype& prototype : data->GetTreeDatabase().GetTreePrototypes())
        prototype.prefab = PPtr<Orvik::GameObject>(s_TreePrefab);

    Orvik::GameObject* go = nullptr;
    Transform& transform = MakeObject(go, pose);
    Orvik::GameObject::AddComponentInternal(*go, *collider);
    collider->CheckConsistency();
    SetIsWorldPlaying(true);
    go->SetSelfActive(true);
    collider->SetTerrainData(PPtr<TerrainData>(data));

    // A sphere body over the terrain's middle, falling onto it.
    const Vector3f size = data->GetHeightmap().GetSize();
    const Vector3f middle = transform.GetPosition() + Vector3f(0.5f * size.x, size.y + 1.0f, 0.5f * size.z);
    const float above[10] = {middle.x, middle.y, middle.z, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    Orvik::GameObject* ball = nullptr;
    Transform& ballTransform = MakeObject(ball, above);
    Rigidbody* body = FuzzMake<Rigidbody>(CLASS_Rigidbody);
    Collider* sphere = FuzzMake<Collider>(CLASS_SphereCollider);
    body->Reset();
    sphere->Reset();
    Orvik::GameObject::AddComponentInternal(*ball, *body);
    Orvik::GameObject::AddComponentInternal(*ball, *sphere);
    ball->SetSelfActive(true);

    RaycastHit hit;
    const Ray down(middle, Vector3f(0.0f, -1.0f, 0.0f));
    (void)collider->Raycast(down, 100.0f, hit);
    if (hit.collider != nullptr)
        (void)CalculateRaycastTexcoord(hit.collider, Vector2f(0.0f, 0.0f), hit.point, 0, 0);
    Step(down);
    // New heights rebuild the shape; moving the terrain moves its actors.
    Heightmap& heightmap = data->GetHeightmap();
    const float flat[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    heightmap.SetHeights(0, 0, std::min(2, heightmap.GetWidth()), std::min(2, heightmap.GetHeight()), flat, false);
    transform.SetPosition(transform.GetPosition() + Vector3f(1.0f, 0.0f, 1.0f));
    Step(down);
    data->NotifyUsers(TerrainData::kDataDestroyed);
    SetIsWorldPlaying(false);

    DestroySingleObject(sphere);
    DestroySingleObject(body);
    DestroySingleObject(&ballTransform);
    DestroySingleObject(ball);
    DestroySingleObject(collider);
    DestroySingleObject(&transform);
    DestroySingleObject(go);
    DestroySingleObject(data);
}
// A controller read from the record, on the trunk's scene, moved by motions
// taken from the first bytes (whatever floats they make), simple moves and a
// teleport, then stepped.
void FuzzController(uint8_t reader, const float* pose, const uint8_t* records, size_t motionSize, size_t controllerSize)
{
    CharacterController* controller = FuzzMake<CharacterController>(CLASS_CharacterController);
    controller->Reset();
    Read(*controller, reader, records + motionSize, controllerSize);
    Orvik::GameObject* go = nullptr;
    Transform& transform = MakeObject(go, pose);
    Orvik::GameObject::AddComponentInternal(*go, *controller);
    controller->CheckConsistency();
    go->SetSelfActive(true);
    controller->SetStepOffset(controller->GetStepOffset());
    (void)controller->GetBounds();
    for (size_t at = 0; at + 12 <= motionSize && at < 12 * 8; at += 12)
    {
        Vector3f motion;
        std::memcpy(&motion, records + at, sizeof(motion));
        (void)controller->Move(motion);
        (void)controller->SimpleMove(motion);
    }
    transform.SetPosition(transform.GetPosition() + Vector3f(0.0f, 1.0f, 0.0f));
    (void)controller->Move(Vector3f(0.1f, -0.1f, 0.1f));
    Step(Ray(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)));
    DestroySingleObject(controller);
    DestroySingleObject(&transform);
    DestroySingleObject(go);
}
// A body with a box on four wheels read from the record, over a ground box;
// the first bytes of the body's record are the torques and the steer.
void FuzzWheels(uint8_t reader, const float* pose, const uint8_t* records, size_t bodySize, size_t wheelSize)
{
    Rigidbody* body = FuzzMake<Rigidbody>(CLASS_Rigidbody);
    Collider* box = FuzzMake<Collider>(CLASS_BoxCollider);
    body->Reset();
    box->Reset();
    Read(*body, reader, records, bodySize);
    Orvik::GameObject* go = nullptr;
    Transform& transform = MakeObject(go, pose);
    Orvik::GameObject::AddComponentInternal(*go, *body);
    Orvik::GameObject::AddComponentInternal(*go, *box);
    body->CheckConsistency();

    const float groundPose[10] = {pose[0], pose[1] - 2.0f, pose[2], 0.0f, 0.0f, 0.0f, 1.0f, 50.0f, 1.0f, 50.0f};
    Orvik::GameObject* ground = nullptr;
    Transform& groundTransform = MakeObject(ground, groundPose);
    Collider* groundBox = FuzzMake<Collider>(CLASS_BoxCollider);
    groundBox->Reset();
    Orvik::GameObject::AddComponentInternal(*ground, *groundBox);
    ground->SetSelfActive(true);

    WheelCollider* wheels[4];
    Orvik::GameObject* wheelObjects[4];
    Transform* wheelTransforms[4];
    for (int i = 0; i < 4; ++i)
    {
        const float corner[10] = {(i & 1) ? 1.0f : -1.0f, -0.5f, (i & 2) ? 1.5f : -1.5f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        wheelTransforms[i] = &MakeObject(wheelObjects[i], corner);
        wheelTransforms[i]->SetParent(&transform, kKeepLocalValues);
        wheels[i] = FuzzMake<WheelCollider>(CLASS_WheelCollider);
        wheels[i]->Reset();
        Read(*wheels[i], reader, records + bodySize, wheelSize);
        Orvik::GameObject::AddComponentInternal(*wheelObjects[i], *wheels[i]);
        wheels[i]->CheckConsistency();
    }
    go->SetSelfActive(true);
    for (Orvik::GameObject* wheelObject : wheelObjects)
        wheelObject->SetSelfActive(true);

    float drive[3] = {100.0f, 10.0f, 0.0f};
    if (bodySize >= sizeof(drive))
        std::memcpy(drive, records, sizeof(drive));
    WheelHit hit;
    Vector3f position;
    Quaternionf rotation;
    for (WheelCollider* wheel : wheels)
    {
        wheel->SetMotorTorque(drive[0]);
        wheel->SetSteerAngle(drive[1]);
        wheel->SetBrakeTorque(drive[2]);
        wheel->ConfigureVehicleSubsteps(drive[0], 3, 1);
        (void)wheel->GetSprungMass();
        wheel->GetWorldPose(&position, &rotation);
    }
    const Ray down(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    Step(down);
    for (WheelCollider* wheel : wheels)
    {
        (void)wheel->IsGrounded();
        (void)wheel->GetGroundHit(hit);
        (void)wheel->GetRpm();
        wheel->GetLocalPose(&position, &rotation);
    }
    // One wheel leaves for the ground (no body there), one is switched off,
    // one gets the record's values again through its setters.
    wheelTransforms[0]->SetParent(&groundTransform, kKeepLocalValues);
    wheels[1]->SetEnabled(false);
    wheels[2]->SetRadius(drive[1]);
    wheels[2]->SetSuspensionDistance(drive[2]);
    wheels[2]->SetMass(drive[0]);
    wheels[3]->AwakeFromLoad(kDefaultAwakeFromLoad);
    body->SetMass(drive[0]);
    Step(down);

    for (int i = 0; i < 4; ++i)
    {
        DestroySingleObject(wheels[i]);
        DestroySingleObject(wheelTransforms[i]);
        DestroySingleObject(wheelObjects[i]);
    }
    DestroySingleObject(box);
    DestroySingleObject(body);
    DestroySingleObject(&transform);
    DestroySingleObject(go);
    DestroySingleObject(groundBox);
    DestroySingleObject(&groundTransform);
    DestroySingleObject(ground);
}

// A cloth read from the first record on a skinned renderer of the sheet,
// listing the sphere collider read from the second, through frames of the
// cloth pass and its late update, a fade out and in, the sphere destroyed.
void FuzzCloth(uint8_t reader, const float* pose, const uint8_t* records, size_t clothSize, size_t sphereSize)
{
    Orvik::Cloth* cloth = FuzzMake<Orvik::Cloth>(CLASS_Cloth);
    Collider* sphere = FuzzMake<Collider>(CLASS_SphereCollider);
    cloth->Reset();
    sphere->Reset();
    Read(*cloth, reader, records, clothSize);
    Read(*sphere, reader, records + clothSize, sphereSize);
    Orvik::GameObject* ball = nullptr;
    const float ballPose[10] = {0.5f, -0.5f, 0.3f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    Transform& ballTransform = MakeObject(ball, ballPose);
    Orvik::GameObject::AddComponentInternal(*ball, *sphere);
    sphere->CheckConsistency();
    ball->SetSelfActive(true);
    cloth->GetSphereColliders().push_back(
        Orvik::Cloth::SphereColliderPair(PPtr<SphereCollider>(sphere->GetInstanceID()), PPtr<SphereCollider>(sphere->GetInstanceID())));

    Orvik::GameObject* go = nullptr;
    Transform& transform = MakeObject(go, pose);
    SkinnedMeshRenderer* renderer = FuzzMake<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
    renderer->Reset();
    Orvik::GameObject::AddComponentInternal(*go, *renderer);
    renderer->SetMesh(s_SheetMesh);
    Orvik::GameObject::AddComponentInternal(*go, *cloth);
    SetIsWorldPlaying(true);
    go->SetSelfActive(true);
    renderer->BecameVisible();
    // Pin the top row, whatever the record held.
    std::vector<Orvik::Cloth::ClothConstrainCoefficients> coefficients(cloth->GetNumParticles(), {0.5f, 0.1f});
    for (size_t i = 0; i < coefficients.size() && i < 6; ++i)
        coefficients[i].maxDistance = 0.0f;
    PhysicsManager& manager = GetPhysicsManager();
    for (int frame = 0; frame < 4; ++frame)
    {
        if (frame == 1)
        {
            cloth->SetCoefficients(coefficients.data());
            cloth->Create();
            cloth->SetEnabledFading(false, 0.05f);
        }
        if (frame == 2)
        {
            cloth->SetEnabledFading(true, 0.05f);
            Orvik::GameObject::RemoveComponentFromGameObjectInternal(*sphere);
            DestroySingleObject(sphere);
            sphere = nullptr;
        }
        manager.SkinnedClothUpdate();
        cloth->LateUpdate();
        transform.SetPosition(transform.GetPosition() + Vector3f(0.1f, 0.0f, 0.0f));
    }
    cloth->ClearTransformMotion();
    SetIsWorldPlaying(false);
    DestroySingleObject(cloth);
    DestroySingleObject(renderer);
    DestroySingleObject(&transform);
    DestroySingleObject(go);
    if (sphere != nullptr)
        DestroySingleObject(sphere);
    DestroySingleObject(&ballTransform);
    DestroySingleObject(ball);
    // The pass releases the clothing scene once it holds no cloth.
    manager.SkinnedClothUpdate();
}

// A body read from the first record and a constant force from the second,
// stepped, then stepped without the body.
void FuzzConstantForce(uint8_t reader, const float* pose, const uint8_t* records, size_t bodySize, size_t forceSize)
{
    Rigidbody* body = FuzzMake<Rigidbody>(CLASS_Rigidbody);
    ConstantForce* force = FuzzMake<ConstantForce>(CLASS_ConstantForce);
    body->Reset();
    force->Reset();
    Read(*body, reader, records, bodySize);
    Read(*force, reader, records + bodySize, forceSize);
    Orvik::GameObject* go = nullptr;
    Transform& transform = MakeObject(go, pose);
    Orvik::GameObject::AddComponentInternal(*go, *body);
    Orvik::GameObject::AddComponentInternal(*go, *force);
    body->CheckConsistency();
    go->SetSelfActive(true);
    PhysicsManager& manager = GetPhysicsManager();
    for (int step = 0; step < 3; ++step)
    {
        if (step == 2)
        {
            Orvik::GameObject::RemoveComponentFromGameObjectInternal(*body);
            DestroySingleObject(body);
            body = nullptr;
        }
        GetFixedBehaviourManager().Update();
        manager.FixedUpdate();
    }
    DestroySingleObject(force);
    DestroySingleObject(&transform);
    DestroySingleObject(go);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzPhysicsHeaderSize || gPhysicsScene == nullptr)
        return 0;
    const uint8_t reader = data[0] % 4;
    const int kind = data[1] % kFuzzPhysicsColliderKinds;
    uint32_t bodySize;
    std::memcpy(&bodySize, data + 2, 4);
    float pose[10];
    std::memcpy(pose, data + 6, sizeof(pose));
    const uint8_t* records = data + kFuzzPhysicsHeaderSize;
    size_t rest = size - kFuzzPhysicsHeaderSize;
    if (bodySize > rest)
        bodySize = static_cast<uint32_t>(rest);
    rest -= bodySize;
    if (kind == kFuzzPhysicsTerrainCollider)
    {
        FuzzTerrain(reader, pose, records, bodySize, rest);
        return 0;
    }
    if (kind == kFuzzPhysicsCloth)
    {
        FuzzCloth(reader, pose, records, bodySize, rest);
        return 0;
    }
    if (kind == kFuzzPhysicsConstantForce)
    {
        FuzzConstantForce(reader, pose, records, bodySize, rest);
        return 0;
    }
    if (kind == kFuzzPhysicsCharacterController)
    {
        FuzzController(reader, pose, records, bodySize, rest);
        return 0;
    }
    if (kind == kFuzzPhysicsWheelColliders)
    {
        FuzzWheels(reader, pose, records, bodySize, rest);
        return 0;
    }
    const int colliderClass = kColliderClasses[kind];
    const int jointClass = kJointClasses[(data[0] / 4) % kFuzzPhysicsJointKinds];

    Rigidbody* body = FuzzMake<Rigidbody>(CLASS_Rigidbody);
    Collider* collider = FuzzMake<Collider>(colliderClass);
    body->Reset();
    collider->Reset();
    Read(*body, reader, records, bodySize);
    Read(*collider, reader, records + bodySize, rest);
    if (colliderClass == CLASS_MeshCollider)
    {
        MeshCollider* meshCollider = static_cast<MeshCollider*>(collider);
        if (dynamic_pptr_cast<Mesh*>(meshCollider->GetSharedMesh()) == nullptr)
            meshCollider->SetSharedMesh(PPtr<Mesh>(s_BoxMesh->GetInstanceID()));
    }
    Orvik::Joint* joint = nullptr;
    if (jointClass != 0)
    {
        joint = FuzzMake<Orvik::Joint>(jointClass);
        joint->Reset();
        Read(*joint, reader, records + bodySize, rest);
    }

    Orvik::GameObject* go = nullptr;
    Transform* transform = &MakeObject(go, pose);
    Orvik::GameObject::AddComponentInternal(*go, *body);
    Orvik::GameObject::AddComponentInternal(*go, *collider);
    const int jointID = joint != nullptr ? joint->GetInstanceID() : 0;
    if (joint != nullptr)
        Orvik::GameObject::AddComponentInternal(*go, *joint);
    body->CheckConsistency();
    collider->CheckConsistency();
    if (joint != nullptr)
        joint->CheckConsistency();
    go->SetSelfActive(true);

    body->UpdateMassDistribution();
    (void)body->GetMass();
    (void)body->GetWorldCenterOfMass();
    (void)collider->GetBounds();
    Vector3f closest;
    float distance = 0.0f;
    collider->ClosestPointOnBounds(Vector3f(5.0f, 5.0f, 5.0f), closest, distance);
    RaycastHit hit;
    const Ray down(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    (void)collider->Raycast(down, 100.0f, hit);

    Step(down);

    // Components first, the game object after; a joint that broke in a step
    // is gone already.
    if (joint != nullptr)
    {
        if (Object* alive = Object::IDToPointer(jointID))
            DestroySingleObject(alive);
    }
    DestroySingleObject(collider);
    DestroySingleObject(body);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    return 0;
}
