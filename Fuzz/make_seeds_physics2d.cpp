// Writes the seed corpus of fuzz_physics2d: the default 2D settings, a body
// of each interpolation mode at a place of the demo's 2D scene and one
// collider of each class (a box and a square polygon on the body, a circle
// and a three-point edge on the ground), in each reader's form; and a set with
// a box on the body, a circle on the ground carrying the four effectors, the
// constant force and one joint of each class.
// Usage: make_seeds_physics2d <corpus folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzPhysics2DRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Appends raw memory, so the sizes and floats that Save passes in keep the host's byte order. A
// size of 0 adds nothing.
void Append(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// One collider's kind byte and record in both byte orders.
struct ColliderSeed
{
    // Holds the collider class in its low bits, 0 to 3 in the order MakeColliders adds them, with
    // kFuzzPhysics2DOnGround added for a shape on the ground instead of the body. A component has
    // its table index in the upper four bits instead.
    uint8_t kind;
    // Save picks one of the two by its swapped argument.
    std::vector<uint8_t> native, swapped;
};

// The order of the list matters: MakeComponents keeps the first two entries and relies on them
// being the box and the circle.
std::vector<ColliderSeed> MakeColliders()
{
    std::vector<ColliderSeed> out;
    // Takes both records and then destroys the object, so all setters must have run before the
    // call and the caller's pointer is dead after it.
    auto add = [&](Object& collider, uint8_t kind)
    {
        out.push_back({kind, WriteObjectRecord<false>(collider), WriteObjectRecord<true>(collider)});
        DestroySingleObject(&collider);
    };
    BoxCollider2D* box = static_cast<BoxCollider2D*>(Object::Produce(61, 0, kMemBaseObject, kCreateRegistered));
    box->Reset();
    box->SetSize(Vector2f(1.0f, 0.5f));
    add(*box, 0);
    CircleCollider2D* circle = static_cast<CircleCollider2D*>(Object::Produce(58, 0, kMemBaseObject, kCreateRegistered));
    circle->Reset();
    circle->SetRadius(0.75f);
    add(*circle, 1 | kFuzzPhysics2DOnGround);
    EdgeCollider2D* edge = static_cast<EdgeCollider2D*>(Object::Produce(68, 0, kMemBaseObject, kCreateRegistered));
    edge->Reset();
    const Vector2f points[] = {{-2.0f, 0.0f}, {0.0f, -0.5f}, {2.0f, 0.0f}};
    edge->SetPoints(points, 3);
    add(*edge, 2 | kFuzzPhysics2DOnGround);
    PolygonCollider2D* polygon = static_cast<PolygonCollider2D*>(Object::Produce(60, 0, kMemBaseObject, kCreateRegistered));
    polygon->Reset();
    Polygon2D::TPath square(kMemPhysics2D);
    // A unit square around the origin, counterclockwise. The first corner is not repeated at the
    // end.
    square.assign({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    // The path count is set first so that path 0 exists when it is filled.
    polygon->GetPoly().SetPathCount(1);
    polygon->GetPoly().SetPath(0, square);
    add(*polygon, 3);
    return out;
}

// A box on the body, a circle on the ground with every effector, the
// constant force and each joint (all but the slider to a second body).
std::vector<ColliderSeed> MakeComponents()
{
    std::vector<ColliderSeed> out = MakeColliders();
    // Drops the edge and the polygon and leaves the box on the body and the circle on the ground.
    out.resize(2);
    // Works like the one in MakeColliders but also creates the object. The set function runs
    // between Reset and the records, so its values end up in both; with a null one the reset
    // values are written.
    auto add = [&](int classID, uint8_t kind, void (*set)(Object&))
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        object->Reset();
        if (set != nullptr)
            set(*object);
        out.push_back({kind, WriteObjectRecord<false>(*object), WriteObjectRecord<true>(*object)});
        DestroySingleObject(object);
    };
    // The index is shifted by four into a byte, which leaves room for 0 to 15. Index 16 would
    // become 256 and be lost in the cast, so the table must not grow past 16 classes.
    const int classes = sizeof(kFuzzPhysics2DComponentClasses) / sizeof(kFuzzPhysics2DComponentClasses[0]);
    for (int i = 0; i < classes; ++i)
    {
        const int classID = kFuzzPhysics2DComponentClasses[i];
        // Class IDs 231 to 235 are the joints. All of them except 234 get the ground flag, and the
        // other components never do.
        const bool joint = classID >= 231 && classID <= 235;
        const uint8_t kind =
            static_cast<uint8_t>(kFuzzPhysics2DComponent | (i << 4) | (joint && classID != 234 ? kFuzzPhysics2DOnGround : 0));
        // Four classes get a value other than their default, so that their records differ from a
        // freshly reset object; the rest keep null.
        void (*set)(Object&) = nullptr;
        if (classID == 249)
            set = [](Object& o) { static_cast<AreaEffector2D&>(o).SetForceDirection(90.0f); };
        else if (classID == 247)
            set = [](Object& o) { static_cast<ConstantForce2D&>(o).SetTorque(90.0f); };
        else if (classID == 232)
            set = [](Object& o) { static_cast<DistanceJoint2D&>(o).SetMaxDistanceOnly(true); };
        else if (classID == 233)
            set = [](Object& o)
            {
                JointMotor2D motor;
                motor.m_MotorSpeed = 45.0f;
                static_cast<HingeJoint2D&>(o).SetMotor(motor);
            };
        add(classID, kind, set);
    }
    return out;
}

// Writes the reader byte, the settings and body sizes and seven floats of pose, 1 + 4 + 4 + 28 =
// 37 bytes, then the settings and the body. The colliders follow, each as a kind byte, a 4-byte
// size and its record. No count is stored, so the list ends with the file.
bool Save(const std::string& path, uint8_t reader, float x, float y, const std::vector<uint8_t>& settings, const std::vector<uint8_t>& body,
          const std::vector<ColliderSeed>& colliders, bool swapped)
{
    std::vector<uint8_t> bytes{reader};
    const uint32_t settingsSize = static_cast<uint32_t>(settings.size());
    const uint32_t bodySize = static_cast<uint32_t>(body.size());
    Append(bytes, &settingsSize, 4);
    Append(bytes, &bodySize, 4);
    // The position with z at 0, then an identity rotation as x, y, z, w.
    const float pose[7] = {x, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    Append(bytes, pose, sizeof(pose));
    Append(bytes, settings.data(), settings.size());
    Append(bytes, body.data(), body.size());
    for (const ColliderSeed& collider : colliders)
    {
        // Only the record changes with swapped; its kind and size are written in host order either
        // way. The flag must agree with the reader byte and with the settings and body passed in.
        const std::vector<uint8_t>& record = swapped ? collider.swapped : collider.native;
        const uint32_t size = static_cast<uint32_t>(record.size());
        bytes.push_back(collider.kind);
        Append(bytes, &size, 4);
        Append(bytes, record.data(), record.size());
    }
    return WriteSeedFile(path, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_physics2d <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(Object::Produce(19, 0, kMemBaseObject, kCreateRegistered));
    const std::vector<uint8_t> nativeSettings = WriteObjectRecord<false>(*settings), swappedSettings = WriteObjectRecord<true>(*settings);
    // Made once and shared by the twelve seeds of the loop below, three modes in four forms.
    const std::vector<ColliderSeed> colliders = MakeColliders();
    bool ok = true;
    const char* names[3] = {"none", "interpolate", "extrapolate"};
    // The mode is both the value given to SetInterpolation and the index into names, so the two
    // must keep the same order.
    for (int mode = 0; mode < 3; ++mode)
    {
        Rigidbody2D* body = static_cast<Rigidbody2D*>(Object::Produce(50, 0, kMemBaseObject, kCreateRegistered));
        body->Reset();
        body->SetInterpolation(mode);
        const std::vector<uint8_t> nativeBody = WriteObjectRecord<false>(*body), swappedBody = WriteObjectRecord<true>(*body);
        const std::string base = folder + "/" + names[mode];
        // Gives x = -3, -1 and 1 for the three modes, all at height 4.
        const float x = -3.0f + 2.0f * static_cast<float>(mode);
        ok = Save(base + "_native", 0, x, 4.0f, nativeSettings, nativeBody, colliders, false) && ok;
        ok = Save(base + "_swapped", 1, x, 4.0f, swappedSettings, swappedBody, colliders, true) && ok;
        ok = Save(base + "_tree", 2, x, 4.0f, nativeSettings, nativeBody, colliders, false) && ok;
        ok = Save(base + "_tree_swapped", 3, x, 4.0f, swappedSettings, swappedBody, colliders, true) && ok;
        DestroySingleObject(body);
    }
    Rigidbody2D* body = static_cast<Rigidbody2D*>(Object::Produce(50, 0, kMemBaseObject, kCreateRegistered));
    body->Reset();
    // The list already holds finished records, so nothing made inside MakeComponents needs
    // destroying here.
    const std::vector<ColliderSeed> components = MakeComponents();
    const std::vector<uint8_t> nativeBody = WriteObjectRecord<false>(*body), swappedBody = WriteObjectRecord<true>(*body);
    const std::string base = folder + "/components";
    ok = Save(base + "_native", 0, 0.0f, 1.0f, nativeSettings, nativeBody, components, false) && ok;
    ok = Save(base + "_swapped", 1, 0.0f, 1.0f, swappedSettings, swappedBody, components, true) && ok;
    ok = Save(base + "_tree", 2, 0.0f, 1.0f, nativeSettings, nativeBody, components, false) && ok;
    ok = Save(base + "_tree_swapped", 3, 0.0f, 1.0f, swappedSettings, swappedBody, components, true) && ok;
    DestroySingleObject(body);
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}
