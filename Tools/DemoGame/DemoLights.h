// The demo scene's lights: one of each kind the player culls and sets up (a
// directional light with shadows, a spot light with the render settings'
// default cookie, a point light,
// an area light) and a light of intensity 0, which culling leaves out.
#pragma once

#include <cstdint>
#include <vector>

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

// The lights of the demo scene, each on a game object of its own.
constexpr int kDemoLightCount = 5;

// Objects made for the lights beside their game objects (none at present);
// destroyed with the scene's objects.
struct DemoLights
{
    DemoLights() = default;
    ~DemoLights();
    DemoLights(const DemoLights&) = delete;
    DemoLights& operator=(const DemoLights&) = delete;
    std::vector<Object*> objects;
};

// Adds the light objects at nextID on; their game objects join roots.
void AddDemoLights(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots, DemoLights& made);

// The lights the demo's deferred camera shows off: eight small point lights
// of different colours in a ring about the scene's centre and a spot light
// from above, none with shadows.
constexpr int kDemoDeferredLightCount = 9;
void AddDemoDeferredLights(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots);
