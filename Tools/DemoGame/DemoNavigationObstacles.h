// The navigation scene's obstacles and link. A wall along the ground's north
// edge (z = 11.5, x from 4.6 to 11.4, two carving boxes 0.2 thick) parts the
// ground from the neighbour scene's tiles to the north; its gap (x from 7.5
// to 8.5) is closed by a door, a box obstacle that carves only while it
// rests. An off-mesh link "Demo Navigation Ledge Link" joins the stair
// block's top step (the ledge, at (11.5, 0.4, 2)) to the floor at (7, 0, 2),
// both ways, at a cost of 2 a unit, more than walking down the steps.
// The DemoNavigation script opens the door at frame 120; the tests move it
// natively.
#pragma once

#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoNavigationDoorName;      // "Demo Navigation Door"
extern const char* const kDemoNavigationWallPrefix;    // "Demo Navigation Wall " + 0 or 1
extern const char* const kDemoNavigationLedgeLinkName; // "Demo Navigation Ledge Link"
extern const Vector3f kDemoNavigationDoorPosition;
extern const Vector3f kDemoNavigationDoorExtents;
extern const Vector3f kDemoNavigationLedge;
extern const Vector3f kDemoNavigationLedgeFoot;

// The wall, the door and the link with its two ends (they join `roots`).
void AddDemoNavigationObstaclesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
