// The demo game's 2D physics scene (the builder's --physics2d-scene): one
// camera "Demo Physics2D Camera" ten units back looking along +z, clearing to
// a plain colour, whose game object carries the script DemoPhysics2D; four
// quad sprites in a row, each with a 2D body and a box or circle collider one
// unit across: one without interpolation, one interpolated, one extrapolated
// and a kinematic one; and colliders without a body: a ground of two boxes, a
// polygon ring with a hole, an edge slope and a trigger circle. The dynamic
// three fall under the settings' gravity onto them. At the sides, on a layer
// of their own, sprites of the 2D effectors and joints at work (a fan, a
// one-way platform, a conveyor, a magnet, a motor-driven gate, a rope and a
// two-wheel cart). The script logs the four bodies' positions every fixed
// step, and on the other objects named "Demo Physics2D …" it logs each 2D
// message with the other object's name.
#pragma once

#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

struct DemoPhysics2DBody
{
    const char* name;
    Vector3f position;
    int interpolation;
    bool kinematic;
    // A circle collider, else a box.
    bool circle;
};
extern const DemoPhysics2DBody kDemoPhysics2DBodies[];
extern const int kDemoPhysics2DBodyCount;
// The colliders without a body.
extern const char* const kDemoPhysics2DColliderNames[];
extern const int kDemoPhysics2DColliderCount;
extern const char* const kDemoPhysics2DCameraName; // "Demo Physics2D Camera"

// Adds the camera and the sprites to the scene's writer from `nextID` on
// (the camera first); they join `roots` (the caller destroys them).
void AddDemoPhysics2DSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
