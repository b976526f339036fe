/*
 * Backs the creation and search tests with a component class that can be produced by class ID, and
 * with a fixture that cleans up the game objects made in a test. Game objects are remembered by
 * instance ID, so one that its test has already destroyed is simply not found at tear-down.
 */
#include "Runtime/Misc/Tests/GOCreationTestsSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"
#include "Runtime/Transform/Transform.h"

using Orvik::GameObject;

Object* CreationProbe::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CreationProbe, label)(label, mode);
}

void GOCreationTest::SetUpTestSuite()
{
    // The fixture serves more than one suite, and this set-up runs for each of them; the check
    // keeps the class from being registered twice in one process.
    if (Object::ClassIDToRTTI(kCreationProbeClassID) != nullptr)
        return;
    Object::RegisterClass(kCreationProbeClassID, CLASS_Component, "CreationProbe", sizeof(CreationProbe), CreationProbe::PRODUCE, false,
                          false);
    Object::InitializeAllClasses();
}

void GOCreationTest::SetUp()
{
    m_Log = std::make_unique<LogCapture>();
}

void GOCreationTest::TearDown()
{
    m_Log.reset();
    for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
    {
        if (GameObject* go = static_cast<GameObject*>(Object::IDToPointer(*it)))
            DestroyObjectHighLevel(go, true);
    }
    // Destroyed game objects are freed on a batch thread. Waiting before the journal is emptied
    // keeps late entries out of the next test.
    WaitForBatchDelete();
    Journal().Take();
}

GameObject& GOCreationTest::Track(GameObject& go)
{
    m_GameObjects.push_back(go.GetInstanceID());
    return go;
}

GameObject& GOCreationTest::Make(const char* name, UInt32 tag, GameObject* parent)
{
    GameObject& go = *static_cast<GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    go.SetName(name);
    go.SetTag(tag);
    go.AwakeFromLoad(kAwakeCreatedFromCode);
    AddComponentUnchecked(go, CLASS_Transform, nullptr, nullptr, nullptr);
    // A parented game object is destroyed along with its parent, so only roots are tracked. The
    // transform has to be added before this point.
    if (parent != nullptr)
        go.GetTransform().SetParent(&parent->GetTransform(), kKeepLocalValues);
    else
        Track(go);
    go.Activate();
    return go;
}

int GOCreationTest::ErrorCount(const std::string& text) const
{
    return m_Log->Count(text, LogType_Error);
}
