#include "PlatformDependent/Linux/NScreenBridge.h"

#include <cfloat>
#include <cstring>
#include <cstdint>

#include "PlatformDependent/Linux/NScreenSharedMem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
enum Refusal
{
    kRefusedLock = 1,
    kRefusedSize = 2,
    kRefusedMouseButton = 4,
    kRefusedKeyCode = 8,
};

// Whether a rectangle of 4-byte pixels has positive sides and fits in
// capacity bytes; its byte count then. Counted in pixels, in 64 bits: the
// product of two 32-bit sides always fits, four times it may not.
bool FitsPixels(int width, int height, int64_t capacity, int64_t& bytes)
{
    if (width <= 0 || height <= 0)
        return false;
    const int64_t pixels = static_cast<int64_t>(width) * static_cast<int64_t>(height);
    if (pixels > capacity / 4)
        return false;
    bytes = pixels * 4;
    return true;
}
} // namespace

NScreenBridge::NScreenBridge(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

NScreenBridge::~NScreenBridge()
{
    Shutdown();
}

template <class TransferFunction> void NScreenBridge::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(NScreenBridge)

Object* NScreenBridge::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NScreenBridge, label)(label, mode);
}

void NScreenBridge::RegisterClass()
{
    Object::RegisterClass(CLASS_NScreenBridge, CLASS_Object, "NScreenBridge", sizeof(NScreenBridge), PRODUCE, false, false);
}

void RegisterClass_NScreenBridge()
{
    RegisterInitializeClassCallback(CLASS_NScreenBridge, NScreenBridge::RegisterClass, nullptr, nullptr, nullptr);
}

std::string NScreenBridge::GetBlockName(int id)
{
    return "OrvikRemoteGameNScreen" + std::to_string(id);
}

void NScreenBridge::InitClient(int id)
{
    Shutdown();
    m_ClientID = id;
    m_SharedMem = ORVIK_NEW(NScreenSharedMem, kMemDefault)(kNScreenPixelCapacity, false, GetBlockName(id));
    if (!m_SharedMem->Init())
        Shutdown();
}

void NScreenBridge::Update()
{
    if (m_ClientID >= 0)
        UpdateClient();
}

void NScreenBridge::ReportOnce(int what, const char* message)
{
    if ((m_Reported & what) != 0)
        return;
    m_Reported |= what;
    WarningString(message);
}

void NScreenBridge::UpdateClient()
{
    if (m_SharedMem == nullptr || !m_SharedMem->IsMapped())
        return;
    // The owner may have shrunk the block since the last frame.
    if (!m_SharedMem->IsUsable())
    {
        DropBlock();
        return;
    }
    const Rectf& window = GetRenderManager().GetWindowRect();
    const int x = static_cast<int>(window.x);
    const int y = static_cast<int>(window.y);
    const int width = static_cast<int>(window.width);
    const int height = static_cast<int>(window.height);

    if (!m_SharedMem->Lock())
    {
        if (!m_SharedMem->IsUsable())
            DropBlock();
        else
            ReportOnce(kRefusedLock,
                       "NScreen: the shared block's mutex is not initialised or stays held; frames are skipped until it can be taken");
        return;
    }
    // One copy of the peer's fields: each is read once and checked.
    NScreenHeader header;
    std::memcpy(&header, m_SharedMem->GetHeader(), sizeof(header));
    ScreenManager& screen = GetScreenManager();
    const int wantedWidth = header.width;
    const int wantedHeight = header.height;
    const int64_t capacity = static_cast<int64_t>(m_SharedMem->GetPixelCapacity());
    int64_t wantedBytes = 0;
    if (!FitsPixels(wantedWidth, wantedHeight, capacity, wantedBytes))
    {
        ReportOnce(kRefusedSize,
                   "NScreen: the wanted screen size is not positive or its pixels do not fit the shared block; it is ignored");
    }
    else if (wantedWidth == screen.GetWidth() && wantedHeight == screen.GetHeight())
    {
        int64_t windowBytes = 0;
        GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        if (device != nullptr && device->IsValidState() && FitsPixels(width, height, capacity, windowBytes))
        {
            unsigned char* pixels = m_SharedMem->GetData();
            if (device->CaptureScreenshot(x, y, width, height, pixels))
            {
                for (int64_t alpha = 3; alpha < windowBytes; alpha += 4)
                    pixels[alpha] = 255;
            }
        }
    }
    else
    {
        screen.SetResolutionImmediate(wantedWidth, wantedHeight, false, 0);
    }

    const bool reset = ReadInput(header);
    NScreenHeader& shared = *m_SharedMem->GetHeader();
    shared.keyEventCount = 0;
    if (reset)
    {
        shared.mouseButtonState = 2;
        shared.resetRequest = 0;
    }
    SendGUIEvents(m_Buttons);
    m_SharedMem->Unlock();
    // A shrink during the frame reached only private pages; the block is
    // dropped now.
    if (!m_SharedMem->IsUsable())
        DropBlock();
}

void NScreenBridge::DropBlock()
{
    WarningString("NScreen: the shared block was made smaller than the bridge needs; the bridge stops");
    Shutdown();
}

bool NScreenBridge::ReadInput(const NScreenHeader& header)
{
    InputManager& input = GetInputManager();

    const int state = header.mouseButtonState;
    if (state == 0 || state == 1)
    {
        const int button = header.mouseButton;
        if (button >= 0 && button < kMouseButtonCount)
            input.SetKeyState(kMouseButtonKeyCode + button, state == 0);
        else
            ReportOnce(kRefusedMouseButton, "NScreen: a mouse button outside 0 to 6 from the shared block is ignored");
    }

    int count = header.keyEventCount;
    if (count < 0)
        count = 0;
    if (count > kNScreenMaxKeyEvents)
        count = kNScreenMaxKeyEvents;
    for (int i = 0; i < count; ++i)
    {
        const int type = header.keyEventTypes[i];
        if (type != InputEvent::kKeyDown && type != InputEvent::kKeyUp)
            continue;
        const int code = header.keyCodes[i];
        if (code <= 0 || code >= kKeyAndJoyButtonCount)
        {
            ReportOnce(kRefusedKeyCode, "NScreen: a key code outside 1 to 569 from the shared block is ignored");
            continue;
        }
        input.SetKeyState(code, type == InputEvent::kKeyDown);
    }

    const Vector2f position(static_cast<float>(header.mouseX), static_cast<float>(header.mouseY));
    input.SetMousePosition(position);
    input.m_MouseDelta = position - m_PreviousMousePosition;
    input.m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_PreviousMousePosition = position;

    if (header.resetRequest != 0)
    {
        input.ResetInputAxes();
        input.Reset();
        return true;
    }
    return false;
}

void NScreenBridge::Shutdown()
{
    m_ClientID = -1;
    if (m_SharedMem != nullptr)
    {
        ORVIK_DELETE(m_SharedMem, kMemDefault);
        m_SharedMem = nullptr;
    }
}

void SendGUIEvents(SimulatedMouseButtons& state)
{
    const InputManager& input = GetInputManager();
    const bool buttons[3] = {input.GetKey(kMouseButtonKeyCode), input.GetKey(kMouseButtonKeyCode + 1), false};
    SimulateInputEvents(state, buttons);
}

void SimulateInputEvents(SimulatedMouseButtons& state, const bool buttons[3])
{
    const InputManager& input = GetInputManager();
    const Vector2f& delta = input.m_MouseDelta;
    const Vector2f& scroll = input.m_ScrollDelta;
    const float movement = delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y;
    if (movement > 0.000001f)
    {
        InputEvent event;
        CaptureEventMousePosition(event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (buttons[1] && state.lastMouseB1)
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        else if (buttons[0] && state.lastMouseB0)
        {
            event.type = InputEvent::kMouseDrag;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    if (buttons[0] != state.lastMouseB0)
    {
        GenerateAndSendInputDownUpEvent(InputEvent::kLeftButton, buttons[0]);
        state.lastMouseB0 = buttons[0];
    }
    if (buttons[1] != state.lastMouseB1)
    {
        GenerateAndSendInputDownUpEvent(InputEvent::kRightButton, buttons[1]);
        state.lastMouseB1 = buttons[1];
    }
}

void GenerateAndSendInputDownUpEvent(InputEvent::MouseButton button, bool down)
{
    InputEvent event;
    CaptureEventMousePosition(event);
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    event.button = button;
    GetGUIEventManager().QueueEvent(event);
    if (!down)
    {
        // Far away, so that no control keeps the mouse as hovering.
        event.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        GetGUIEventManager().QueueEvent(event);
    }
}

void CaptureEventMousePosition(InputEvent& event)
{
    event.Init();
    const InputManager& input = GetInputManager();
    const Vector2f& mouse = input.GetMousePosition();
    event.mousePosition = Vector2f(mouse.x, static_cast<float>(GetScreenManager().GetHeight()) - mouse.y);
    event.delta = input.m_MouseDelta;
    event.pressure = 1.0f;
    event.clickCount = 1;
}

namespace NScreen
{
namespace
{
// The bridge's instance ID: object teardown may destroy it before the module ends.
int s_BridgeInstanceID = 0;

void UpdateBridge()
{
    if (NScreenBridge* bridge = GetBridge())
        bridge->Update();
}

void ShutdownBridge()
{
    if (NScreenBridge* bridge = GetBridge())
        bridge->Shutdown();
}
} // namespace

NScreenBridge* GetBridge()
{
    if (s_BridgeInstanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(s_BridgeInstanceID);
    return object != nullptr && object->GetClassID() == CLASS_NScreenBridge ? static_cast<NScreenBridge*>(object) : nullptr;
}

} // namespace NScreen

void RegisterModuleClasses_NScreen(ClassRegistrationContext&)
{
    RegisterClass_NScreenBridge();
}

void RegisterModuleICalls_NScreen() {}

void InitializeModule_NScreen()
{
    if (!HasARGV("nscreenid"))
        return;
    const int id = StringToInt(GetFirstValueForARGV("nscreenid"));
    NScreenBridge* bridge = ORVIK_NEW(NScreenBridge, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(bridge);
    bridge->Reset();
    bridge->AwakeFromLoad(kAwakeCreatedFromCode);
    bridge->SetHideFlags(61);
    NScreen::s_BridgeInstanceID = bridge->GetInstanceID();
    bridge->InitClient(id);
    gPlayerLoopCallbacks.NScreenUpdate = NScreen::UpdateBridge;
    GlobalCallbacks::Get().playerQuit.Register(NScreen::ShutdownBridge);
}

void CleanupModule_NScreen()
{
    if (NScreenBridge* bridge = NScreen::GetBridge())
    {
        bridge->Shutdown();
        DestroySingleObject(bridge);
    }
    if (NScreen::s_BridgeInstanceID != 0)
    {
        NScreen::s_BridgeInstanceID = 0;
        gPlayerLoopCallbacks.NScreenUpdate = nullptr;
        GlobalCallbacks::Get().playerQuit.Unregister(NScreen::ShutdownBridge);
    }
}
