/*
 * Places two wall pieces and a door as carving boxes, then an off-mesh link between two marker
 * objects. An object is created and joins `roots`, gets its navigation component, and is written
 * last, since Write stores the components present at that moment. Local IDs follow the order of
 * the calls. The link's two ends are written before the link that refers to their transforms.
 */
#include "Tools/DemoGame/DemoNavigationObstacles.h"

#include <string>

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoNavigationDoorName = "Demo Navigation Door";
const char* const kDemoNavigationWallPrefix = "Demo Navigation Wall ";
const char* const kDemoNavigationLedgeLinkName = "Demo Navigation Ledge Link";
const Vector3f kDemoNavigationDoorPosition(8.0f, 1.0f, 11.5f);
// Half sizes: the door is 1 wide, 2 high and 0.2 thick. Its width must match the gap between the
// two walls.
const Vector3f kDemoNavigationDoorExtents(0.5f, 1.0f, 0.1f);
const Vector3f kDemoNavigationLedge(11.5f, 0.4f, 2.0f);
const Vector3f kDemoNavigationLedgeFoot(7.0f, 0.0f, 2.0f);

namespace
{
// A game object with a transform at `position`; it joins `roots`.
Orvik::GameObject& AddPlaced(std::vector<Orvik::GameObject*>& roots, const std::string& name, const Vector3f& position)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetTransform().SetPosition(position);
    roots.push_back(&go);
    return go;
}

// The game object, then its components, at the next local IDs.
void Write(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go)
{
    writer.AddObject(nextID++, go);
    // The count is taken from the object itself, so a component added by AddBuilderComponent is
    // written without being named here. A box takes three IDs: object, transform and obstacle.
    for (int i = 0; i < go.GetComponentCount(); ++i)
        writer.AddObject(nextID++, go.GetComponentAtIndex(i));
}

// Added without waking: the builder has no navigation manager.
template <class T> T* AddBuilderComponent(Orvik::GameObject& go, int classID)
{
    T* made = static_cast<T*>(ProduceBuilderObject(classID));
    if (made != nullptr)
        Orvik::GameObject::AddComponentInternal(go, *made);
    // Null when the component cannot be made; callers then skip its set-up and still write the
    // object with its transform.
    return made;
}

void AddCarvingBox(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, const std::string& name,
                   const Vector3f& position, const Vector3f& extents)
{
    Orvik::GameObject& go = AddPlaced(roots, name, position);
    if (NavMeshObstacle* obstacle = AddBuilderComponent<NavMeshObstacle>(go, CLASS_NavMeshObstacle))
    {
        obstacle->SetShape(kObstacleShapeBox);
        obstacle->SetExtents(extents);
        obstacle->SetCarving(true);
    }
    Write(writer, nextID, go);
}
} // namespace

void AddDemoNavigationObstaclesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // Along x this piece covers 6.05 - 1.45 = 4.6 to 7.5, and the next one 8.5 to 11.4. The door
    // at 8 with half width 0.5 fills 7.5 to 8.5 exactly, so moving or resizing one box means
    // adjusting its neighbours.
    AddCarvingBox(writer, nextID, roots, std::string(kDemoNavigationWallPrefix) + "0", Vector3f(6.05f, 1.0f, 11.5f),
                  Vector3f(1.45f, 1.0f, 0.1f));
    AddCarvingBox(writer, nextID, roots, std::string(kDemoNavigationWallPrefix) + "1", Vector3f(9.95f, 1.0f, 11.5f),
                  Vector3f(1.45f, 1.0f, 0.1f));
    AddCarvingBox(writer, nextID, roots, kDemoNavigationDoorName, kDemoNavigationDoorPosition, kDemoNavigationDoorExtents);

    Orvik::GameObject& ledge = AddPlaced(roots, "Demo Navigation Ledge", kDemoNavigationLedge);
    Write(writer, nextID, ledge);
    Orvik::GameObject& foot = AddPlaced(roots, "Demo Navigation Ledge Foot", kDemoNavigationLedgeFoot);
    Write(writer, nextID, foot);
    // The link's own object stands on the ledge, but its ends are the two separate transforms set
    // below, so moving this object does not move them.
    Orvik::GameObject& go = AddPlaced(roots, kDemoNavigationLedgeLinkName, kDemoNavigationLedge);
    if (OffMeshLink* link = AddBuilderComponent<OffMeshLink>(go, CLASS_OffMeshLink))
    {
        link->SetStartTransform(&ledge.GetTransform());
        link->SetEndTransform(&foot.GetTransform());
        link->SetBiDirectional(true);
        link->SetCostOverride(2.0f);
    }
    Write(writer, nextID, go);
}
