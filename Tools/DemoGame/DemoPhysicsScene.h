// The demo game's physics scene (the builder's --physics-scene), added to the
// demo scene: a static ground box, a stack of five boxes with bodies, a
// sphere with a body on a static ramp that it rolls down through a trigger
// box (the gate), a capsule with a body, and a body whose child carries a
// second box collider; each object has a cube, sphere or capsule renderer.
// Behind them: a door on a hinge with a limit and a motor, a chain of three
// links on spring joints, a limb on a character joint, and a concave mesh
// collider (a ramp of the cube mesh) that a convex one (a ball of the sphere
// mesh) rolls down.
// Over the capsule a flag hangs from its top row, a skinned quad of 16 x 16
// vertices simulated as cloth in a random acceleration, and in front a crate
// slides along the ground, pushed by a constant force.
// Behind them, to the right: a four-wheel car on a ramp of its own that it
// rolls down towards the camera, and a character controller standing at the
// ramp's foot.
// The sphere and the gate carry the DemoPhysics script, which logs their
// collision and trigger messages.
#pragma once

#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

// The objects of the scene as the builder makes them: a name, the primitive
// (the GOCreation numbering), the position, whether it has a body, the
// collider's size (a box's scale, a sphere's or capsule's radius and height),
// a turn about the x axis (degrees), whether the collider is a trigger and
// whether the object logs its physics messages.
struct DemoPhysicsObject
{
    const char* name;
    int primitive;
    Vector3f position;
    bool body;
    Vector3f size;
    float tiltX = 0.0f;
    bool trigger = false;
    bool logs = false;
};
extern const DemoPhysicsObject kDemoPhysicsObjects[];
extern const int kDemoPhysicsObjectCount;
// The child box under the last body: its local position and size.
extern const Vector3f kDemoPhysicsChildPosition;
extern const Vector3f kDemoPhysicsChildSize;
// The jointed objects' names the tests look for, and the chain's length.
extern const char* const kDemoPhysicsDoorName;      // "Demo Physics Door"
extern const char* const kDemoPhysicsMeshRampName;  // "Demo Physics Mesh Ramp"
extern const char* const kDemoPhysicsCarName;       // "Demo Physics Car"
extern const char* const kDemoPhysicsCharacterName; // "Demo Physics Character"
constexpr int kDemoPhysicsCarWheels = 4;
constexpr int kDemoPhysicsChainLinks = 3;
// The flag: its name, where its top left corner hangs, the random
// acceleration it hangs in and its side in vertices (spacing 0.1).
extern const char* const kDemoPhysicsFlagName; // "Demo Physics Flag"
extern const Vector3f kDemoPhysicsFlagPosition;
extern const Vector3f kDemoPhysicsFlagWind;
constexpr int kDemoPhysicsFlagSide = 16;
// The crate: its name, where it starts and the force that pushes it.
extern const char* const kDemoPhysicsCrateName; // "Demo Physics Crate"
extern const Vector3f kDemoPhysicsCratePosition;
extern const Vector3f kDemoPhysicsCratePush;
// The camera that shows the bodies over the demo's cameras, and the layer
// the bodies are on (the only one it draws).
extern const char* const kDemoPhysicsCameraName; // "Demo Physics Camera"
constexpr int kDemoPhysicsLayer = 9;

// Makes the objects, adds every game object and component to the scene's
// writer from `nextID` on, and their roots to `roots` (the caller destroys them).
void AddDemoPhysicsSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
