// Pause, focus and quit: the pause states and their messages, focus messages
// by content version, the quit request a script may cancel, running in the
// background and the cursor-inside-window test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/Tests/GOCreationTestsSupport.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Testing/EngineClasses.h"
#include "Runtime/Misc/RegisterAllClasses.h"

// The fixture points this global at its own m_Screen for each test and puts the saved pointer back
// afterwards, because m_Screen is destroyed together with the fixture.
extern ScreenManager* gScreenManager;

namespace
{
const int kPauseListenerClassID = 296;

// Every message of the three kinds any listener received, in order.
std::vector<std::string> s_Received;
// When set, a listener cancels the quit from its "OnApplicationQuit".
bool s_CancelQuit = false;

// A component with no behaviour of its own. It gives the message handlers a class ID to be
// registered under; what arrives is logged in the file-level s_Received, not in the object.
class PauseListener : public Orvik::Component
{
public:
    PauseListener(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kPauseListenerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(PauseListener, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kPauseListenerClassID, CLASS_Component, "PauseListener", sizeof(PauseListener), PRODUCE, false, false);
    }
};

// Serves all three messages and ignores the receiver, so two listeners leave two equal entries for
// one message.
void OnPlayerMessage(void*, int messageID, MessageData& data)
{
    if (messageID == kPlayerQuit.messageID)
    {
        // Logged before the cancel, so a quit that gets cancelled still appears as "quit".
        s_Received.push_back("quit");
        // What a script's "OrvikEngine.Application::CancelQuit" does.
        if (s_CancelQuit)
            GetInputManager().CancelQuitApplication();
        return;
    }
    // Whatever is neither quit nor pause is taken as focus, which holds because the fixture
    // registers just these three messages. A pause carrying true becomes "pause 1", a lost focus
    // "focus 0".
    const char* kind = messageID == kPlayerPause.messageID ? "pause " : "focus ";
    s_Received.push_back(kind + std::to_string(data.GetData<int>()));
}

// googletest takes ownership of the instance registered below and runs its SetUp once before the
// first test, so the classes are in place when a fixture starts producing objects.
class PauseEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Its base class first: the environments of other files may run later.
        RegisterEngineClassesOnce(RegisterAllClasses);
        PauseListener::RegisterClass();
        // Has to follow both registrations, so that PauseListener is among the classes being
        // initialized.
        Object::InitializeAllClasses();
    }
};
::testing::Environment* const s_PauseEnvironment = ::testing::AddGlobalTestEnvironment(new PauseEnvironment);

class CursorRecordingScreenManager : public ScreenManager
{
public:
    // The window-edge test measures its mouse positions against this 640 x 480 size.
    CursorRecordingScreenManager() { SetupScreenManagerEditor(640.0f, 480.0f); }
    bool GetShowCursor() const override { return m_Show; }
    void SetShowCursor(bool show) override { m_Show = show; }
    void SetLockCursor(CursorLockMode mode) override { m_Lock = mode; }
    // This field and m_Lock start as the opposite of what a completed quit sets, so the quit test
    // cannot pass on values nobody touched.
    bool m_Show = false;
    CursorLockMode m_Lock = kCursorLocked;
};

// Keeps the calls as text in the order they came. Tests compare the whole list, so an extra or
// repeated call fails just as a missing one does.
class RecordingAudio : public IAudio
{
public:
    void SetApplicationPause(bool pause) override { calls.push_back(pause ? "pause" : "resume"); }
    void StopVideoTextures() override { calls.push_back("stop video"); }
    std::vector<std::string> calls;
};

class PlayerPauseTest : public GOCreationTest
{
protected:
    void SetUp() override
    {
        GOCreationTest::SetUp();
        // Registered here: an environment that starts the message system
        // afresh would drop them.
        for (const MessageIdentifier* message : {&kPlayerPause, &kPlayerFocus})
            Orvik::GameObject::RegisterMessageHandler(kPauseListenerClassID, *message, OnPlayerMessage, kMessageParamBool);
        // Quit is registered without a parameter, which is why OnPlayerMessage returns for it
        // before reading the data.
        Orvik::GameObject::RegisterMessageHandler(kPauseListenerClassID, kPlayerQuit, OnPlayerMessage, 0);
        RegisterUtilityRecorderMessages();
        Orvik::GameObject::InitializeMessageHandlers();
        // Messages() relies on there being exactly two listeners; adding a third means changing
        // its step as well.
        for (const char* name : {"Listener A", "Listener B"})
            AddComponentUnchecked(Make(name), kPauseListenerClassID, nullptr, nullptr, nullptr);

        // TearDown reads m_Previous back by index, so this order (player settings, input manager,
        // build settings) must stay the same as in its slots array.
        for (int slot : {ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings})
            m_Previous.push_back(GetManagerPtrFromContext(slot));
        m_Build = Produce<BuildSettings>();
        m_Build->m_Version = "5.0.0f2";
        m_Build->AwakeFromLoad(kAwakeLoadedFromDisk);
        m_Player = Produce<PlayerSettings>();
        m_Input = Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_Build);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Player);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        m_PreviousScreen = gScreenManager;
        gScreenManager = &m_Screen;
        SetIAudio(&m_Audio);
        // Assigned directly instead of through SetPlayerPause, which could send messages and call
        // the audio recorder while the test is still being set up.
        gPlayerPause = kPlayerRunning;
        // The answer drawn from the content version is remembered between calls, so one left by an
        // earlier test has to be dropped.
        ForgetPlayerFocusEventSupport();
        s_Received.clear();
        s_CancelQuit = false;
    }
    void TearDown() override
    {
        // The audio recorder and the screen manager are members of the fixture, so both are
        // unhooked before it goes away.
        SetIAudio(nullptr);
        gScreenManager = m_PreviousScreen;
        gPlayerPause = kPlayerRunning;
        ForgetPlayerFocusEventSupport();
        const int slots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings};
        // The context gets its former managers back before the test's own are destroyed, so no
        // slot is left pointing at a dead object.
        for (size_t i = 0; i < 3; ++i)
            SetManagerPtrInContext(slots[i], static_cast<Object*>(m_Previous[i]));
        for (Object* object : std::initializer_list<Object*>{m_Build, m_Player, m_Input})
            DestroySingleObject(object);
        GOCreationTest::TearDown();
    }

    // The cast relies on the class registered under T's ID being T itself. The fixture owns the
    // three results it stores and destroys them in TearDown.
    template <class T> static T* Produce()
    {
        return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    }
    // Every listener receives each message; report what the first received.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        // A log of "pause 1", "pause 1", "focus 0", "focus 0" gives "pause 1", "focus 0". The
        // skipped entries are not looked at here; the state test checks the total separately.
        for (size_t i = 0; i < s_Received.size(); i += 2)
            out.push_back(s_Received[i]);
        return out;
    }

    BuildSettings* m_Build = nullptr;
    PlayerSettings* m_Player = nullptr;
    InputManager* m_Input = nullptr;
    CursorRecordingScreenManager m_Screen;
    RecordingAudio m_Audio;
    ScreenManager* m_PreviousScreen = nullptr;
    std::vector<Object*> m_Previous;
};

typedef std::vector<std::string> Lines;

TEST_F(PlayerPauseTest, PauseStatesSendOneMessagePerRealChange)
{
    // The rows form one sequence: each starts from the state the row before it left, so they
    // cannot be reordered freely. The last two show that leaving the pausing state sends "pause 0"
    // although no "pause 1" went out before it.
    const struct
    {
        PlayerPause state;
        PlayerPause after;
        Lines messages;
        Lines audio;
    } steps[] = {
        {kPlayerPaused, kPlayerPaused, {"pause 1"}, {"pause"}},
        {kPlayerPaused, kPlayerPaused, {}, {}},  // twice: one message
        {kPlayerPausing, kPlayerPaused, {}, {}}, // a paused player cannot go to pausing
        {kPlayerRunning, kPlayerRunning, {"pause 0"}, {"resume"}},
        {kPlayerPausing, kPlayerPausing, {}, {"pause"}}, // transitional: no message
        {kPlayerPaused, kPlayerPaused, {"pause 1"}, {"pause"}},
        {kPlayerPausing, kPlayerPaused, {}, {}},
        {kPlayerRunning, kPlayerRunning, {"pause 0"}, {"resume"}},
        {kPlayerPausing, kPlayerPausing, {}, {"pause"}},
        {kPlayerRunning, kPlayerRunning, {"pause 0"}, {"resume"}},
    };
    int step = 0;
    for (const auto& s : steps)
    {
        // Only the logs are emptied between steps; the pause state is carried over on purpose.
        s_Received.clear();
        m_Audio.calls.clear();
        SetPlayerPause(s.state);
        EXPECT_EQ(s.after, GetPlayerPause()) << "step " << step;
        EXPECT_EQ(s.messages, Messages()) << "step " << step;
        // Catches a message that reached one listener but not the other, which Messages() alone
        // could hide.
        EXPECT_EQ(2 * s.messages.size(), s_Received.size()) << "step " << step;
        EXPECT_EQ(s.audio, m_Audio.calls) << "step " << step;
        ++step;
    }
}

TEST_F(PlayerPauseTest, PausingReleasesTheCursorAndResumingResetsInput)
{
    m_Screen.SetCursorInsideWindow(true);
    m_Input->SetKeyState(StringToKey("w"), true);
    SetPlayerPause(kPlayerPaused);
    EXPECT_FALSE(m_Screen.GetCursorInsideWindow());
    EXPECT_FALSE(m_Screen.GetAllowCursorLock());
    // The held key outlives the pause itself; it is the return to running that clears it.
    EXPECT_TRUE(m_Input->GetKey(StringToKey("w")));
    SetPlayerPause(kPlayerRunning);
    EXPECT_FALSE(m_Input->GetKey(StringToKey("w")));
}

TEST_F(PlayerPauseTest, NothingChangesBeforeTheBuildSettingsExist)
{
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    m_Input->SetKeyState(StringToKey("w"), true);
    SetPlayerPause(kPlayerPaused);
    SetPlayerFocus(false);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(s_Received.empty());
    EXPECT_TRUE(m_Audio.calls.empty());
    // Losing focus normally clears held keys, so a key still down shows that SetPlayerFocus also
    // did nothing, not just that it sent no message.
    EXPECT_TRUE(m_Input->GetKey(StringToKey("w")));
}

TEST_F(PlayerPauseTest, OldContentGetsNoFocusMessageButLosesInput)
{
    // The first and third rows pin the boundary: 2.6.1f3 gets no focus messages, 2.6.1f4 is the
    // first listed version that does.
    const struct
    {
        const char* version;
        Lines messages;
    } cases[] = {{"2.6.1f3", {}}, {"2.5.0", {}}, {"2.6.1f4", {"focus 0", "focus 1"}}, {"5.0.0f2", {"focus 0", "focus 1"}}};
    for (const auto& c : cases)
    {
        m_Build->m_Version = c.version;
        m_Build->AwakeFromLoad(kAwakeLoadedFromDisk);
        // Without this, each later row would be judged by the answer remembered from the first.
        ForgetPlayerFocusEventSupport();
        s_Received.clear();
        m_Input->SetKeyState(StringToKey("w"), true);
        SetPlayerFocus(false);
        EXPECT_FALSE(m_Input->GetKey(StringToKey("w"))) << c.version;
        // Pressed again because losing focus has just cleared it; gaining focus must leave it
        // down.
        m_Input->SetKeyState(StringToKey("w"), true);
        SetPlayerFocus(true);
        EXPECT_TRUE(m_Input->GetKey(StringToKey("w"))) << c.version;
        EXPECT_EQ(c.messages, Messages()) << c.version;
    }

    // The version is consulted once.
    m_Build->m_Version = "1.0.0";
    // ForgetPlayerFocusEventSupport is deliberately not called here. 1.0.0 would get no message if
    // it were consulted, yet "focus 1" still arrives because the answer for 5.0.0f2 is kept.
    m_Build->AwakeFromLoad(kAwakeLoadedFromDisk);
    s_Received.clear();
    SetPlayerFocus(true);
    EXPECT_EQ(Lines{"focus 1"}, Messages());
}

TEST_F(PlayerPauseTest, AScriptCancelsOnlyAQuitThatIsNotForced)
{
    s_CancelQuit = true;
    // The listener cancels while the quit message is being delivered, so the cancellation is
    // already known when the call returns.
    EXPECT_FALSE(NotifyPlayerQuit(false));
    EXPECT_EQ(Lines{"quit"}, Messages());
    EXPECT_FALSE(m_Input->ShouldQuit());
    // Nothing further happened: the cursor is as it was.
    EXPECT_TRUE(m_Screen.GetAllowCursorLock());
    EXPECT_TRUE(m_Audio.calls.empty());

    s_Received.clear();
    EXPECT_TRUE(NotifyPlayerQuit(true));
    EXPECT_EQ(Lines{"quit"}, Messages());
    // A forced quit still sends the message and the listener still cancels the request. The call
    // returns true all the same, so its result and ShouldQuit are separate answers.
    EXPECT_FALSE(m_Input->ShouldQuit());
    EXPECT_TRUE(m_Screen.m_Show);
    EXPECT_FALSE(m_Screen.GetCursorInsideWindow());
    EXPECT_EQ(kCursorLockNone, m_Screen.m_Lock);
    EXPECT_FALSE(m_Screen.GetAllowCursorLock());
    // The audio log was still empty after the cancelled attempt, so this single entry belongs to
    // the forced quit.
    EXPECT_EQ(Lines{"stop video"}, m_Audio.calls);

    s_CancelQuit = false;
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_TRUE(m_Input->ShouldQuit());
}

TEST_F(PlayerPauseTest, QuitWithoutPlayerSettingsSendsNothing)
{
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    // With cancelling switched on, a quit message sent by mistake would show both in the log and
    // in the result.
    s_CancelQuit = true;
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_TRUE(s_Received.empty());
    EXPECT_FALSE(m_Input->ShouldQuit());
    EXPECT_FALSE(GetPlayerRunInBackground());
}

TEST_F(PlayerPauseTest, RunningInTheBackgroundResumesButNeverPauses)
{
    EXPECT_FALSE(GetPlayerRunInBackground());
    // Paused first, so that switching background running on has something to resume.
    SetPlayerPause(kPlayerPaused);
    s_Received.clear();
    SetPlayerRunInBackground(true);
    EXPECT_TRUE(GetPlayerRunInBackground());
    EXPECT_TRUE(m_Player->runInBackground);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ(Lines{"pause 0"}, Messages());

    s_Received.clear();
    SetPlayerRunInBackground(false);
    EXPECT_FALSE(GetPlayerRunInBackground());
    // Switching the option off leaves a running player alone: neither the state changes nor a
    // message goes out.
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(s_Received.empty());
}

TEST_F(PlayerPauseTest, TheWindowEdgesCountAsInside)
{
    // Both edges count, so 640 x 480 is inside while 640.5 is not. NAN compares false with
    // everything: a check for being within the bounds rejects it, whereas one for being beyond an
    // edge would let it through.
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {{640.0f, 480.0f, true}, {0.0f, 0.0f, true},     {320.0f, 240.0f, true},  {-0.5f, 10.0f, false},
                 {10.0f, -1.0f, false},  {640.5f, 10.0f, false}, {10.0f, 480.25f, false}, {NAN, 10.0f, false}};
    for (const auto& c : cases)
    {
        // Starts from the opposite of the expected answer, so ProcessMouseInWindow has to write
        // the flag for the row to pass.
        m_Screen.SetCursorInsideWindow(!c.inside);
        m_Input->SetMousePosition(Vector2f(c.x, c.y));
        ProcessMouseInWindow();
        EXPECT_EQ(c.inside, m_Screen.GetCursorInsideWindow()) << c.x << ", " << c.y;
    }
}

TEST_F(PlayerPauseTest, AudioPauseFollowsTheStateOnlyWhenTheModuleIsPresent)
{
    // Calls the audio step on its own: pausing already silences the audio, and the player's state
    // stays as it was.
    SetPausePlayerAudio(kPlayerPausing);
    SetPausePlayerAudio(kPlayerRunning);
    EXPECT_EQ((Lines{"pause", "resume"}), m_Audio.calls);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // Without an audio module both calls below must still work, and the pause state must still
    // change.
    SetIAudio(nullptr);
    SetPausePlayerAudio(kPlayerPaused);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
}
} // namespace
