// Calls of functions on objects at a later time or repeatedly (class 98,
// manager-context slot 8): delayed and repeated script invocations, coroutine
// resumption, deferred Start and delayed destruction. The frame calls Update
// several times with a mask that selects the calls allowed at that point.
// Main thread only.
#pragma once

#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class DelayedCallManager : public GlobalGameManager
{
public:
    typedef void DelayedCall(Object* object, void* userData);
    typedef void CleanupUserData(void* userData);
    typedef bool ShouldCancelCall(void* recordUserData, void* userData);

    // When a call may run. The due time counts from the fixed time with bit 1
    // alone, from the frame time with bit 2 alone, from the smaller of both
    // with both, and from the current time with neither.
    enum DelayedCallMode
    {
        kDelayedFixedStep = 1,
        kDelayedAfterUpdate = 2,
        kDelayedBeforeFixedSteps = 4,
        // Never runs in the frame in which it was scheduled or last ran.
        kDelayedNextFrame = 8,
        kDelayedAfterLevelLoad = 16,
        kDelayedEndOfFrame = 32,
        // ClearAll still runs it when its object exists.
        kDelayedRunOnClear = 64,
    };

    struct Callback
    {
        double time;
        int frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* call;
        CleanupUserData* cleanup;
        PPtr<Object> object;
        int mode;
        int timeStamp;
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    // Frees the records without calling anything.
    ~DelayedCallManager() override;

    // Clears every record, then empties the context slots.
    void MainThreadCleanup() override;

    void CallDelayed(DelayedCall* call, PPtr<Object> object, float delay, void* userData, float repeatRate, CleanupUserData* cleanup,
                     int mode);
    // Each removal runs the record's cleanup after the record is gone; a call
    // may cancel others, or itself, while Update runs.
    void CancelCallDelayed(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match, void* userData);
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall* call1, DelayedCall* call2);
    void CancelAllCallDelayed(PPtr<Object> object);
    bool HasDelayedCall(PPtr<Object> object, DelayedCall* call, ShouldCancelCall* match, void* userData) const;

    // Runs the due calls whose mode shares a bit with the mask.
    virtual void Update(int mask);
    // Runs the calls marked to run on clear (when their object exists) and
    // every cleanup, then forgets every record.
    void ClearAll();

    size_t GetCallCount() const { return m_Callbacks.size(); }

    int GetClassIDVirtualInternal() const override { return CLASS_DelayedCallManager; }
    static int GetClassIDStatic() { return CLASS_DelayedCallManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

private:
    struct EarlierTime
    {
        bool operator()(const Callback& a, const Callback& b) const { return a.time < b.time; }
    };
    // Equal times keep their insertion order: a multiset inserts after its equals.
    typedef std::multiset<Callback, EarlierTime, stl_allocator<Callback, kMemManagerId>> Container;

    template <class Predicate> void RemoveMatching(Predicate predicate);
    Container::iterator Remove(Container::iterator record);

    Container m_Callbacks;
    // The record a running Update visits next.
    Container::iterator m_NextIterator;
    int m_PassCounter;
};

// The manager in context slot 8; it must exist.
DelayedCallManager& GetDelayedCallManager();

// Destroys the object after the delay, like a script's delayed destroy.
void DestroyObjectDelayed(Object* object, float delay);
void DelayedDestroyCallback(Object* object, void* userData);
