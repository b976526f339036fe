/*
 * Starts the object model once for the whole test program and builds and destroys game objects
 * with wind zones. WindTestObjects remembers what it made by instance ID, and its destructor tears
 * down whatever a test has not destroyed itself. Both ways end in DestroyGameObject, so a zone is
 * out of the manager's list before its memory goes.
 */
#include "Runtime/Terrain/Wind/Tests/WindTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/TestSupport.h"

void RegisterClass_WindZone();
void RegisterClass_SpeedTreeWindAsset();

namespace
{
// Handed to GoogleTest by the static initialiser below; GoogleTest runs SetUp before the first
// test and deletes the object at the end. The classes have to be registered before they are
// initialised.
class WindTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        RegisterClass_WindZone();
        RegisterClass_SpeedTreeWindAsset();
        Object::InitializeAllClasses();
        Orvik::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const s_WindTestEnvironment = ::testing::AddGlobalTestEnvironment(new WindTestEnvironment);
} // namespace

WindTestObjects::~WindTestObjects()
{
    // IDs and not pointers: an object already destroyed through Destroy no longer resolves and is
    // skipped.
    for (int id : m_Objects)
    {
        if (Object* object = Object::IDToPointer(id))
            DestroyGameObject(*static_cast<Orvik::GameObject*>(object));
    }
}

void WindTestObjects::DestroyGameObject(Orvik::GameObject& go)
{
    // Deactivated first, so its zone leaves the list as the player's
    // destruction does; then the components, then the game object.
    go.Deactivate(Orvik::kDeactivateDestroyHierarchy);
    // Takes index 0 each time because the removal shortens the list.
    while (go.GetComponentCount() > 0)
    {
        Orvik::Component& component = go.GetComponentAtIndex(0);
        Orvik::GameObject::RemoveComponentFromGameObjectInternal(component);
        DestroySingleObject(&component);
    }
    DestroySingleObject(&go);
}

WindZone& WindTestObjects::MakeZone(int mode, const Vector3f& position, const Quaternionf& rotation)
{
    Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    m_Objects.push_back(go.GetInstanceID());
    Transform& transform = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    transform.Reset();
    Orvik::GameObject::AddComponentInternal(go, transform);
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    WindZone& zone = *static_cast<WindZone*>(Object::Produce(CLASS_WindZone, 0, kMemBaseObject, kCreateRegistered));
    zone.SetMode(mode);
    Orvik::GameObject::AddComponentInternal(go, zone);
    // Activated last, so the zone joins the manager's list with its transform and mode in place.
    go.Activate();
    return zone;
}

void WindTestObjects::Destroy(WindZone& zone)
{
    DestroyGameObject(zone.GetGameObject());
}

std::string WindTestDataPath(const char* name)
{
    return GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Terrain/Wind/Tests/Data/" + name;
}
