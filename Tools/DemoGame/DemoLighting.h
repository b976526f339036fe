// The demo scene's baked lighting data: lightmap settings with two small
// lightmaps, a light probes asset over a grid of probes lit red on the left
// and blue on the right, and a light probe group. The ground is the
// lightmapped renderer (DemoRenderers.h).
#pragma once

#include <cstdint>
#include <vector>

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

// Adds the objects at nextID on: the settings join `managers` (which the
// caller destroys, with the textures and the probes added there too), the
// group becomes a component of the last root's game object.
void AddDemoLighting(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots, std::vector<Object*>& managers);
