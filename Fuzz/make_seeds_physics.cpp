// Writes the seed corpus of fuzz_physics from the demo game's physics scene:
// each of its objects with a body (a box, the sphere, the capsule) as a body
// and its collider at the object's place, and its terrain (heights of 17 x 17
// samples over its size, three trees) with a terrain collider at its corner,
// in each reader's form; then the first box's body with a concave and a
// convex mesh collider, with each joint kind (the joint's record in the
// collider's place), and on four default wheels, for the type-tree reader
// (the wheels also for the native one); then the demo's flag as a cloth and
// its crate's push as a constant force.
// Usage: make_seeds_physics <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzPhysicsRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/ConstantForce.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"
#include "Tools/DemoGame/DemoPhysicsScene.h"
#include "Tools/DemoGame/DemoPhysicsTerrain.h"

namespace
{
// Copies the memory as it lies, so a number goes in with the byte order of the machine that runs
// the tool and without padding. Save builds a whole seed from such pieces, so the order of its
// calls is the file layout.
void Append(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// Lays a seed out as the reader byte, the collider byte, a 4-byte body size, ten floats of pose,
// the body record and then the shape record. The fields before the records take 1 + 1 + 4 + 40 =
// 46 bytes. They stay in host byte order even when the records are swapped, and the caller must
// pass records that match the reader.
bool Save(const std::string& path, uint8_t reader, uint8_t collider, const Vector3f& position, const Vector3f& scale,
          const std::vector<uint8_t>& body, const std::vector<uint8_t>& shape)
{
    std::vector<uint8_t> bytes{reader, collider};
    // The two records stand back to back, so only this size tells where the shape begins: after a
    // body of 100 bytes it starts at offset 146. The shape has no size of its own and runs to the
    // end of the file.
    const uint32_t bodySize = static_cast<uint32_t>(body.size());
    Append(bytes, &bodySize, 4);
    // Position, then an identity rotation as x, y, z, w, then scale.
    const float pose[10] = {position.x, position.y, position.z, 0.0f, 0.0f, 0.0f, 1.0f, scale.x, scale.y, scale.z};
    Append(bytes, pose, sizeof(pose));
    Append(bytes, body.data(), body.size());
    Append(bytes, shape.data(), shape.size());
    return WriteSeedFile(path, bytes);
}

// The demo's terrain in small: its heights, one prototype and three trees.
TerrainData& MakeTerrainData()
{
    // The object is handed out by reference but still has to be destroyed by the caller, which
    // main does once the records are taken.
    TerrainData& data = *static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    Heightmap& heightmap = data.GetHeightmap();
    const int side = 17;
    // The resolution has to match the block passed to SetHeights below, which starts at 0, 0 and
    // is side by side samples large.
    heightmap.SetResolution(side);
    heightmap.SetSize(kDemoPhysicsTerrainSize);
    // Samples lie row by row along x, so x = 3, z = 2 is at 2 * 17 + 3 = 37. Dividing by side - 1
    // makes the last sample land exactly on the far edge: 8 becomes 0.5 and 16 becomes 1.0. The
    // height is divided by the terrain's y size, which turns it into a fraction of that size.
    std::vector<float> values(static_cast<size_t>(side) * side);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            values[static_cast<size_t>(z) * side + x] =
                DemoPhysicsTerrainHeight(x / float(side - 1), z / float(side - 1)) / kDemoPhysicsTerrainSize.y;
    heightmap.SetHeights(0, 0, side, side, values.data(), false);
    // The trees below refer to this entry by its index 0, so the list must not be empty.
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    for (int i = 0; i < 3; ++i)
    {
        TreeInstance tree;
        // The trees stand in a row along x, at 0.25, 0.5 and 0.75.
        tree.position = Vector3f(0.25f + 0.25f * i, 0.3f, 0.6f);
        tree.widthScale = 1.0f;
        tree.heightScale = 1.0f;
        tree.index = 0;
        data.GetTreeDatabase().GetInstances().push_back(tree);
    }
    return data;
}
} // namespace

// Returns 2 for a wrong argument count, 1 if at least one seed could not be written and 0
// otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_physics <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    // Each later line calls Save first and combines with ok after it, so one failed file is
    // remembered but does not keep the following ones from being written.
    bool ok = true;
    // Indexed by kind, the same number that goes into the seed as the collider byte, so the order
    // here must follow the choice of kind and classID below.
    const char* names[3] = {"box", "sphere", "capsule"};
    for (int i = 0; i < kDemoPhysicsObjectCount; ++i)
    {
        const DemoPhysicsObject& object = kDemoPhysicsObjects[i];
        // Whatever is neither a cube nor a sphere counts as a capsule. Of the cubes only the one
        // at index 1 is used, which is also the box the mesh, joint and wheel seeds take their
        // place from.
        const int kind = object.primitive == kPrimitiveCube ? 0 : object.primitive == kPrimitiveSphere ? 1 : 2;
        // One seed per kind: the first body of each.
        if (!object.body || (kind == 0 && i != 1))
            continue;
        Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(CLASS_Rigidbody, 0, kMemBaseObject, kCreateRegistered));
        body->Reset();
        const int classID = kind == 0 ? CLASS_BoxCollider : kind == 1 ? CLASS_SphereCollider : CLASS_CapsuleCollider;
        Collider* collider = static_cast<Collider*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        collider->Reset();
        // A box keeps its default collider and gets its size through the pose's scale. The sphere
        // and capsule do the reverse: the scale stays 1 and the size goes into the collider, so it
        // is not applied twice.
        Vector3f scale(1.0f, 1.0f, 1.0f);
        if (kind == 0)
            scale = object.size;
        else if (kind == 1)
            static_cast<SphereCollider*>(collider)->SetRadius(object.size.x);
        else
        {
            // For a capsule size.x is the radius and size.y the height.
            static_cast<CapsuleCollider*>(collider)->SetRadius(object.size.x);
            static_cast<CapsuleCollider*>(collider)->SetHeight(object.size.y);
        }
        // The records are copies taken after the setters have run, so the objects can be destroyed
        // while the vectors are still in use.
        const std::vector<uint8_t> nativeBody = WriteObjectRecord<false>(*body), swappedBody = WriteObjectRecord<true>(*body);
        const std::vector<uint8_t> nativeShape = WriteObjectRecord<false>(*collider), swappedShape = WriteObjectRecord<true>(*collider);
        const std::string base = folder + "/" + names[kind];
        // In the reader byte bit 0 means swapped and bit 1 means read by type tree. Readers 0 and
        // 2 therefore share the native records, and 1 and 3 the swapped ones.
        ok = Save(base + "_native", 0, static_cast<uint8_t>(kind), object.position, scale, nativeBody, nativeShape) && ok;
        ok = Save(base + "_swapped", 1, static_cast<uint8_t>(kind), object.position, scale, swappedBody, swappedShape) && ok;
        ok = Save(base + "_tree", 2, static_cast<uint8_t>(kind), object.position, scale, nativeBody, nativeShape) && ok;
        ok = Save(base + "_tree_swapped", 3, static_cast<uint8_t>(kind), object.position, scale, swappedBody, swappedShape) && ok;
        DestroySingleObject(collider);
        DestroySingleObject(body);
    }
    // For the terrain the data's record takes the body's place in the seed, and the terrain
    // collider's record follows as the shape.
    TerrainData& data = MakeTerrainData();
    TerrainCollider* terrain = static_cast<TerrainCollider*>(Object::Produce(CLASS_TerrainCollider, 0, kMemBaseObject, kCreateRegistered));
    terrain->Reset();
    terrain->SetEnableTreeColliders(true);
    const std::vector<uint8_t> nativeData = WriteObjectRecord<false>(data), swappedData = WriteObjectRecord<true>(data);
    const std::vector<uint8_t> nativeShape = WriteObjectRecord<false>(*terrain), swappedShape = WriteObjectRecord<true>(*terrain);
    const std::string base = folder + "/terrain";
    const Vector3f one(1.0f, 1.0f, 1.0f);
    const uint8_t terrainKind = kFuzzPhysicsTerrainCollider;
    ok = Save(base + "_native", 0, terrainKind, kDemoPhysicsTerrainPosition, one, nativeData, nativeShape) && ok;
    ok = Save(base + "_swapped", 1, terrainKind, kDemoPhysicsTerrainPosition, one, swappedData, swappedShape) && ok;
    ok = Save(base + "_tree", 2, terrainKind, kDemoPhysicsTerrainPosition, one, nativeData, nativeShape) && ok;
    ok = Save(base + "_tree_swapped", 3, terrainKind, kDemoPhysicsTerrainPosition, one, swappedData, swappedShape) && ok;
    DestroySingleObject(terrain);
    DestroySingleObject(&data);

    const DemoPhysicsObject& box = kDemoPhysicsObjects[1];
    // This body stays alive until the end of main, because the wheel and force seeds write its
    // record again after the joints are done.
    Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(CLASS_Rigidbody, 0, kMemBaseObject, kCreateRegistered));
    body->Reset();
    const std::vector<uint8_t> nativeBody = WriteObjectRecord<false>(*body);
    for (bool convex : {false, true})
    {
        MeshCollider* mesh = static_cast<MeshCollider*>(Object::Produce(CLASS_MeshCollider, 0, kMemBaseObject, kCreateRegistered));
        mesh->Reset();
        mesh->SetConvex(convex);
        ok = Save(folder + (convex ? "/mesh_convex_tree" : "/mesh_concave_tree"), 2, kFuzzPhysicsMeshCollider, box.position, box.size,
                  nativeBody, WriteObjectRecord<false>(*mesh)) &&
             ok;
        DestroySingleObject(mesh);
    }
    // Entry kind - 1 belongs to joint kind number kind, so kind 1 is the fixed joint and kind 5
    // the configurable one. The order must follow the reader's numbering, and the list needs
    // kFuzzPhysicsJointKinds - 1 entries, or the loop would read past it.
    const int joints[] = {CLASS_FixedJoint, CLASS_HingeJoint, CLASS_SpringJoint, CLASS_CharacterJoint, CLASS_ConfigurableJoint};
    for (int kind = 1; kind < kFuzzPhysicsJointKinds; ++kind)
    {
        Orvik::Joint* joint = static_cast<Orvik::Joint*>(Object::Produce(joints[kind - 1], 0, kMemBaseObject, kCreateRegistered));
        joint->Reset();
        // The joint kind sits above the two reader bits: the spring joint, kind 3, gives 2 + 4 * 3
        // = 14, which is reader 2 again in the low bits. Kind 0 is left to the seeds without a
        // joint, whose reader byte is below 4.
        ok = Save(folder + "/joint_" + std::to_string(kind) + "_tree", static_cast<uint8_t>(2 + 4 * kind), 0, box.position, box.size,
                  nativeBody, WriteObjectRecord<false>(*joint)) &&
             ok;
        DestroySingleObject(joint);
    }
    WheelCollider* wheel = static_cast<WheelCollider*>(Object::Produce(CLASS_WheelCollider, 0, kMemBaseObject, kCreateRegistered));
    wheel->Reset();
    // A single wheel record is stored, and the scale is 1 here instead of the box's size.
    ok = Save(folder + "/wheels_native", 0, kFuzzPhysicsWheelColliders, box.position, Vector3f(1.0f, 1.0f, 1.0f),
              WriteObjectRecord<false>(*body), WriteObjectRecord<false>(*wheel)) &&
         ok;
    ok = Save(folder + "/wheels_tree", 2, kFuzzPhysicsWheelColliders, box.position, Vector3f(1.0f, 1.0f, 1.0f), nativeBody,
              WriteObjectRecord<false>(*wheel)) &&
         ok;
    DestroySingleObject(wheel);
    // The demo's flag as a cloth listing a sphere, and its crate's push as a
    // constant force on the box's body, in each reader's form.
    Orvik::Cloth* cloth = static_cast<Orvik::Cloth*>(Object::Produce(CLASS_Cloth, 0, kMemBaseObject, kCreateRegistered));
    cloth->Reset();
    cloth->SetRandomAcceleration(kDemoPhysicsFlagWind);
    SphereCollider* sphere = static_cast<SphereCollider*>(Object::Produce(CLASS_SphereCollider, 0, kMemBaseObject, kCreateRegistered));
    sphere->Reset();
    ConstantForce* force = static_cast<ConstantForce*>(Object::Produce(CLASS_ConstantForce, 0, kMemBaseObject, kCreateRegistered));
    force->Reset();
    force->SetForce(kDemoPhysicsCratePush);
    const uint8_t clothKind = kFuzzPhysicsCloth, forceKind = kFuzzPhysicsConstantForce;
    // The cloth's record stands where a body's would, and the sphere's takes the collider's place.
    ok = Save(folder + "/cloth_native", 0, clothKind, kDemoPhysicsFlagPosition, one, WriteObjectRecord<false>(*cloth),
              WriteObjectRecord<false>(*sphere)) &&
         ok;
    ok = Save(folder + "/cloth_swapped", 1, clothKind, kDemoPhysicsFlagPosition, one, WriteObjectRecord<true>(*cloth),
              WriteObjectRecord<true>(*sphere)) &&
         ok;
    ok = Save(folder + "/cloth_tree", 2, clothKind, kDemoPhysicsFlagPosition, one, WriteObjectRecord<false>(*cloth),
              WriteObjectRecord<false>(*sphere)) &&
         ok;
    ok = Save(folder + "/force_native", 0, forceKind, box.position, box.size, nativeBody, WriteObjectRecord<false>(*force)) && ok;
    // Only the native form of the body was kept above, so the swapped one is made here.
    ok = Save(folder + "/force_swapped", 1, forceKind, box.position, box.size, WriteObjectRecord<true>(*body),
              WriteObjectRecord<true>(*force)) &&
         ok;
    ok = Save(folder + "/force_tree", 2, forceKind, box.position, box.size, nativeBody, WriteObjectRecord<false>(*force)) && ok;
    DestroySingleObject(force);
    DestroySingleObject(sphere);
    DestroySingleObject(cloth);
    DestroySingleObject(body);
    return ok ? 0 : 1;
}
