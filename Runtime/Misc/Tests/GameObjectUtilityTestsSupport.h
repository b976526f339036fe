// Shared set-up of the game-object utility, batch-deletion and user-list
// tests: the class registry, the active lists and update managers, the
// message handlers with one recording component class, and the batch-delete
// thread, made once per process.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"

enum
{
    // A component that records what it is told and when it is freed.
    kUtilityRecorderClassID = 22,
};

// Thread-safe: destructors run on the batch-delete thread.
class UtilityJournal
{
public:
    void Add(const std::string& entry);
    std::vector<std::string> Take();
    std::vector<std::string> Starting(const std::string& prefix);

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Entries;
};
UtilityJournal& Journal();

class UtilityRecorder : public Orvik::Component
{
public:
    UtilityRecorder(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    ~UtilityRecorder() override;
    int GetClassIDVirtualInternal() const override { return kUtilityRecorderClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();

    void Deactivate(Orvik::DeactivateOperation operation) override;
    void WillDestroyComponent() override;

    std::string label;
    std::function<void(UtilityRecorder&)> onDeactivate;
    std::function<void(UtilityRecorder&)> onWillDestroy;
    std::function<void(UtilityRecorder&, int messageID)> onMessage;
};

// The name of the thread that ran the last recorder destructor.
std::string LastDestructorThreadName();
// Waits until the batch-delete thread has freed everything committed.
void WaitForBatchDelete();

// Registers the recorder's message handlers. The message table is rebuilt from
// what was registered since its last build, so a test that registers handlers
// of its own registers these again before rebuilding it.
void RegisterUtilityRecorderMessages();
