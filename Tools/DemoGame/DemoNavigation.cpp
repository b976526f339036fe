/*
 * Describes navigation meshes as fixtures of grid tiles and puts them, with the settings that
 * refer to them, into scene files. The fixture makers only fill in plain data; AddNavigationDataTo
 * turns a fixture into a raw asset and a settings object, for the navigation scene and the extra
 * levels alike. Local IDs come from one running counter passed by reference, so the order of calls
 * fixes the numbering. In the navigation scene the terrain must have its ID before the ground is
 * made, since the ground's heightmap names it. The scene functions leave produced objects to the
 * caller's list, while WriteLevel destroys its own.
 */
#include "Tools/DemoGame/DemoNavigation.h"
#include "Tools/DemoGame/DemoNavigationAgents.h"
#include "Tools/DemoGame/DemoNavigationObstacles.h"

#include <algorithm>
#include <cmath>

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoNavigationObjectName = "Demo Navigation";
const char* const kDemoNavigationTerrainName = "Demo Navigation Terrain";
const Vector3f kDemoNavigationTerrainPosition(-4.0f, -0.2f, 0.0f);
// In build order: the first entry is the scene in "mainData", and entry i + 1 belongs to the file
// "level" + i, so this list and the table in WriteDemoNavigationLevels must keep the same order.
const std::vector<std::string> kDemoNavigationLevels = {"Assets/Navigation.scene", "Assets/NavigationNeighbour.scene",
                                                        "Assets/NavigationOtherSettings.scene", "Assets/NavigationNone.scene"};

namespace
{
const int kTerrainSamples = 65;
// The 4 x 12 footprint matches the three tiles of column -1. With the terrain's position it spans
// x from -4 to 0 and z from 0 to 12, so a change to either value has to keep the two aligned.
const Vector3f kTerrainSize(4.0f, 0.5f, 12.0f);

// Gentle waves between 0.05 and 0.35 of the height: the surface stays within
// 0.15 of the tiles above it.
TerrainData* MakeNavigationTerrain()
{
    TerrainData* data = static_cast<TerrainData*>(ProduceBuilderObject(CLASS_TerrainData));
    if (data == nullptr)
        return nullptr;
    data->SetName(kDemoNavigationTerrainName);
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetResolution(kTerrainSamples);
    heightmap.SetSize(kTerrainSize);
    // Rows of x follow one another: sample (3, 2) is at 2 * 65 + 3 = 133. The values are fractions
    // of the terrain's height, not units; 0.2 of the height 0.5 is 0.1 units above the terrain's
    // base.
    std::vector<float> values(static_cast<size_t>(kTerrainSamples) * kTerrainSamples);
    for (int y = 0; y < kTerrainSamples; ++y)
        for (int x = 0; x < kTerrainSamples; ++x)
            values[static_cast<size_t>(y) * kTerrainSamples + x] =
                0.2f + 0.15f * std::sin(0.2f * static_cast<float>(x)) * std::cos(0.13f * static_cast<float>(y));
    heightmap.SetHeights(0, 0, kTerrainSamples, kTerrainSamples, values.data(), false);
    return data;
}

// Four steps 0.1 high along x, two triangles each, under one BV node each.
NavMeshFixtureHeightMesh StairBlock()
{
    NavMeshFixtureHeightMesh mesh;
    // The root node encloses the four steps. Its -4 matches the four leaf nodes pushed after it,
    // so another number of steps needs another value here as well as new bounds.
    mesh.nodes.push_back({{8.0f, 0.1f, 1.0f}, {12.0f, 0.4f, 3.0f}, -4, 0});
    for (int k = 0; k < 4; ++k)
    {
        const float x0 = 8.0f + static_cast<float>(k);
        const float y = 0.1f * static_cast<float>(k + 1);
        // Taken before this step's vertices are added, and divided by 3 because the vertices are a
        // flat list of floats. For k = 2 the step starts at x = 10 and height 0.3, `first` is 8,
        // and the indices become 8, 9, 10, 8, 10, 11.
        const int32_t first = static_cast<int32_t>(mesh.vertices.size() / 3);
        for (float v : {x0, y, 1.0f, x0, y, 3.0f, x0 + 1.0f, y, 3.0f, x0 + 1.0f, y, 1.0f})
            mesh.vertices.push_back(v);
        for (int32_t index : {0, 1, 2, 0, 2, 3})
            mesh.indices.push_back(first + index);
        // A leaf holds its first triangle and its triangle count: step 2 owns triangles 4 and 5.
        // Its box is flat, because a step has one height.
        mesh.nodes.push_back({{x0, y, 1.0f}, {x0 + 1.0f, y, 3.0f}, 2 * k, 2});
    }
    // The same box as the root node in centre and half-size form: 10 - 2 = 8 and 10 + 2 = 12 along
    // x, 0.1 to 0.4 in height, 1 to 3 along z.
    const float center[3] = {10.0f, 0.25f, 2.0f};
    const float extent[3] = {2.0f, 0.15f, 1.0f};
    std::copy(center, center + 3, mesh.boundsCenter);
    std::copy(extent, extent + 3, mesh.boundsExtent);
    return mesh;
}

NavMeshFixture GroundOfTiles(const std::vector<std::pair<int, int>>& cells, const char* name)
{
    NavMeshFixture fixture;
    fixture.name = name;
    fixture.params = NavMeshFixtureParams();
    // Tiles keep the order of `cells`; MakeDemoNavigationGround relies on this to find the island.
    for (const std::pair<int, int>& cell : cells)
    {
        NavMeshFixtureTile tile = MakeGridTile(cell.first, cell.second, 8, 4);
        tile.bvTree = true;
        fixture.tiles.push_back(tile);
    }
    return fixture;
}

// A stand-in asset gives the settings' reference an instance ID; the writer
// writes it as the raw asset's local ID.
void AddNavigationDataTo(SerializedFileWriter& writer, SInt64& nextID, const NavMeshFixture& fixture, std::vector<Object*>& owned)
{
    // The asset takes its ID before the settings, so the data is always numbered one below the
    // settings that name it.
    const SInt64 dataID = nextID++;
    AddNavMeshData(writer, dataID, fixture);
    NavMeshData* standIn = static_cast<NavMeshData*>(ProduceBuilderObject(CLASS_NavMeshData));
    NavMeshSettings* settings = static_cast<NavMeshSettings*>(ProduceBuilderObject(CLASS_NavMeshSettings));
    if (standIn == nullptr || settings == nullptr)
        return;
    writer.MapReference(standIn->GetInstanceID(), 0, dataID);
    settings->SetNavMeshData(standIn);
    writer.AddObject(nextID++, *settings);
    // Both stay alive after this function returns; whoever holds `owned` destroys them, as
    // WriteLevel does once the file is written.
    owned.push_back(settings);
    owned.push_back(standIn);
}

bool WriteLevel(const std::string& path, const char* objectName, const NavMeshFixture* fixture, bool typeTrees, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, typeTrees);
    // Numbering starts afresh in each file: the game object is 1, its transform 2, the navigation
    // data 3 and the settings 4. Without a fixture the file ends after the transform.
    SInt64 nextID = 1;
    Orvik::GameObject& go = CreateGameObject(objectName, "Transform", nullptr);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    std::vector<Object*> owned;
    if (fixture != nullptr)
        AddNavigationDataTo(writer, nextID, *fixture, owned);
    const bool written = writer.WriteToFile(path, error);
    // The result is kept first so that the objects are destroyed whether or not the file could be
    // written.
    DestroyObjectHighLevel(&go, true);
    DestroyBuilderObjects(owned);
    return written;
}
} // namespace

NavMeshFixture MakeDemoNavigationGround(SInt64 terrainLocalID)
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < 3; ++y)
    {
        for (int x = -1; x < 3; ++x)
            cells.push_back({x, y});
    }
    // The island goes in last, after the twelve tiles of columns -1 to 2, because it is reached
    // below as tiles.back().
    cells.push_back({3, 1});
    NavMeshFixture fixture = GroundOfTiles(cells, "Demo Navigation Ground");
    fixture.tiles.back().baseHeight = 2.0f;
    // From the ground's east edge up onto the island.
    NavMeshFixtureLink jump;
    // The link crosses the border at x = 12 by a quarter unit on either side and climbs from 0 to
    // the island's height of 2. At z = 6 it meets the middle of the island's tile, which runs from
    // 4 to 8.
    jump.start[0] = 11.75f;
    jump.start[1] = 0.0f;
    jump.start[2] = 6.0f;
    jump.end[0] = 12.25f;
    jump.end[1] = 2.0f;
    jump.end[2] = 6.0f;
    jump.radius = 0.5f;
    jump.area = 2;
    jump.direction = 1;
    fixture.links = {jump};
    fixture.heightMeshes = {StairBlock()};
    // An ID of 0 means no terrain, and the heightmap list then stays empty.
    if (terrainLocalID != 0)
    {
        NavMeshFixtureHeightmap terrain;
        terrain.position[0] = kDemoNavigationTerrainPosition.x;
        terrain.position[1] = kDemoNavigationTerrainPosition.y;
        terrain.position[2] = kDemoNavigationTerrainPosition.z;
        terrain.fileID = 0;
        terrain.pathID = terrainLocalID;
        fixture.heightmaps = {terrain};
    }
    return fixture;
}

NavMeshFixture MakeDemoNavigationNeighbour()
{
    // Row 3 begins at z = 12, where the ground's row 2 ends, so the tiles touch when both levels
    // are loaded.
    return GroundOfTiles({{0, 3}, {1, 3}, {2, 3}}, "Demo Navigation Neighbour");
}

NavMeshFixture MakeDemoNavigationOtherSettings()
{
    NavMeshFixture fixture = GroundOfTiles({{0, -1}}, "Demo Navigation Other Settings");
    fixture.params.walkableRadius = 0.3f;
    return fixture;
}

void AddDemoNavigationData(SerializedFileWriter& writer, SInt64& nextID, std::vector<Object*>& managers)
{
    AddNavigationDataTo(writer, nextID, MakeDemoNavigationGround(), managers);
}

void AddDemoNavigationToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                              std::vector<Object*>& managers)
{
    Orvik::GameObject& go = CreateGameObject(kDemoNavigationObjectName, "Transform", "Camera", nullptr);
    Camera* camera = go.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.35f, 0.25f, 1.0f));
    go.GetTransform().SetPosition(Vector3f(6.0f, 12.0f, -4.0f));
    roots.push_back(&go);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *camera);
    SInt64 terrainID = 0;
    // If no terrain is made, terrainID stays 0 and the ground is written without a heightmap
    // instead of with a dangling reference.
    if (TerrainData* terrain = MakeNavigationTerrain())
    {
        terrainID = nextID++;
        writer.AddObject(terrainID, *terrain);
        managers.push_back(terrain);
    }
    AddNavigationDataTo(writer, nextID, MakeDemoNavigationGround(terrainID), managers);
    AddDemoNavigationAgentsToScene(writer, nextID, roots, managers);
    AddDemoNavigationObstaclesToScene(writer, nextID, roots);
}

bool WriteDemoNavigationLevels(const std::string& dataFolder, bool typeTrees, std::string* error)
{
    const NavMeshFixture neighbour = MakeDemoNavigationNeighbour();
    const NavMeshFixture other = MakeDemoNavigationOtherSettings();
    const struct
    {
        const char* objectName;
        const NavMeshFixture* fixture;
    } levels[] = {{"Demo Navigation Neighbour", &neighbour}, {"Demo Navigation Other Settings", &other}, {"Demo Navigation None", nullptr}};
    // Level files count from 0 but shared assets from 1, since number 0 goes with "mainData": i =
    // 0 writes "level0" and "sharedassets1.assets". The first failure ends the loop and leaves the
    // files already written in place.
    for (int i = 0; i < 3; ++i)
    {
        if (!WriteLevel(AppendPathName(dataFolder, "level" + std::to_string(i)), levels[i].objectName, levels[i].fixture, typeTrees,
                        error) ||
            !WriteEmptySharedAssets(AppendPathName(dataFolder, "sharedassets" + std::to_string(i + 1) + ".assets"), typeTrees, error))
            return false;
    }
    return true;
}
