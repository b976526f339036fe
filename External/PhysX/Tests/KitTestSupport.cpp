/*
 * Carries out the memory, task and set-up work behind the kit's tests. Blocks carry their size in
 * a header, so that freeing one can correct the byte count. A submitted task goes through a queue
 * and is then run and released, by a worker or by the waiting thread, with each stage logged under
 * the queue's mutex. The kit is built foundation first and torn down in reverse.
 */
#include "External/PhysX/Tests/KitTestSupport.h"

#include <cstring>

namespace
{
// The arena: enough for the scenes of one test, touched only where used.
alignas(16) char s_Arena[64 << 20];
// Shared by all allocators in arena mode, and it only grows.
std::atomic<size_t> s_ArenaUsed(0);

// Holds the block's size. Being 16 itself, it keeps the pointer behind it on a 16-byte boundary.
const size_t kHeader = 16;
} // namespace

void* RecordingAllocator::allocate(size_t size, const char*, const char*, int)
{
    char* block = nullptr;
    // Rounded up to a multiple of 16, as aligned_alloc requires: a size of 20 gives 51, cut down
    // to 48.
    const size_t total = (size + kHeader + 15) & ~static_cast<size_t>(15);
    if (m_Arena)
    {
        // The atomic add claims the range in one step, so two threads never get the same bytes. A
        // claim that does not fit stays counted.
        const size_t at = s_ArenaUsed.fetch_add(total);
        if (at + total > sizeof(s_Arena))
            return nullptr;
        block = s_Arena + at;
    }
    else
    {
        block = static_cast<char*>(std::aligned_alloc(16, total));
        if (block == nullptr)
            return nullptr;
    }
    std::memcpy(block, &size, sizeof(size));
    // Counted only once the block exists, so failed requests leave the counts alone.
    m_Blocks.fetch_add(1);
    m_TotalBlocks.fetch_add(1);
    m_Bytes.fetch_add(static_cast<int64_t>(size));
    void* user = block + kHeader;
    if (reinterpret_cast<uintptr_t>(user) % 16 != 0)
        m_Misaligned.fetch_add(1);
    return user;
}

// Accepts only pointers from allocate, since it reads the size from just before them. Null is
// ignored and not counted.
void RecordingAllocator::deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    char* block = static_cast<char*>(ptr) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    m_Blocks.fetch_sub(1);
    m_Bytes.fetch_sub(static_cast<int64_t>(size));
    if (!m_Arena)
        std::free(block);
}

TestDispatcher::TestDispatcher(int workers)
{
    for (int i = 0; i < workers; ++i)
        m_Workers.emplace_back([this] { WorkerLoop(); });
}

// The flag is set under the mutex, so a worker about to wait cannot miss it. Workers empty the
// queue before they leave, and the lock is dropped before joining because they need it.
TestDispatcher::~TestDispatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Ready.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

void TestDispatcher::submitTask(physx::PxLightCpuTask& task)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(&task);
        // Logged under the same lock as the push, so a task's submission always precedes its run
        // in the events.
        m_Events.push_back(Event{kSubmitted, task.getName()});
    }
    m_Ready.notify_one();
}

void TestDispatcher::Record(EventKind kind, const char* task)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(Event{kind, task});
}

// Call without holding the mutex: running or releasing a task may submit another, and submitTask
// and Record both lock it.
void TestDispatcher::RunOne(physx::PxLightCpuTask& task)
{
    // The name is read before release: a released task may be reused at once.
    const std::string name = task.getName();
    task.run();
    Record(kRunEnded, name.c_str());
    task.release();
    Record(kReleased, name.c_str());
}

void TestDispatcher::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Ready.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
        // An empty queue after the wait means the dispatcher is stopping.
        if (m_Queue.empty())
            return;
        physx::PxLightCpuTask* task = m_Queue.front();
        m_Queue.pop_front();
        lock.unlock();
        RunOne(*task);
        lock.lock();
    }
}

// done() is called without the lock, so it may itself call Events(). With workers present, this
// thread takes no task and just yields between checks.
void TestDispatcher::RunUntil(const std::function<bool()>& done)
{
    while (!done())
    {
        physx::PxLightCpuTask* task = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Workers.empty() && !m_Queue.empty())
            {
                task = m_Queue.front();
                m_Queue.pop_front();
            }
        }
        if (task != nullptr)
            RunOne(*task);
        else
            std::this_thread::yield();
    }
}

std::vector<TestDispatcher::Event> TestDispatcher::Events()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

std::string HoldingDispatcher::RunOldest()
{
    if (held.empty())
        return std::string();
    physx::PxLightCpuTask* task = held.front();
    // Taken off before it runs, because the task may submit others into held. An empty queue gives
    // an empty name.
    held.pop_front();
    const std::string name = task->getName();
    task->run();
    task->release();
    return name;
}

physx::PxFilterFlags PassEveryPair(physx::PxFilterObjectAttributes, physx::PxFilterData, physx::PxFilterObjectAttributes,
                                   physx::PxFilterData, physx::PxPairFlags&, const void*, uint32_t)
{
    // The pair flags are left as they came in.
    return physx::PxFilterFlag::eDEFAULT;
}

KitScope::KitScope(RecordingAllocator& allocator, RecordingErrors& errors)
{
    foundation = physx::CreateKitFoundation(physx::kKitVersion, allocator, errors);
    // Without a foundation, physics stays null, and the destructor checks each pointer on its own.
    if (foundation != nullptr)
        physics = physx::PxCreateBasePhysics(physx::kKitVersion, *foundation, physx::PxTolerancesScale());
}

KitScope::~KitScope()
{
    if (physics != nullptr)
        physics->release();
    if (foundation != nullptr)
        foundation->release();
}

physx::PxScene* KitScope::MakeScene(physx::PxCpuDispatcher& dispatcher, physx::PxSceneFlags flags)
{
    physx::PxSceneDesc desc(physics->getTolerancesScale());
    desc.cpuDispatcher = &dispatcher;
    desc.filterShader = PassEveryPair;
    desc.flags = flags;
    return physics->createScene(desc);
}
