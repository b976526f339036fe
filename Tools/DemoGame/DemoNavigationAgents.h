// The navigation scene's agents: twenty capsules with navigation agents in
// two groups of ten, one unit apart: a column along the ground's west edge
// (x = -3.5, over the terrain column, z from 1.5 to 10.5) and one along its
// east edge (x = 11.5, z from 1 to 10, between the west group's rows; the
// first three on the stair block's top step). They walk at 2 units a second. Each
// draws the capsule mesh "DemoAgentCapsule" (radius 0.3, height 1.8, around
// its centre) under the lit material "DemoAgentMaterial" ("Orvik/Lit"), both
// in the scene file; its agent has the capsule's radius and height and a
// base offset of half the height, so the transform stands at the capsule's
// centre. Avoidance types 1 to 4 and priorities 30 to 70 are mixed through
// each group. The DemoNavigation script gives them destinations in the game;
// the tests also do, natively.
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

extern const char* const kDemoNavigationAgentPrefix; // "Demo Navigation Agent " + index
constexpr int kDemoNavigationAgentCount = 20;
constexpr float kDemoNavigationAgentRadius = 0.3f;
constexpr float kDemoNavigationAgentHeight = 1.8f;
constexpr float kDemoNavigationAgentSpeed = 2.0f;

// The agent's place on the ground (the feet; y = 0): indices 0 to 9 are the
// west group, 10 to 19 the east group, each from south to north.
Vector3f DemoNavigationAgentFeet(int index);
// The agent's avoidance type and priority.
int DemoNavigationAgentAvoidanceType(int index);
int DemoNavigationAgentPriority(int index);

// The agents' game objects (they join `roots`) and their mesh and material
// (they join `owned`; the caller destroys both).
void AddDemoNavigationAgentsToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                                    std::vector<Object*>& owned);
