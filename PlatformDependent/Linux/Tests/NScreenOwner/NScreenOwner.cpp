// The other side of the remote-device bridge in the tests: a small program
// that owns a shared block, written from the block layout alone (offsets, a
// process-shared robust mutex at 296, the "initialised" marker at 360), with
// no engine code. One command per run; the block outlives the run until
// "remove".
//
//   NScreenOwner create <name> <width> <height>   make, size, initialise, mark
//   NScreenOwner create-unmarked <name>           make and size; no mutex
//   NScreenOwner create-short <name> <bytes>      make with a short length
//   NScreenOwner set <name> <offset>=<value>...   32-bit stores under the lock
//   NScreenOwner read <name>                      the header and a pixel summary
//   NScreenOwner hold <name> <release file>       lock, print "held", wait for the file
//   NScreenOwner lock-and-exit <name>             lock and end without unlocking
//   NScreenOwner remove <name>                    unmark, destroy the mutex, unlink
//   NScreenOwner shrink <name> <bytes>            cut the block to that length (no lock)
//   NScreenOwner scribble <name> <ms> <seed>      for that long, random values into every
//                                                 header word, the mutex's included (no lock)
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const size_t kHeaderSize = 368;
const size_t kPixelBytes = 1280 * 720 * 4;
const size_t kBlockSize = kHeaderSize + kPixelBytes;
const size_t kMutexOffset = 296;
const size_t kMarkerOffset = 360;
const uint32_t kMarker = 0x4D53434Eu; // "NCSM"

unsigned char* s_Base = nullptr;

int32_t* Field(size_t offset)
{
    return reinterpret_cast<int32_t*>(s_Base + offset);
}

pthread_mutex_t* Mutex()
{
    return reinterpret_cast<pthread_mutex_t*>(s_Base + kMutexOffset);
}

int Fail(const char* what)
{
    std::fprintf(stderr, "NScreenOwner: %s: %s\n", what, std::strerror(errno));
    return 2;
}

bool Map(const std::string& name, bool create, size_t length)
{
    const int fd = shm_open(name.c_str(), create ? (O_RDWR | O_CREAT) : O_RDWR, 0600);
    if (fd < 0)
        return false;
    if (create && ftruncate(fd, static_cast<off_t>(length)) != 0)
    {
        close(fd);
        return false;
    }
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (base == MAP_FAILED)
        return false;
    s_Base = static_cast<unsigned char*>(base);
    return true;
}

bool Lock()
{
    const int result = pthread_mutex_lock(Mutex());
    if (result == EOWNERDEAD)
        return pthread_mutex_consistent(Mutex()) == 0;
    return result == 0;
}

void PrintPixel(const char* label, size_t index)
{
    const unsigned char* p = s_Base + kHeaderSize + index * 4;
    std::printf("%s=%d,%d,%d,%d\n", label, p[0], p[1], p[2], p[3]);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: NScreenOwner <command> <name> ...\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string name = std::string("/") + argv[2];

    if (command == "create" || command == "create-unmarked")
    {
        shm_unlink(name.c_str());
        if (!Map(name, true, kBlockSize))
            return Fail("create");
        if (command == "create")
        {
            pthread_mutexattr_t attributes;
            pthread_mutexattr_init(&attributes);
            pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
            pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
            pthread_mutex_init(Mutex(), &attributes);
            pthread_mutexattr_destroy(&attributes);
            *Field(0) = argc > 3 ? std::atoi(argv[3]) : 0;
            *Field(4) = argc > 4 ? std::atoi(argv[4]) : 0;
            *Field(28) = 2; // no button change
            __atomic_store_n(reinterpret_cast<uint32_t*>(s_Base + kMarkerOffset), kMarker, __ATOMIC_RELEASE);
        }
        std::printf("created\n");
        return 0;
    }
    if (command == "create-short")
    {
        shm_unlink(name.c_str());
        const size_t length = argc > 3 ? static_cast<size_t>(std::atol(argv[3])) : 0;
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(length)) != 0)
            return Fail("create-short");
        close(fd);
        std::printf("created\n");
        return 0;
    }
    if (command == "shrink")
    {
        const int fd = shm_open(name.c_str(), O_RDWR, 0600);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(argc > 3 ? std::atol(argv[3]) : 0)) != 0)
            return Fail("shrink");
        close(fd);
        std::printf("shrunk\n");
        return 0;
    }
    if (command == "scribble")
    {
        if (!Map(name, false, kBlockSize))
            return Fail("open");
        const long milliseconds = argc > 3 ? std::atol(argv[3]) : 1000;
        uint32_t state = argc > 4 ? static_cast<uint32_t>(std::atol(argv[4])) | 1u : 1u;
        timespec start, now;
        clock_gettime(CLOCK_MONOTONIC, &start);
        long rounds = 0;
        do
        {
            for (size_t offset = 0; offset < kHeaderSize; offset += 4)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                __atomic_store_n(reinterpret_cast<uint32_t*>(s_Base + offset), state, __ATOMIC_RELAXED);
            }
            // Half the rounds look initialised, so the player tries the lock.
            if ((state & 1) != 0)
                __atomic_store_n(reinterpret_cast<uint32_t*>(s_Base + kMarkerOffset), kMarker, __ATOMIC_RELEASE);
            ++rounds;
            usleep(200);
            clock_gettime(CLOCK_MONOTONIC, &now);
        } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < milliseconds);
        std::printf("scribbled %ld rounds\n", rounds);
        return 0;
    }
    if (command == "remove")
    {
        if (Map(name, false, kBlockSize) &&
            __atomic_load_n(reinterpret_cast<uint32_t*>(s_Base + kMarkerOffset), __ATOMIC_ACQUIRE) == kMarker)
        {
            __atomic_store_n(reinterpret_cast<uint32_t*>(s_Base + kMarkerOffset), 0u, __ATOMIC_RELEASE);
            pthread_mutex_destroy(Mutex());
        }
        shm_unlink(name.c_str());
        return 0;
    }

    if (!Map(name, false, kBlockSize))
        return Fail("open");
    if (!Lock())
        return Fail("lock");
    if (command == "set")
    {
        for (int i = 3; i < argc; ++i)
        {
            const char* text = argv[i];
            const char* equals = std::strchr(text, '=');
            if (equals == nullptr)
                continue;
            const size_t offset = static_cast<size_t>(std::atol(text));
            if (offset + 4 <= kHeaderSize && offset % 4 == 0)
                *Field(offset) = static_cast<int32_t>(std::atol(equals + 1));
        }
    }
    else if (command == "read")
    {
        const char* names[] = {"width", "height", "reserved", "reset", "mouseX", "mouseY", "button", "buttonState", "keyCount"};
        for (int i = 0; i < 9; ++i)
            std::printf("%s=%d\n", names[i], *Field(static_cast<size_t>(i) * 4));
        const int64_t width = *Field(0);
        const int64_t height = *Field(4);
        const int64_t pixels = width > 0 && height > 0 && width * height * 4 <= static_cast<int64_t>(kPixelBytes) ? width * height : 0;
        int64_t opaque = 0;
        for (int64_t i = 0; i < pixels; ++i)
            opaque += s_Base[kHeaderSize + i * 4 + 3] == 255;
        std::printf("opaque=%lld\n", static_cast<long long>(opaque));
        if (pixels > 0)
        {
            PrintPixel("first", 0);
            PrintPixel("firstRowEnd", static_cast<size_t>(width - 1));
            PrintPixel("last", static_cast<size_t>(pixels - 1));
        }
    }
    else if (command == "hold")
    {
        std::printf("held\n");
        std::fflush(stdout);
        // Bounded: a test that never releases does not leave this running.
        for (int i = 0; i < 6000 && access(argc > 3 ? argv[3] : "", F_OK) != 0; ++i)
            usleep(10000);
    }
    else if (command == "lock-and-exit")
    {
        std::printf("locked\n");
        return 0;
    }
    pthread_mutex_unlock(Mutex());
    return 0;
}
