// The real-time GI scene (--gi-scene): a camera carrying the script
// DemoRealtimeGI over a ground and two cubes, which the scene's lightmap
// settings (real-time lightmaps on, the on-demand workflow) map to two GI
// systems sharing one atlas; a directional light and a point light that the
// script moves along a circle, both lightmapped in real time; the demo's sky;
// a light probes asset of one probe set and a light probe group, and a sphere
// without a lightmap that those probes light. The baked
// GI data of both systems and the probe set lie in the data folder's
// "Lightmaps" folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash128.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoGICameraName;      // "Demo GI Camera" (carries DemoRealtimeGI)
extern const char* const kDemoGIGroundName;      // "Demo GI Ground"
extern const char* const kDemoGISunName;         // "Demo GI Sun"
extern const char* const kDemoGIPointLightName;  // "Demo GI Point Light"
extern const char* const kDemoGIProbeSphereName; // "Demo GI Probe Sphere" (no lightmap: lit by the light probes)
// The point light's circle: centre, radius and the angle it moves a frame.
const float kDemoGICircleRadius = 3.0f;
const float kDemoGICircleHeight = 2.0f;
const float kDemoGIDegreesPerFrame = 6.0f;
// The probe-lit sphere's centre, in front of the cubes inside the probes.
inline const Vector3f kDemoGIProbeSpherePosition(0.0f, 0.6f, -1.5f);

// Adds the scene's objects at nextID on; the lightmap settings, the probes
// asset and the meshes and materials join `managers`, which the caller
// destroys.
void AddDemoRealtimeGIToScene(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots,
                              std::vector<Object*>& managers);

// The radiosity system hash of system 0 (the ground) or 1 (the cubes), and
// the probe set's hash: the names of their files in "Lightmaps".
Hash128 GetDemoGISystemHash(int system);
Hash128 GetDemoGIProbeSetHash();
// Writes the scene's "Lightmaps" folder into the data folder.
bool WriteDemoRealtimeGIData(const std::string& dataFolder, std::string* error);
