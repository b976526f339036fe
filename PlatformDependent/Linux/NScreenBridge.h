// The remote-device bridge (the "NScreen" module, class 280): another process
// on the machine drives the player as a second screen through a shared block
// (NScreenSharedMem.h) named "OrvikRemoteGameNScreen" followed by the id
// given with "-nscreenid". Each frame the player copies the rendered window
// into the block and takes the wanted screen size, the mouse and the keys
// from it. Active only with the switch. Main thread only.
#pragma once

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

class NScreenSharedMem;
struct ClassRegistrationContext;

// The last seen states of mouse buttons 0 and 1, for the GUI events made
// from the mouse state.
struct SimulatedMouseButtons
{
    bool lastMouseB0 = false;
    bool lastMouseB1 = false;
};

class NScreenBridge : public Object
{
public:
    NScreenBridge(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    // Releases the mapping.
    ~NScreenBridge() override;

    int GetClassIDVirtualInternal() const override { return CLASS_NScreenBridge; }
    static int GetClassIDStatic() { return CLASS_NScreenBridge; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // No fields of its own.
    DECLARE_OBJECT_SERIALIZE()

    // Maps "OrvikRemoteGameNScreen<id>" as a client; the bridge stays
    // inactive (client id -1) when the block cannot be opened or mapped.
    void InitClient(int id);
    // Once per frame: UpdateClient while active.
    void Update();
    // One exchange with the block under its mutex: the frame out, the size,
    // mouse and keys in, then the GUI events from the mouse state. A frame
    // whose lock cannot be taken (mutex not initialised, held too long) is skipped.
    void UpdateClient();
    // Inactive, mapping released. Safe to repeat.
    void Shutdown();

    int GetClientID() const { return m_ClientID; }
    NScreenSharedMem* GetSharedMem() { return m_SharedMem; }

    // The block name for an id.
    static std::string GetBlockName(int id);

    enum
    {
        // Mouse buttons the peer may name: keys 323 to 329.
        kMouseButtonCount = 7,
    };

private:
    // Takes the input of a copy of the block's header; true when it asked
    // for a reset (which this call carried out).
    bool ReadInput(const struct NScreenHeader& header);
    // Logs and stops the bridge: the block shrank under it.
    void DropBlock();
    void ReportOnce(int what, const char* message);

    int m_ClientID = -1;
    NScreenSharedMem* m_SharedMem = nullptr;
    Vector2f m_PreviousMousePosition;
    SimulatedMouseButtons m_Buttons;
    int m_Reported = 0; // bits of the refusals already logged
};

// GUI events from the input manager's mouse state, queued to the GUI event queue.
void SendGUIEvents(SimulatedMouseButtons& state);
void SimulateInputEvents(SimulatedMouseButtons& state, const bool buttons[3]);
void GenerateAndSendInputDownUpEvent(InputEvent::MouseButton button, bool down);
void CaptureEventMousePosition(InputEvent& event);
// No touches on this platform.
inline int GetActiveTouchCount()
{
    return 0;
}

namespace NScreen
{
// The module's bridge, or null.
NScreenBridge* GetBridge();
} // namespace NScreen

// The module's entries, named by the module table of the top engine library.
// Registers the NScreenBridge class.
void RegisterModuleClasses_NScreen(ClassRegistrationContext& context);
// The module has no internal calls.
void RegisterModuleICalls_NScreen();
// With "-nscreenid <id>": makes the bridge, maps the block, fills the frame
// loop's "NScreenUpdate" slot and a player-quit callback. Nothing otherwise.
void InitializeModule_NScreen();
// Shuts the bridge down and destroys it.
void CleanupModule_NScreen();

void RegisterClass_NScreenBridge();
