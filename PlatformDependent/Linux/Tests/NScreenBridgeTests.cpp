// The remote-device bridge against its owner: NScreenOwner, a program the
// tests start, creates the shared block, writes the wanted size and the input
// under the block's mutex and reads back what the player wrote.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <cstddef>
#include <cstring>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/NScreenBridge.h"
#include "PlatformDependent/Linux/NScreenSharedMem.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/Tests/PlatformTestClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Testing/ChildProcess.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

extern ScreenManager* gScreenManager;

namespace
{
// The screen the bridge sees: switches are recorded and take effect at once,
// with the render manager's window following, as the platform's would.
class BridgeScreen : public ScreenManagerOSX
{
public:
    // Runs while the fixture object is being built, before SetUp, so the render manager has to be
    // reachable by then.
    BridgeScreen(int width, int height) { Adopt(width, height); }
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        switches.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full" : " window") + " @" +
                           std::to_string(refreshRate));
        Adopt(width, height);
        return true;
    }
    void Adopt(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    }
    std::vector<std::string> switches;
};

// Screenshots of a known pattern with alpha 0 (the bridge makes it 255).
class PatternDevice : public GfxDeviceNull
{
public:
    bool IsValidState() override { return valid; }
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override
    {
        captures.push_back(
            Rectf(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(width), static_cast<float>(height)));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows follow one another without padding. Red and green carry the low byte of x
                // and y: x = 300 gives 44.
                uint8_t* p = rgba32 + (static_cast<size_t>(y) * width + x) * 4;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 9;
                p[3] = 0;
            }
        return true;
    }
    bool valid = true;
    std::vector<Rectf> captures;
};

class NScreenBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterPlatformTestClasses);
        m_Owner = GetTestPath("ORVIK_NSCREEN_OWNER_PATH");
        ASSERT_FALSE(m_Owner.empty());
        static int s_Sequence = 0;
        // The process number keeps test processes running side by side apart, the sequence keeps
        // the tests of one process apart: process 4321 gets 432101, then 432102.
        m_ID = static_cast<int>(getpid()) * 100 + ++s_Sequence;
        m_Name = NScreenBridge::GetBlockName(m_ID);

        m_Input = ProduceObject<InputManager>();
        m_Input->Reset();
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        m_PreviousScreen = gScreenManager;
        gScreenManager = &m_Screen;
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        GetGUIEventManager().ClearEvents();
        m_Bridge = ProduceObject<NScreenBridge>();
    }
    void TearDown() override
    {
        // The bridge goes first, while the screen, device and input manager set up for it still
        // exist. The owner's remove also succeeds when the test made no block.
        DestroySingleObject(m_Bridge);
        RunOwner({"remove", m_Name});
        GetGUIEventManager().ClearEvents();
        SetGfxDevice(m_PreviousDevice);
        gScreenManager = m_PreviousScreen;
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
    }

    // Runs one owner command; its output lines as name=value pairs.
    std::map<std::string, std::string> RunOwner(std::vector<std::string> args, int* status = nullptr)
    {
        args.insert(args.begin(), m_Owner);
        const std::string output = GetTestHome() + "/nscreen-owner.txt";
        const int code = RunProgram(args, output);
        if (status != nullptr)
            *status = code;
        std::map<std::string, std::string> values;
        std::ifstream file(output);
        std::string line;
        while (std::getline(file, line))
        {
            const size_t equals = line.find('=');
            values[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
        }
        return values;
    }
    // The owner unlinks a block of the same name first, so a second Create starts from fresh
    // memory while an older mapping keeps the former one. The button state starts at 2, no change.
    void Create(int width, int height)
    {
        int status = -1;
        RunOwner({"create", m_Name, std::to_string(width), std::to_string(height)}, &status);
        ASSERT_EQ(0, status);
    }
    // Each store is offset=value into the header, applied by the owner in one hold of the lock.
    // Width and height are at 0 and 4, the reset request at 12, the mouse at 16 and 20, button and
    // button state at 24 and 28, the key count at 32; entry i has its key code at 36 + 4 * i and
    // its type at 164 + 4 * i.
    void Set(const std::vector<std::string>& stores)
    {
        std::vector<std::string> args = {"set", m_Name};
        args.insert(args.end(), stores.begin(), stores.end());
        int status = -1;
        RunOwner(args, &status);
        ASSERT_EQ(0, status);
    }
    std::map<std::string, std::string> Read() { return RunOwner({"read", m_Name}); }
    // The queued GUI events as "type button x,y".
    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> out;
        InputEvent event;
        // Popping empties the queue, so the next call returns only what was queued since. The
        // types the tests expect are 0 down, 1 up, 2 move and 3 drag.
        while (GetGUIEventManager().PopEvent(event))
        {
            std::ostringstream text;
            text << event.type << " " << event.button << " ";
            if (event.mousePosition.x == FLT_MAX && event.mousePosition.y == FLT_MAX)
                text << "far";
            else
                text << event.mousePosition.x << "," << event.mousePosition.y;
            out.push_back(text.str());
        }
        return out;
    }

    std::string m_Owner;
    int m_ID = 0;
    std::string m_Name;
    InputManager* m_Input = nullptr;
    NScreenBridge* m_Bridge = nullptr;
    // A block of 640 x 480 matches this, so its first frame can be captured at once; another size
    // costs a frame for the switch.
    BridgeScreen m_Screen{640, 480};
    ScreenManager* m_PreviousScreen = nullptr;
    PatternDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};

// Goes from no block to a short block to a full one with the same bridge, which shows that a
// failed InitClient leaves it able to try again.
TEST_F(NScreenBridgeTest, OpensOnlyAnOwnersBlockOfFullSize)
{
    {
        LogCapture console(LogCapture::kConsole);
        m_Bridge->InitClient(m_ID);
        EXPECT_EQ(-1, m_Bridge->GetClientID());
        EXPECT_EQ(nullptr, m_Bridge->GetSharedMem());
        EXPECT_EQ(1, console.Count("NScreenSharedMem: Unable to open shared memory: -1, errno: No such file or directory"));
        // The client created nothing.
        struct stat status;
        EXPECT_NE(0, stat(("/dev/shm/" + m_Name).c_str(), &status));
    }
    {
        int status = -1;
        RunOwner({"create-short", m_Name, "1000"}, &status);
        ASSERT_EQ(0, status);
        LogCapture console(LogCapture::kConsole);
        m_Bridge->InitClient(m_ID);
        EXPECT_EQ(-1, m_Bridge->GetClientID());
        // 368 header bytes plus 1280 * 720 * 4 pixel bytes make 3686768.
        EXPECT_EQ(1, console.Count("NScreenSharedMem: Shared memory /" + m_Name + " is too small: 1000 bytes, 3686768 needed"));
        struct stat file;
        ASSERT_EQ(0, stat(("/dev/shm/" + m_Name).c_str(), &file));
        // The length is still the owner's: the client must not stretch a short block to fit.
        EXPECT_EQ(1000, file.st_size);
        m_Bridge->Update(); // inactive: nothing happens
    }
    Create(640, 480);
    m_Bridge->InitClient(m_ID);
    EXPECT_EQ(m_ID, m_Bridge->GetClientID());
    ASSERT_NE(nullptr, m_Bridge->GetSharedMem());
    EXPECT_EQ("/" + m_Name, m_Bridge->GetSharedMem()->GetName());
    m_Bridge->Shutdown();
    m_Bridge->Shutdown();
    EXPECT_EQ(-1, m_Bridge->GetClientID());
}

TEST_F(NScreenBridgeTest, FrameAndKeysGoThroughTheOwnersBlock)
{
    Create(640, 480);
    m_Bridge->InitClient(m_ID);
    ASSERT_EQ(m_ID, m_Bridge->GetClientID());
    // Type 4 is a key down, 5 an up. Key 98 is pressed one frame ahead so that the next frame has
    // a held key to release.
    Set({"32=1", "36=98", "164=4"});
    m_Bridge->Update();
    m_Input->InputEndFrame();
    m_Device.captures.clear();
    // Three key entries: down, up, and a type that is skipped.
    Set({"32=3", "36=97", "164=4", "40=98", "168=5", "44=99", "172=7"});
    m_Bridge->Update();

    EXPECT_TRUE(m_Input->GetKeyDown(97));
    EXPECT_TRUE(m_Input->GetKeyUp(98));
    EXPECT_FALSE(m_Input->GetKey(99));
    EXPECT_FALSE(m_Input->GetKeyUp(99));
    ASSERT_EQ(1u, m_Device.captures.size());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 640.0f, 480.0f), m_Device.captures[0]);
    EXPECT_TRUE(m_Screen.switches.empty());

    std::map<std::string, std::string> block = Read();
    // The bridge empties the list once read, or the same keys would be replayed in the next frame.
    EXPECT_EQ("0", block["keyCount"]);
    EXPECT_EQ(std::to_string(640 * 480), block["opaque"]);
    EXPECT_EQ("0,0,9,255", block["first"]);
    EXPECT_EQ("127,223,9,255", block["last"]); // (639, 479) as bytes

    // A device not in a valid state: input is read, the frame is not captured.
    m_Device.valid = false;
    Set({"32=1", "36=97", "164=5"});
    m_Bridge->Update();
    EXPECT_EQ(1u, m_Device.captures.size());
    EXPECT_TRUE(m_Input->GetKeyUp(97));
}

TEST_F(NScreenBridgeTest, AnotherSizeSwitchesTheScreenAndTheNextFrameIsCaptured)
{
    Create(320, 240);
    m_Bridge->InitClient(m_ID);
    // The block wants 320 x 240 while the screen has 640 x 480, so this frame asks for the switch
    // and captures nothing; the next finds the sizes equal.
    m_Bridge->Update();
    EXPECT_EQ((std::vector<std::string>{"320x240 window @0"}), m_Screen.switches);
    EXPECT_TRUE(m_Device.captures.empty());
    m_Bridge->Update();
    ASSERT_EQ(1u, m_Device.captures.size());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 320.0f, 240.0f), m_Device.captures[0]);
    EXPECT_EQ(std::to_string(320 * 240), Read()["opaque"]);
}

TEST_F(NScreenBridgeTest, MouseButtonsBecomeKeysAndGUIEvents)
{
    Create(640, 480);
    m_Bridge->InitClient(m_ID);
    // Button 0 pressed at (100, 50) from the bottom left: a move, then the down.
    Set({"16=100", "20=50", "24=0", "28=0"});
    m_Bridge->Update();
    // Button state 0 is a press, 1 a release and 2 no change. Mouse button n is key code 323 + n.
    EXPECT_TRUE(m_Input->GetKeyDown(323));
    EXPECT_EQ(Vector2f(100.0f, 50.0f), m_Input->GetMousePosition());
    EXPECT_EQ(Vector2f(100.0f, 50.0f), m_Input->m_MouseDelta);
    // GUI events count y from the top: 480 - 50 = 430.
    EXPECT_EQ((std::vector<std::string>{"2 0 100,430", "0 0 100,430"}), TakeEvents());

    // Moving while it stays down drags.
    m_Input->InputEndFrame();
    Set({"16=110", "28=2"});
    m_Bridge->Update();
    EXPECT_EQ(Vector2f(10.0f, 0.0f), m_Input->m_MouseDelta);
    EXPECT_EQ((std::vector<std::string>{"3 0 110,430"}), TakeEvents());

    // The release: an up where the mouse is, and one far away.
    m_Input->InputEndFrame();
    Set({"28=1"});
    m_Bridge->Update();
    EXPECT_FALSE(m_Input->GetKey(323));
    EXPECT_EQ((std::vector<std::string>{"1 0 110,430", "1 0 far"}), TakeEvents());

    // The right button drags as button 1.
    Set({"24=1", "28=0"});
    m_Bridge->Update();
    m_Input->InputEndFrame();
    TakeEvents();
    Set({"16=120", "28=2"});
    m_Bridge->Update();
    EXPECT_EQ((std::vector<std::string>{"3 1 120,430"}), TakeEvents());
}

TEST_F(NScreenBridgeTest, AResetRequestForgetsTheInputAndAnswersInTheBlock)
{
    Create(640, 480);
    m_Bridge->InitClient(m_ID);
    InputManager::Axes& axes = m_Input->GetAxesMutable();
    const size_t defaultCount = axes.size();
    // An axis the defaults lack: the count falls back only when the reset restores the default
    // axes.
    axes.push_back(InputAxis("Extra"));
    Set({"32=1", "36=97", "164=4"});
    m_Bridge->Update();
    m_Input->InputEndFrame();
    ASSERT_TRUE(m_Input->GetKey(97));

    // The request comes together with a pending button press and a key count of 5. The reset wins:
    // the button state is answered with 2, the count with 0, and the flag itself is cleared, which
    // shows the owner that it is done.
    Set({"12=1", "24=0", "28=0", "32=5"});
    m_Bridge->Update();
    EXPECT_FALSE(m_Input->GetKey(97));
    EXPECT_EQ(defaultCount, m_Input->GetAxes().size());
    std::map<std::string, std::string> block = Read();
    EXPECT_EQ("0", block["reset"]);
    EXPECT_EQ("2", block["buttonState"]);
    EXPECT_EQ("0", block["keyCount"]);
}

TEST_F(NScreenBridgeTest, ValuesFromThePeerOutsideTheirRangesAreRefused)
{
    Create(640, 480);
    m_Bridge->InitClient(m_ID);
    struct SizeCase
    {
        const char* width;
        const char* height;
    };
    // Non-positive sides, products that overflow 32 and 64 bits, more pixels than the block holds.
    const SizeCase sizes[] = {{"0", "480"},    {"640", "-480"},     {"-70000", "-70000"},        {"70000", "70000"},
                              {"1281", "720"}, {"2147483647", "2"}, {"2147483647", "2147483647"}};
    LogCapture log;
    // -70000 * -70000 is the positive 4900000000, so a check of the product alone would let it
    // through. 1281 x 720 is 720 pixels over the block's 921600. The square of 2147483647 still
    // fits a signed 64-bit number, but its size at four bytes a pixel does not.
    for (const SizeCase& size : sizes)
    {
        Set({std::string("0=") + size.width, std::string("4=") + size.height});
        m_Bridge->Update();
        EXPECT_TRUE(m_Screen.switches.empty()) << size.width << "x" << size.height;
        EXPECT_TRUE(m_Device.captures.empty()) << size.width << "x" << size.height;
    }
    EXPECT_EQ(1, log.Count("the wanted screen size is not positive"));

    // Key codes outside 1 to 569 and counts outside 0 to 32.
    Set({"0=640", "4=480", "32=4", "36=-1", "164=4", "40=0", "168=4", "44=570", "172=4", "48=2147483647", "176=5"});
    // The size is valid again, so this frame reaches the keys; the codes -1, 0, 570 and 2147483647
    // are dropped with a single message.
    m_Bridge->Update();
    EXPECT_FALSE(m_Input->GetAnyKeyThisFrame());
    EXPECT_EQ(1, log.Count("a key code outside 1 to 569"));
    // A negative count reads no entry, though a good one is there, and is still set to 0.
    Set({"32=-3", "36=97", "164=4"});
    m_Bridge->Update();
    EXPECT_FALSE(m_Input->GetKeyDown(97));
    EXPECT_EQ("0", Read()["keyCount"]);
    // A count of 1000 is cut to the 32 entries the arrays hold. The loop fills them with keys 100
    // to 131; the last code is at 160 and the last type at 288, just below the mutex at 296.
    std::vector<std::string> stores = {"32=1000"};
    for (int i = 0; i < 32; ++i)
        stores.insert(stores.end(), {std::to_string(36 + 4 * i) + "=" + std::to_string(100 + i), std::to_string(164 + 4 * i) + "=4"});
    Set(stores);
    m_Bridge->Update();
    EXPECT_TRUE(m_Input->GetKeyDown(100));
    EXPECT_TRUE(m_Input->GetKeyDown(131));

    // Mouse buttons outside 0 to 6.
    for (const char* button : {"7", "-1", "100000"})
    {
        m_Input->InputEndFrame();
        Set({std::string("24=") + button, "28=0"});
        m_Bridge->Update();
        for (int code = 323; code < 330; ++code)
            EXPECT_FALSE(m_Input->GetKey(code)) << button << " " << code;
    }
    EXPECT_EQ(1, log.Count("a mouse button outside 0 to 6"));
}

TEST_F(NScreenBridgeTest, AMutexTheOwnerDidNotMarkIsNeverLocked)
{
    int status = -1;
    RunOwner({"create-unmarked", m_Name}, &status);
    ASSERT_EQ(0, status);
    m_Bridge->InitClient(m_ID);
    ASSERT_EQ(m_ID, m_Bridge->GetClientID());
    // The owner's set command locks the mutex, which was never initialised here, so the input goes
    // in through the bridge's own mapping.
    NScreenHeader* header = m_Bridge->GetSharedMem()->GetHeader();
    header->width = 640;
    header->height = 480;
    header->keyEventCount = 1;
    header->keyCodes[0] = 97;
    header->keyEventTypes[0] = 4;
    LogCapture log;
    m_Bridge->Update();
    m_Bridge->Update();
    EXPECT_FALSE(m_Input->GetKey(97));
    // Still 1: without the lock the bridge neither reads the list nor empties it.
    EXPECT_EQ(1, header->keyEventCount);
    EXPECT_TRUE(m_Device.captures.empty());
    EXPECT_EQ(1, log.Count("mutex is not initialised or stays held"));
}

TEST_F(NScreenBridgeTest, AFrameWaitsBoundedlyForTheOwnersLockAndSurvivesADeadOwner)
{
    Create(640, 480);
    m_Bridge->InitClient(m_ID);
    Set({"32=1", "36=97", "164=4"});

    const std::string output = GetTestHome() + "/nscreen-hold.txt";
    const std::string release = GetTestHome() + "/nscreen-release";
    // Leftovers of an earlier run would count as a lock already held, or let the owner go at once.
    unlink(output.c_str());
    unlink(release.c_str());
    const int pid = StartProgram({m_Owner, "hold", m_Name, release}, output);
    ASSERT_GT(pid, 0);
    bool held = false;
    // Gives up after about 30 seconds, 3000 turns of 10 ms. The owner prints held after it has the
    // lock, so the frame below cannot come too early.
    for (int i = 0; i < 3000 && !held; ++i)
    {
        std::ifstream file(output);
        std::string line;
        held = std::getline(file, line) && line == "held";
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(held);
    LogCapture log;
    m_Bridge->Update(); // the owner holds the lock: the frame is skipped
    EXPECT_FALSE(m_Input->GetKey(97));
    EXPECT_EQ(1, log.Count("stays held"));
    // The owner looks for this file every 10 ms and unlocks when it appears; waiting for its exit
    // makes sure that the lock is free.
    std::ofstream(release).put('\n');
    EXPECT_EQ(0, WaitForProgram(pid));
    // The skipped frame left the key in the block, so it arrives now instead of being lost.
    m_Bridge->Update();
    EXPECT_TRUE(m_Input->GetKeyDown(97));

    // An owner that ends while holding the lock does not stop the player: it
    // takes the lock over at the next frame.
    Set({"32=1", "36=98", "164=4"});
    int status = -1;
    // Set has to come before this: the owner program's own lock step takes over from a dead
    // holder, so a later command would repair the mutex before the bridge meets it.
    RunOwner({"lock-and-exit", m_Name}, &status);
    ASSERT_EQ(0, status);
    m_Bridge->Update();
    EXPECT_TRUE(m_Input->GetKeyDown(98));
}

TEST_F(NScreenBridgeTest, AShrunkBlockNeverFaultsAndStopsTheBridge)
{
    Create(640, 480);
    // Cut between two accesses of a mapping: the access finds zeros, no
    // SIGBUS, and the mapping counts as cut.
    {
        NScreenSharedMem client(kNScreenPixelCapacity, false, m_Name);
        ASSERT_TRUE(client.Init());
        ASSERT_TRUE(client.IsUsable());
        int status = -1;
        RunOwner({"shrink", m_Name, "0"}, &status);
        ASSERT_EQ(0, status);
        EXPECT_FALSE(client.HasFullSize());
        // volatile keeps the read, which has to touch a page that is gone. Past the end of a
        // shared object such an access normally raises SIGBUS.
        volatile int32_t width = client.GetHeader()->width;
        EXPECT_EQ(0, width);
        client.GetData()[kNScreenPixelCapacity - 1] = 7;
        EXPECT_TRUE(client.WasCut());
        EXPECT_FALSE(client.IsUsable());
        EXPECT_FALSE(client.Lock());
    }
    // The bridge checks the size before every frame and stops.
    Create(640, 480);
    m_Bridge->InitClient(m_ID);
    m_Bridge->Update();
    EXPECT_EQ(1u, m_Device.captures.size());
    int status = -1;
    // 100 bytes still leave the first page, header included, readable, so no access to the header
    // would show the cut; the length has to be asked.
    RunOwner({"shrink", m_Name, "100"}, &status);
    ASSERT_EQ(0, status);
    LogCapture log;
    m_Bridge->Update();
    EXPECT_EQ(1, log.Count("the shared block was made smaller than the bridge needs"));
    EXPECT_EQ(-1, m_Bridge->GetClientID());
    EXPECT_EQ(nullptr, m_Bridge->GetSharedMem());
    m_Bridge->Update();
    EXPECT_EQ(1u, m_Device.captures.size());
}

TEST_F(NScreenBridgeTest, APeerScribblingOverTheMutexWhileTheFramesRunCannotCrashThePlayer)
{
    Create(640, 480);
    // In a child: before, a peer's list words in the mutex sent the unlock
    // to any address.
    ChildResult child = RunInChild(
        [&]
        {
            ChildReport report;
            // InitClient and the frames run in the child, so a crash ends the child and shows as
            // its exit code instead of stopping the test program.
            m_Bridge->InitClient(m_ID);
            // A second mapping of the same memory lets a thread of this process write as the owner
            // could, at the same time as the frames.
            NScreenSharedMem peer(kNScreenPixelCapacity, false, m_Name);
            report.Check(peer.Init(), "peer mapping");
            unsigned char* header = reinterpret_cast<unsigned char*>(peer.GetHeader());
            std::atomic<bool> stop{false};
            // Mostly the mutex's list words (where the lock code of a robust
            // mutex reads and writes) with its kind left as the owner set it,
            // now and then every word; the input too, while the frames take
            // and release the lock.
            uint32_t pristine[8];
            std::memcpy(pristine, header + offsetof(NScreenHeader, mutex), sizeof(pristine));
            std::thread scribbler(
                [&]
                {
                    // The three xor shifts below turn this into a fixed series of values; the
                    // start must not be 0, as 0 would stay 0.
                    uint32_t state = 12345;
                    unsigned heldRounds = 0;
                    for (unsigned round = 0; !stop.load(); ++round)
                    {
                        const bool everything = round % 1024 == 1023;
                        uint32_t* lockWord = reinterpret_cast<uint32_t*>(header + offsetof(NScreenHeader, mutex));
                        // Counts the rounds in a row that found the lock word taken. A random
                        // value left there by a full round would otherwise block the frames from
                        // then on.
                        heldRounds = __atomic_load_n(lockWord, __ATOMIC_RELAXED) != 0 ? heldRounds + 1 : 0;
                        for (size_t offset = 0; offset < kNScreenHeaderSize; offset += 4)
                        {
                            state ^= state << 13;
                            state ^= state >> 17;
                            state ^= state << 5;
                            uint32_t value = state;
                            const size_t inMutex = offset - offsetof(NScreenHeader, mutex);
                            // The first 20 bytes of the mutex are five words: the lock word and
                            // four that get their initial values back. Later words take the random
                            // value.
                            if (!everything && offset >= offsetof(NScreenHeader, mutex) && inMutex < 20)
                            {
                                // The lock word freed only when a random one stays, the other
                                // words as initialised.
                                if (inMutex == 0 && heldRounds < 500)
                                    continue;
                                value = inMutex == 0 ? 0 : pristine[inMutex / 4];
                            }
                            // With the marker broken the bridge would not try the lock at all, and
                            // the frames would test nothing of it.
                            if (offset == offsetof(NScreenHeader, mutexReady) && !everything)
                                value = kNScreenMutexReady;
                            __atomic_store_n(reinterpret_cast<uint32_t*>(header + offset), value, __ATOMIC_RELAXED);
                        }
                    }
                });
            for (int frame = 0; frame < 300; ++frame)
            {
                m_Bridge->Update();
                m_Input->InputEndFrame();
                GetGUIEventManager().ClearEvents();
            }
            stop.store(true);
            // The thread has to be gone before the header is cleaned, or it would fill it again.
            scribbler.join();
            report.Check(m_Bridge->GetClientID() == m_ID, "the bridge goes on");
            // A clean block again: the frames go through.
            std::memset(header, 0, kNScreenHeaderSize);
            reinterpret_cast<NScreenHeader*>(header)->width = 640;
            reinterpret_cast<NScreenHeader*>(header)->height = 480;
            // Stored last and with release, so that whoever sees the marker also sees the zeroed
            // mutex and the size.
            __atomic_store_n(&reinterpret_cast<NScreenHeader*>(header)->mutexReady, uint32_t(kNScreenMutexReady), __ATOMIC_RELEASE);
            const size_t before = m_Device.captures.size();
            m_Bridge->Update();
            report.Check(m_Device.captures.size() == before + 1, "a frame after the scribbling");
            return report.Text();
        });
    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("", child.report);
}

TEST_F(NScreenBridgeTest, TheModuleRunsOnlyWithTheSwitch)
{
    const char* without[] = {"player", "-batchmode"};
    SetupArgv(2, without);
    InitializeModule_NScreen();
    EXPECT_EQ(nullptr, NScreen::GetBridge());
    EXPECT_EQ(nullptr, gPlayerLoopCallbacks.NScreenUpdate);

    Create(640, 480);
    const std::string id = std::to_string(m_ID);
    const char* with[] = {"player", "-nscreenid", id.c_str()};
    SetupArgv(3, with);
    // The block exists already, so the module's own bridge connects at once. m_Bridge never gets a
    // client in this test.
    InitializeModule_NScreen();
    NScreenBridge* bridge = NScreen::GetBridge();
    ASSERT_NE(nullptr, bridge);
    EXPECT_EQ(m_ID, bridge->GetClientID());
    EXPECT_EQ(61, bridge->GetHideFlags());
    EXPECT_NE(0, bridge->GetInstanceID());
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.NScreenUpdate);

    Set({"32=1", "36=97", "164=4"});
    gPlayerLoopCallbacks.NScreenUpdate();
    EXPECT_TRUE(m_Input->GetKeyDown(97));
    // Quitting disconnects the bridge but does not destroy it, so the pointer is still good for
    // the next check; the clean-up then removes the object.
    GlobalCallbacks::Get().playerQuit.Invoke();
    EXPECT_EQ(-1, bridge->GetClientID());

    CleanupModule_NScreen();
    EXPECT_EQ(nullptr, NScreen::GetBridge());
    EXPECT_EQ(nullptr, gPlayerLoopCallbacks.NScreenUpdate);
    CleanupModule_NScreen();
    SetupArgv(2, without);
}
} // namespace
