// The shared block of the remote-device bridge: one POSIX shared-memory
// segment that another process (the owner) creates, sizes and guards with a
// process-shared mutex, and that the player maps as a client. The layout is
// fixed (NScreenHeader below, then the pixels); integers are 32-bit in the
// machine's byte order.
//
// The owner marks the mutex initialised by storing kNScreenMutexReady at
// offset 360 (a reserved field) with release ordering after
// pthread_mutex_init, and clears it before pthread_mutex_destroy; a client
// locks only a marked mutex.
//
// The other process is not trusted. A client takes the mutex through its
// lock word alone (never through pthread calls, which follow list pointers
// stored in the block), and its mapping is guarded: when the owner shrinks
// the object, an access past the new end finds a private zero page instead
// of a SIGBUS, and the mapping counts as cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct NScreenHeader
{
    int32_t width; // the screen size the owner wants
    int32_t height;
    int32_t reserved0;
    int32_t resetRequest; // non-zero: reset the input; the client writes 0 back
    int32_t mouseX;       // origin at the bottom left
    int32_t mouseY;
    int32_t mouseButton;       // 0 left, 1 right, 2 middle, ...
    int32_t mouseButtonState;  // 0 pressed, 1 released, 2 no change
    int32_t keyEventCount;     // entries in the two key arrays, 0 to 32
    int32_t keyCodes[32];      // engine key codes
    int32_t keyEventTypes[32]; // 4 key down, 5 key up; others are skipped
    int32_t reserved1;
    unsigned char mutex[64]; // a process-shared pthread mutex
    uint32_t mutexReady;     // kNScreenMutexReady once the owner initialised the mutex
    int32_t reserved2;
};

enum : uint32_t
{
    kNScreenMutexReady = 0x4D53434Eu, // "NCSM"
};

enum
{
    kNScreenHeaderSize = 368,
    kNScreenMaxKeyEvents = 32,
    // Room for 1280 x 720 pixels of 4 bytes.
    kNScreenPixelCapacity = 1280 * 720 * 4,
};

static_assert(sizeof(NScreenHeader) == kNScreenHeaderSize, "the block header is 368 bytes");
static_assert(offsetof(NScreenHeader, keyCodes) == 36 && offsetof(NScreenHeader, keyEventTypes) == 164, "key arrays");
static_assert(offsetof(NScreenHeader, mutex) == 296 && offsetof(NScreenHeader, mutexReady) == 360, "mutex and its marker");

// The mapping of one block. Main thread only.
class NScreenSharedMem
{
public:
    // size = pixelCapacity + the header; the name gets its leading "/" in Init.
    NScreenSharedMem(int pixelCapacity, bool owner, const std::string& name);
    // Unmaps and closes; an owner destroys the mutex and removes the name.
    ~NScreenSharedMem();
    NScreenSharedMem(const NScreenSharedMem&) = delete;
    NScreenSharedMem& operator=(const NScreenSharedMem&) = delete;

    // An owner creates and sizes the segment and initialises the mutex; a
    // client opens an existing segment only, and refuses one shorter than the
    // size. Failures print one console line and answer false, with nothing
    // open or mapped.
    bool Init();
    // Owner only: the mutex at offset 296 as process-shared and robust, then the marker.
    void InitializeMutex();
    // Owner only: clears the marker, then destroys the mutex.
    void ShutdownMutex();

    // Whether the owner has marked the mutex initialised.
    bool IsMutexReady() const;
    // Whether the object still has the mapped size (asked of the system).
    bool HasFullSize() const;
    // Client: whether an access found the object shrunk under the mapping.
    bool WasCut() const;
    // Mapped, never cut, and still of full size: checked before each use.
    bool IsUsable() const;
    // Takes the block's mutex, waiting at most kLockWaitMilliseconds; false
    // (nothing held) when the block is not usable, the mutex is not marked
    // initialised or the wait ends. A mutex whose holder died is taken.
    bool Lock();
    void Unlock();

    enum
    {
        kLockWaitMilliseconds = 250,
    };

    bool IsMapped() const { return m_Header != nullptr; }
    NScreenHeader* GetHeader() { return m_Header; }
    unsigned char* GetData() { return m_Data; }
    size_t GetSize() const { return m_Size; }
    size_t GetPixelCapacity() const { return m_PixelCapacity; }
    const std::string& GetName() const { return m_Name; }
    int GetFd() const { return m_Fd; }
    bool IsOwner() const { return m_Owner; }

private:
    void Close();

    int m_Fd = -1;
    size_t m_PixelCapacity;
    size_t m_Size;
    std::string m_Name;
    bool m_Owner;
    NScreenHeader* m_Header = nullptr;
    unsigned char* m_Data = nullptr;
    // The client's guarded range of the mapping, and the lock word's value
    // while it holds the lock.
    void* m_Guard = nullptr;
    uint32_t m_LockValue = 0;
};
