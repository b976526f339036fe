// The demo game's reflection probes: a baked probe whose cubemap the builder
// draws (six coloured faces with a dark rim), a realtime probe refreshed every
// frame one job at a time (its clear colour a plain yellow), and a reflective
// sphere between them over the built-in reflective shader ("Orvik/Reflective"),
// which blends the two probes half and half. All of it sits in the top left
// corner of both demo cameras' views and is written into the scene
// ("mainData"); the sphere's mesh is the lit sphere's (DemoRenderers.h).
#pragma once

#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

// The probes' and the sphere's game objects, all roots.
constexpr int kDemoReflectionGameObjectCount = 3;
extern const char* const kDemoBakedProbeObjectName;       // "Demo Baked Probe"
extern const char* const kDemoRealtimeProbeObjectName;    // "Demo Realtime Probe"
extern const char* const kDemoReflectiveSphereObjectName; // "Demo Reflective Sphere"

// The baked cubemap's face size and face colours (+X, -X, +Y, -Y, +Z, -Z),
// each face ringed by a rim of half its colour two texels wide.
constexpr int kDemoBakedProbeFaceSize = 16;
inline const ColorRGBAf kDemoBakedProbeFaceColours[6] = {ColorRGBAf(1.0f, 0.5f, 0.1f, 1.0f),  ColorRGBAf(0.55f, 0.2f, 0.9f, 1.0f),
                                                         ColorRGBAf(1.0f, 0.95f, 0.6f, 1.0f), ColorRGBAf(0.1f, 0.45f, 0.2f, 1.0f),
                                                         ColorRGBAf(0.1f, 0.7f, 0.7f, 1.0f),  ColorRGBAf(0.95f, 0.3f, 0.55f, 1.0f)};
// What the realtime probe clears its faces to before drawing the scene.
inline const ColorRGBAf kDemoRealtimeProbeBackground(0.95f, 0.85f, 0.2f, 1.0f);
// Where the sphere is and its radius.
inline const Vector3f kDemoReflectiveSphereCentre(-2.9f, 5.9f, 0.0f);
constexpr float kDemoReflectiveSphereRadius = 0.6f;

// Adds the cubemap, the sphere's material and the three game objects (with
// their components) to the scene's writer from `nextID` on; the roots join
// `roots` (the caller destroys them). The material's shader is the built-in
// one of the script mapper (AddDemoShadersToScriptMapper maps it), the sphere's
// mesh one of the renderer assets (AddDemoRenderersToScene maps them).
void AddDemoReflectionProbesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// Destroys the cubemap and the material made for the scene.
void ReleaseDemoReflectionProbeAssets();
