// Fuzzes the remote-device bridge's frame exchange with a shared block whose
// header the peer wrote: any sizes, mouse values, key counts, codes and types
// are taken without a fault, the capture stays inside the pixel area, and
// the key count reads 0 after a frame that held the lock. The first byte
// picks the case: a short block (which the client refuses), a block whose
// mutex is not marked initialised (never locked), a full block, or a second
// process writing the input's words (the mutex's and the marker included)
// over and over while the client runs its frames.
#include <errno.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "PlatformDependent/Linux/NScreenBridge.h"
#include "PlatformDependent/Linux/NScreenSharedMem.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// Fills exactly the rectangle it is asked for.
class FillingDevice : public GfxDeviceNull
{
public:
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32) override
    {
        FuzzCheck(width > 0 && height > 0);
        std::memset(rgba32, 0x5A, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        return true;
    }
};

struct FuzzBridge
{
    int id = 0;
    NScreenSharedMem* owner = nullptr;
    NScreenBridge* bridge = nullptr;
    // The writer process: commands in, acknowledgements out.
    int toWriter = -1;
    int fromWriter = -1;
};

const size_t kMaxWriterInput = 4096;

// Both processes' pipe calls go on when a signal interrupts them (the
// fuzzer's timeout alarm does): all the bytes, or false when the pipe ended.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadByte(int fd, char& byte)
{
    for (;;)
    {
        const ssize_t n = read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1;
    }
}

// The writer: repeats the last input's stores (a word index, then 4 bytes of
// value, per 5 bytes) into the block until the next command; an empty one
// pauses it and is acknowledged. Ends when the fuzzer goes.
[[noreturn]] void RunWriter(unsigned char* block, int commands, int answers)
{
    std::vector<uint8_t> input;
    fcntl(commands, F_SETFL, O_NONBLOCK);
    for (;;)
    {
        uint32_t length = 0;
        ssize_t got = read(commands, &length, sizeof(length));
        if (got == 0)
            _exit(0);
        if (got > 0 && got < ssize_t(sizeof(length)))
        {
            // The rest of a length that came in pieces.
            size_t have = size_t(got);
            while (have < sizeof(length))
            {
                const ssize_t n = read(commands, reinterpret_cast<char*>(&length) + have, sizeof(length) - have);
                if (n == 0)
                    _exit(0);
                if (n > 0)
                    have += size_t(n);
            }
            got = sizeof(length);
        }
        if (got == sizeof(length))
        {
            input.resize(length);
            size_t have = 0;
            while (have < length)
            {
                const ssize_t n = read(commands, input.data() + have, length - have);
                if (n == 0)
                    _exit(0);
                if (n > 0)
                    have += size_t(n);
            }
            if (length == 0)
            {
                const char ack = 1;
                if (!WriteAll(answers, &ack, 1))
                    _exit(0);
            }
        }
        for (size_t at = 0; at + 5 <= input.size(); at += 5)
        {
            const size_t word = input[at] % (kNScreenHeaderSize / 4);
            uint32_t value;
            std::memcpy(&value, &input[at + 1], 4);
            __atomic_store_n(reinterpret_cast<uint32_t*>(block) + word, value, __ATOMIC_RELAXED);
        }
        if (input.empty())
            usleep(1000);
    }
}

void StartWriter(FuzzBridge& bridge)
{
    int commands[2], answers[2];
    FuzzCheck(pipe(commands) == 0 && pipe(answers) == 0);
    const pid_t pid = fork();
    FuzzCheck(pid >= 0);
    if (pid == 0)
    {
        close(commands[1]);
        close(answers[0]);
        RunWriter(reinterpret_cast<unsigned char*>(bridge.owner->GetHeader()), commands[0], answers[1]);
    }
    close(commands[0]);
    close(answers[1]);
    bridge.toWriter = commands[1];
    bridge.fromWriter = answers[0];
}

void SendToWriter(FuzzBridge& bridge, const uint8_t* data, size_t size)
{
    const uint32_t length = static_cast<uint32_t>(size);
    FuzzCheck(WriteAll(bridge.toWriter, &length, sizeof(length)));
    if (size > 0)
        FuzzCheck(WriteAll(bridge.toWriter, data, size));
}

FuzzBridge& SetUp()
{
    static FuzzBridge s_Bridge;
    InputManager* input = static_cast<InputManager*>(Object::Produce(CLASS_InputManager, 0, kMemBaseObject, kCreateRegistered));
    input->Reset();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    static FillingDevice s_Device;
    SetGfxDevice(&s_Device);
    InitScreenManager();
    static_cast<ScreenManagerOSX&>(GetScreenManager()).SwitchToBatchmode();

    s_Bridge.id = static_cast<int>(getpid());
    // Removed again when the process ends.
    static NScreenSharedMem s_Owner(kNScreenPixelCapacity, true, NScreenBridge::GetBlockName(s_Bridge.id));
    s_Bridge.owner = &s_Owner;
    FuzzCheck(s_Bridge.owner->Init());
    s_Bridge.bridge = static_cast<NScreenBridge*>(Object::Produce(CLASS_NScreenBridge, 0, kMemBaseObject, kCreateRegistered));
    s_Bridge.bridge->InitClient(s_Bridge.id);
    FuzzCheck(s_Bridge.bridge->GetClientID() == s_Bridge.id);
    StartWriter(s_Bridge);
    return s_Bridge;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzBridge* s_Bridge = nullptr;
    if (InitializeFuzzEngine(kFuzzWithClasses))
        s_Bridge = &SetUp();
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 5;
    ++data;
    --size;

    if (mode == 4)
    {
        // The writer goes on while the frames run, then pauses; the block
        // gets a fresh mutex afterwards, so the other cases start clean.
        // An empty command is the pause, which the writer acknowledges: only
        // the one below may be, or a stale acknowledgement would end the next
        // case's wait while the writer still stores.
        if (size > 0)
            SendToWriter(*s_Bridge, data, size < kMaxWriterInput ? size : kMaxWriterInput);
        for (int frame = 0; frame < 4; ++frame)
        {
            s_Bridge->bridge->Update();
            GetInputManager().InputEndFrame();
            GetGUIEventManager().ClearEvents();
        }
        SendToWriter(*s_Bridge, nullptr, 0);
        char ack = 0;
        FuzzCheck(ReadByte(s_Bridge->fromWriter, ack));
        s_Bridge->owner->InitializeMutex();
        FuzzCheck(s_Bridge->bridge->GetClientID() == s_Bridge->id);
        FuzzCheck(GetScreenManager().GetWidth() > 0 && GetScreenManager().GetHeight() > 0);
        return 0;
    }

    if (mode == 0)
    {
        // A short block: refused without mapping past its end.
        const std::string name = "OrvikRemoteGameNScreenShortFuzz" + std::to_string(getpid());
        const int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT, 0600);
        FuzzCheck(fd >= 0);
        const size_t length = size < kNScreenHeaderSize ? size : kNScreenHeaderSize;
        FuzzCheck(ftruncate(fd, static_cast<off_t>(length)) == 0);
        close(fd);
        NScreenSharedMem client(kNScreenPixelCapacity, false, name);
        FuzzCheck(!client.Init());
        shm_unlink(("/" + name).c_str());
        return 0;
    }

    // The peer's header up to the mutex; the mutex itself stays the owner's.
    NScreenHeader* header = s_Bridge->owner->GetHeader();
    const size_t fields = offsetof(NScreenHeader, mutex);
    std::memset(header, 0, fields);
    std::memcpy(header, data, size < fields ? size : fields);
    const bool marked = mode != 1;
    if (!marked)
        s_Bridge->owner->ShutdownMutex();

    s_Bridge->bridge->Update();
    if (marked)
        FuzzCheck(header->keyEventCount == 0);
    else
        s_Bridge->owner->InitializeMutex();

    FuzzCheck(GetScreenManager().GetWidth() > 0 && GetScreenManager().GetHeight() > 0);
    GetInputManager().InputEndFrame();
    GetGUIEventManager().ClearEvents();
    return 0;
}
