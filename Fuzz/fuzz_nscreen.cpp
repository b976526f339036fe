// Fuzzes the remote-device bridge's frame exchange with a shared block whose
// header the peer wrote: any sizes, mouse values, key counts, codes and types
// are taken without a fault, the capture stays inside the pixel area, and
// the key count reads 0 after a frame that held the lock. The first byte
// picks the case: a short block (which the client refuses), a block whose
// mutex is not marked initialised (never locked), or a full block.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Fills exactly the rectangle it is asked for.
class FillingDevice : public GfxDeviceNull
{
public:
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32) override
    {
        Check(width > 0 && height > 0);
        std::memset(rgba32, 0x5A, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        return true;
    }
};

struct FuzzBridge
{
    int id = 0;
    NScreenSharedMem* owner = nullptr;
    NScreenBridge* bridge = nullptr;
};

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
    Check(s_Bridge.owner->Init());
    s_Bridge.bridge = static_cast<NScreenBridge*>(Object::Produce(CLASS_NScreenBridge, 0, kMemBaseObject, kCreateRegistered));
    s_Bridge.bridge->InitClient(s_Bridge.id);
    Check(s_Bridge.bridge->GetClientID() == s_Bridge.id);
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
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;

    if (mode == 0)
    {
        // A short block: refused without mapping past its end.
        const std::string name = "OrvikRemoteGameNScreenShortFuzz" + std::to_string(getpid());
        const int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT, 0600);
        Check(fd >= 0);
        const size_t length = size < kNScreenHeaderSize ? size : kNScreenHeaderSize;
        Check(ftruncate(fd, static_cast<off_t>(length)) == 0);
        close(fd);
        NScreenSharedMem client(kNScreenPixelCapacity, false, name);
        Check(!client.Init());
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
        Check(header->keyEventCount == 0);
    else
        s_Bridge->owner->InitializeMutex();

    Check(GetScreenManager().GetWidth() > 0 && GetScreenManager().GetHeight() > 0);
    GetInputManager().InputEndFrame();
    GetGUIEventManager().ClearEvents();
    return 0;
}
