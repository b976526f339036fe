// The demo game's navigation data and its navigation scene (the builder's
// --navigation-scene).
//
// The ground: 3 x 3 tiles of 8 x 8 cells (4 x 4 quads each) at cells (0, 0)
// to (2, 2), and a raised island, one tile at cell (3, 1) two units up, which
// its height keeps apart from the ground; an automatic off-mesh link ("Jump",
// both ways) joins them. West of it a column of three tiles at cells (-1, 0)
// to (-1, 2) lies over a small terrain (65 x 65 samples over 4 x 0.5 x 12 at
// (-4, -0.2, 0), in the navigation scene only, named by the data's
// heightmaps), and a stair block of four steps 0.1 high along x (x from 8 to
// 12, z from 1 to 3) stands on the ground as a height mesh. The demo scene
// carries this data (without the terrain) and the scene settings naming it,
// as the navigation scene does.
//
// The navigation scene's game is four levels: the navigation scene in
// "mainData" (a game object "Demo Navigation" with a camera and, with
// scripts, DemoNavigation, which loads the next two levels additively,
// walks the agents to their destinations, then quits; and the agents of
// DemoNavigationAgents); "level0", a neighbour of the same bake settings
// (three tiles north of the ground); "level1", a scene baked with another
// agent radius; "level2", a scene without navigation. Each level has its
// "sharedassets<n>.assets".
#pragma once

#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoNavigationObjectName;  // "Demo Navigation"
extern const char* const kDemoNavigationTerrainName; // "Demo Navigation Terrain"
extern const Vector3f kDemoNavigationTerrainPosition;
// The levels of the navigation game, in build order.
extern const std::vector<std::string> kDemoNavigationLevels;

// The ground's data; the terrain's local ID in its file, when it is written
// beside it, fills its heightmap reference.
NavMeshFixture MakeDemoNavigationGround(SInt64 terrainLocalID = 0);
NavMeshFixture MakeDemoNavigationNeighbour();
NavMeshFixture MakeDemoNavigationOtherSettings();

// The ground's asset and the scene settings naming it, added to the scene's
// writer from `nextID` on; the settings and a stand-in of the asset (which
// gives the reference its instance ID) join `managers` (the caller destroys
// them).
void AddDemoNavigationData(SerializedFileWriter& writer, SInt64& nextID, std::vector<Object*>& managers);
// The navigation scene's camera object (it joins `roots`) and its data.
void AddDemoNavigationToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                              std::vector<Object*>& managers);
// "level0" to "level2" and "sharedassets1.assets" to "sharedassets3.assets".
bool WriteDemoNavigationLevels(const std::string& dataFolder, bool typeTrees, std::string* error);
