// The demo game's physics settings: gravity (0, -9.81, 0), layers 8 and 9
// that do not collide, and a default physic material (friction 0.3,
// bounciness 0.2) written into "mainData" beside them.
#pragma once

#include "Runtime/Utilities/SerializationMetaFlags.h"

class PhysicsManager;
class SerializedFileWriter;

enum : SInt64
{
    // The default physic material in "mainData", past the scene's objects.
    kDemoPhysicMaterialLocalID = 90000,
};

extern const char* const kDemoPhysicMaterialName; // "DemoPhysicMaterial"
// The two layers whose objects pass through each other.
constexpr int kDemoNonCollidingLayers[2] = {8, 9};

// Sets the manager's values and adds the material to the writer.
void SetUpDemoPhysics(SerializedFileWriter& writer, PhysicsManager& manager);
void ReleaseDemoPhysicsAssets();
