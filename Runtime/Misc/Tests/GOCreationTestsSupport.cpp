#include "Runtime/Misc/Tests/GOCreationTestsSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

using Orvik::GameObject;

namespace
{
std::vector<std::string>& CapturedErrors()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

void CaptureErrors(const std::string& message, const std::string&, int logType)
{
    if (logType == LogType_Error)
        CapturedErrors().push_back(message);
}
} // namespace

Object* CreationProbe::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CreationProbe, label)(label, mode);
}

void GOCreationTest::SetUpTestSuite()
{
    if (Object::ClassIDToRTTI(kCreationProbeClassID) != nullptr)
        return;
    Object::RegisterClass(kCreationProbeClassID, CLASS_Component, "CreationProbe", sizeof(CreationProbe), CreationProbe::PRODUCE, false,
                          false);
    Object::InitializeAllClasses();
}

void GOCreationTest::SetUp()
{
    Errors().clear();
    RegisterLogCallback(CaptureErrors, true);
}

void GOCreationTest::TearDown()
{
    RegisterLogCallback(nullptr, false);
    for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
    {
        if (GameObject* go = static_cast<GameObject*>(Object::IDToPointer(*it)))
            DestroyObjectHighLevel(go, true);
    }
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
    if (parent != nullptr)
        go.GetTransform().SetParent(&parent->GetTransform(), kKeepLocalValues);
    else
        Track(go);
    go.Activate();
    return go;
}

int GOCreationTest::ErrorCount(const std::string& text) const
{
    int n = 0;
    for (const std::string& line : Errors())
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::vector<std::string>& GOCreationTest::Errors()
{
    return CapturedErrors();
}
