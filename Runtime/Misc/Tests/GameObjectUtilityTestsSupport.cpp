/*
 * Writes what happens to recorder components as text lines into one locked journal, and brings the
 * engine up once for the whole test process. Messages, deactivation and destruction notices add
 * their line first and then run the test's callback if one is set; the final free adds a line
 * alone. Destructors may run on the batch-delete thread, so the journal and the last destructor's
 * thread name sit behind separate mutexes. A test waits for that thread before it reads what was
 * freed.
 */
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"

#include <pthread.h>

#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/EngineClasses.h"
#include "Runtime/Misc/RegisterAllClasses.h"

using Orvik::GameObject;

namespace
{
std::mutex s_ThreadNameMutex;
std::string s_LastDestructorThread;

void RecordMessage(void* receiver, int messageID, MessageData&)
{
    // The receiver arrives untyped, so it goes back to Component first and down to the recorder
    // from there; a direct cast would skip any base-class offset.
    UtilityRecorder& recorder = *static_cast<UtilityRecorder*>(static_cast<Orvik::Component*>(receiver));
    Journal().Add("message " + recorder.label + " " + GameObject::GetMessageHandler().MessageIDToName(messageID));
    if (recorder.onMessage)
        recorder.onMessage(recorder, messageID);
}

} // namespace

void RegisterUtilityRecorderMessages()
{
    GameObject::RegisterMessageHandler(kUtilityRecorderClassID, kDidRemoveComponent, RecordMessage, 0);
    GameObject::RegisterMessageHandler(kUtilityRecorderClassID, kTransformParentChanged, RecordMessage, 0);
    GameObject::RegisterMessageHandler(kUtilityRecorderClassID, kDidModifyMotion, RecordMessage, 0);
}

namespace
{
class UtilityEnvironment : public ::testing::Environment
{
public:
    // Order matters: the recorder class is registered before the classes are initialized, and its
    // messages before the handler table is built from them.
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterAllClasses);
        UtilityRecorder::RegisterClass();
        Object::InitializeAllClasses();
        Orvik::GameObjectManager::StaticInitialize();
        Behaviour::InitializeClass();
        GameObject::InitializeMessageIdentifiers();
        RegisterUtilityRecorderMessages();
        GameObject::InitializeMessageHandlers();
        InitializeBatchDelete();
    }
    void TearDown() override { CleanupBatchDelete(); }
};
::testing::Environment* const s_UtilityEnvironment = ::testing::AddGlobalTestEnvironment(new UtilityEnvironment);
} // namespace

void UtilityJournal::Add(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.push_back(entry);
}

std::vector<std::string> UtilityJournal::Take()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    // The swap empties the journal under the same lock, so an entry is handed out once and the
    // next call starts afresh.
    out.swap(m_Entries);
    return out;
}

std::vector<std::string> UtilityJournal::Starting(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    for (const std::string& entry : m_Entries)
    {
        // An entry shorter than the prefix does not match; an empty prefix matches all entries.
        if (entry.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry);
    }
    return out;
}

UtilityJournal& Journal()
{
    static UtilityJournal s_Journal;
    return s_Journal;
}

UtilityRecorder::~UtilityRecorder()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    {
        std::lock_guard<std::mutex> lock(s_ThreadNameMutex);
        s_LastDestructorThread = name;
    }
    // Added after the name is stored, so a test that sees this entry also finds the thread name
    // set.
    Journal().Add("freed " + label);
}

Object* UtilityRecorder::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(UtilityRecorder, label)(label, mode);
}

void UtilityRecorder::RegisterClass()
{
    Object::RegisterClass(kUtilityRecorderClassID, CLASS_Component, "UtilityRecorder", sizeof(UtilityRecorder), PRODUCE, false, false);
}

void UtilityRecorder::Deactivate(Orvik::DeactivateOperation operation)
{
    Journal().Add("deactivate " + label + " " + std::to_string(operation));
    if (onDeactivate)
        onDeactivate(*this);
}

void UtilityRecorder::WillDestroyComponent()
{
    Journal().Add("willdestroy " + label);
    if (onWillDestroy)
        onWillDestroy(*this);
}

std::string LastDestructorThreadName()
{
    std::lock_guard<std::mutex> lock(s_ThreadNameMutex);
    return s_LastDestructorThread;
}

void WaitForBatchDelete()
{
    while (HasBatchDeleteObjects())
        std::this_thread::yield();
}
