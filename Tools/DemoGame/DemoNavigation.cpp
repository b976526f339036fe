#include "Tools/DemoGame/DemoNavigation.h"

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoNavigationObjectName = "Demo Navigation";
const std::vector<std::string> kDemoNavigationLevels = {"Assets/Navigation.scene", "Assets/NavigationNeighbour.scene",
                                                        "Assets/NavigationOtherSettings.scene", "Assets/NavigationNone.scene"};

namespace
{
NavMeshFixture GroundOfTiles(const std::vector<std::pair<int, int>>& cells, const char* name)
{
    NavMeshFixture fixture;
    fixture.name = name;
    fixture.params = NavMeshFixtureParams();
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
    const SInt64 dataID = nextID++;
    AddNavMeshData(writer, dataID, fixture);
    NavMeshData* standIn = static_cast<NavMeshData*>(ProduceBuilderObject(CLASS_NavMeshData));
    NavMeshSettings* settings = static_cast<NavMeshSettings*>(ProduceBuilderObject(CLASS_NavMeshSettings));
    if (standIn == nullptr || settings == nullptr)
        return;
    writer.MapReference(standIn->GetInstanceID(), 0, dataID);
    settings->SetNavMeshData(standIn);
    writer.AddObject(nextID++, *settings);
    owned.push_back(settings);
    owned.push_back(standIn);
}

bool WriteLevel(const std::string& path, const char* objectName, const NavMeshFixture* fixture, bool typeTrees, std::string* error)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, typeTrees);
    SInt64 nextID = 1;
    Orvik::GameObject& go = CreateGameObject(objectName, "Transform", nullptr);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    std::vector<Object*> owned;
    if (fixture != nullptr)
        AddNavigationDataTo(writer, nextID, *fixture, owned);
    const bool written = writer.WriteToFile(path, error);
    DestroyObjectHighLevel(&go, true);
    DestroyBuilderObjects(owned);
    return written;
}
} // namespace

NavMeshFixture MakeDemoNavigationGround()
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 3; ++x)
            cells.push_back({x, y});
    }
    cells.push_back({3, 1});
    NavMeshFixture fixture = GroundOfTiles(cells, "Demo Navigation Ground");
    fixture.tiles.back().baseHeight = 2.0f;
    // From the ground's east edge up onto the island.
    NavMeshFixtureLink jump;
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
    return fixture;
}

NavMeshFixture MakeDemoNavigationNeighbour()
{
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
    AddDemoNavigationData(writer, nextID, managers);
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
    for (int i = 0; i < 3; ++i)
    {
        if (!WriteLevel(AppendPathName(dataFolder, "level" + std::to_string(i)), levels[i].objectName, levels[i].fixture, typeTrees,
                        error) ||
            !WriteEmptySharedAssets(AppendPathName(dataFolder, "sharedassets" + std::to_string(i + 1) + ".assets"), typeTrees, error))
            return false;
    }
    return true;
}
