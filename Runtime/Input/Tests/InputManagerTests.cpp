// The input manager: key names, key and joystick state, the resets, the
// quit request and its stored axes table.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Testing/EngineClasses.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Each test gets its own manager, produced in SetUp and destroyed in TearDown. SetUp doesn't enter
// it in the manager context, so a test of the free functions that look it up there has to do that
// itself.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration has to come before ProduceObject, which creates the manager through its
        // class ID.
        RegisterEngineClassesOnce(
            []
            {
                RegisterObjectModelClasses();
                RegisterClass_TimeManager();
                RegisterClass_InputManager();
            });
        m_Input = ProduceObject<InputManager>();
    }
    void TearDown() override
    {
        // The context must let go of the manager before it is destroyed, or it would keep a
        // dangling pointer into the next test. The comparison leaves any other registered manager
        // in place.
        if (GetManagerPtrFromContext(ManagerContext::kInputManager) == m_Input)
            SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
    }

    // Keys are given by name; an empty name becomes code 0, meaning no key. Fields not set here
    // keep the values of a new InputAxis.
    static InputAxis Axis(const std::string& name, const char* pos, const char* neg, const char* altPos, int type)
    {
        InputAxis axis(name);
        axis.positiveButton = StringToKey(pos);
        axis.negativeButton = StringToKey(neg);
        axis.altPositiveButton = StringToKey(altPos);
        axis.type = type;
        return axis;
    }

    InputManager* m_Input = nullptr;
};

TEST(InputKeyNames, NamesAndCodesTranslateBothWays)
{
    // Code 0 means that the name is unknown; names are case-sensitive, so "Space" gives 0.
    // Joystick buttons start at 330 with 20 codes per joystick: "joystick 3 button 4" is 330 + 3 *
    // 20 + 4 = 394. Joystick 11 button 19 is the last one at 569.
    const struct
    {
        const char* name;
        int code;
    } cases[] = {
        {"space", 32},
        {"Space", 0},
        {"\"", 34},
        {"\\", 92},
        {"`", 96},
        {"world 95", 255},
        {"[+]", 270},
        {"page down", 281},
        {"f15", 296},
        {"undo", 322},
        {"mouse 6", 329},
        {"joystick button 0", 330},
        {"joystick 3 button 4", 394},
        {"joystick 11 button 19", 569},
        {"joystick 12 button 0", 0},
        {"", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
        // Unknown names share code 0, so it can't be translated back to the name that was asked
        // for.
        if (c.code != 0)
        {
            EXPECT_EQ(c.name, KeyToString(c.code));
        }
    }
    // 65 lies inside the table but has no name, 570 is one past the last joystick button and -1 is
    // below the table. All three give an empty string.
    EXPECT_EQ("", KeyToString(65));
    EXPECT_EQ("", KeyToString(570));
    EXPECT_EQ("", KeyToString(-1));

    int named = 0;
    // Walks the whole table: each named code must come back from its own name, which also proves
    // that no two codes share a name.
    for (int code = 0; code < kKeyAndJoyButtonCount; ++code)
    {
        const std::string name = KeyToString(code);
        if (name.empty())
            continue;
        // Joystick buttons are left out of the total, so 238 covers just the keys and mouse
        // buttons. Adding or removing such a name changes the expected number.
        if (code < kJoystickButtonKeyCode)
            ++named;
        EXPECT_EQ(code, StringToKey(name)) << name;
    }
    EXPECT_EQ(238, named);
}

TEST(InputKeyNames, TablesAreBuiltOnceWhenSeveralThreadsAskFirst)
{
    // Managers are produced on the loading thread too.
    InputManager::CleanupClass();
    std::vector<std::thread> threads;
    // The lambda adds the result of both comparisons as 0 or 1, so 4 means that every thread saw
    // correct names and codes. The counter is atomic because the threads add to it concurrently.
    std::atomic<int> correct(0);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&correct] { correct += StringToKey("space") == 32 && KeyToString(394) == "joystick 3 button 4"; });
    // The count is final only after all joins, and destroying a thread that is still joinable
    // would terminate the process.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(4, correct.load());
}

TEST(InputKeyNames, TypedCharactersAreNormalised)
{
    // Pairs of input and expected output: 3 and 13 become newline 10, and 127 becomes backspace 8.
    // Both results map to themselves, so normalising twice does no harm.
    const unsigned short cases[][2] = {{3, 10}, {13, 10}, {10, 10}, {8, 8}, {127, 8}, {'a', 'a'}, {0x263A, 0x263A}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], NormalizeInputCharacter(c[0])) << c[0];
}

TEST_F(InputManagerTest, DefaultAxesFollowTheTable)
{
    const InputManager::Axes& axes = m_Input->GetAxes();
    ASSERT_EQ(18u, axes.size());
    // Names repeat: "Horizontal" is at 0 and 9, "Submit" at 15 and 16. The order is therefore part
    // of the expectation, and the checks below pick axes by index.
    const char* const names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
                                 "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Submit",  "Submit",  "Cancel"};
    for (size_t i = 0; i < axes.size(); ++i)
        EXPECT_EQ(names[i], axes[i].m_Name) << i;

    const InputAxis& horizontal = axes[0];
    EXPECT_EQ(StringToKey("right"), horizontal.positiveButton);
    EXPECT_EQ(StringToKey("a"), horizontal.altNegativeButton);
    EXPECT_TRUE(horizontal.snap);
    EXPECT_FLOAT_EQ(3.0f, horizontal.gravity);
    EXPECT_FLOAT_EQ(0.001f, horizontal.dead);

    const InputAxis& scroll = axes[8];
    EXPECT_EQ(InputAxis::kMouseMovement, scroll.type);
    EXPECT_EQ(2, scroll.axis);
    EXPECT_FLOAT_EQ(0.0f, scroll.dead);

    // The second "Vertical" entry reads a joystick axis, where the first of that name is at index
    // 1.
    const InputAxis& joystickVertical = axes[10];
    EXPECT_EQ(InputAxis::kJoystickAxis, joystickVertical.type);
    EXPECT_TRUE(joystickVertical.invert);
    EXPECT_FLOAT_EQ(0.19f, joystickVertical.dead);

    EXPECT_EQ(StringToKey("enter"), axes[16].positiveButton);
    EXPECT_EQ(StringToKey("space"), axes[16].altPositiveButton);
    EXPECT_EQ(StringToKey("joystick button 1"), axes[17].altPositiveButton);
    EXPECT_FLOAT_EQ(1000.0f, axes[17].sensitivity);
}

TEST_F(InputManagerTest, KeyTransitionsAndTheEndOfFrame)
{
    const int space = StringToKey("space");
    // Pressed and released between two frames.
    m_Input->SetKeyState(space, true);
    m_Input->SetKeyState(space, false);
    // The key is already up again, yet it reads as down, up and held until the frame ends. Code
    // that polls once per frame would otherwise miss such a short press.
    EXPECT_TRUE(m_Input->GetKeyDown(space));
    EXPECT_TRUE(m_Input->GetKeyUp(space));
    EXPECT_TRUE(m_Input->GetKey(space));
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetKey(space));
    EXPECT_FALSE(m_Input->GetAnyKey());

    // A second down while held does not count as a new press.
    m_Input->SetKeyState(space, true);
    // Ends the frame of the first press but leaves the key held, so the next down is a repeat.
    m_Input->InputEndFrame();
    m_Input->SetKeyState(space, true);
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    // This query looks for new presses in the current frame, while GetAnyKey also counts keys held
    // from earlier frames.
    EXPECT_FALSE(m_Input->GetAnyKeyThisFrame());
    EXPECT_TRUE(m_Input->GetAnyKey());
    // An up while not held changes nothing.
    m_Input->SetKeyState(StringToKey("a"), false);
    EXPECT_FALSE(m_Input->GetKeyUp(StringToKey("a")));
    // Codes outside the table are ignored rather than written past the bits.
    m_Input->InputEndFrame();
    // The count itself is the first code past the end. The two extreme values catch a range check
    // that does arithmetic on the code before comparing it.
    for (int code : {int(kKeyAndJoyButtonCount), -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
    {
        m_Input->SetKeyState(code, true);
        EXPECT_FALSE(m_Input->GetKey(code));
        EXPECT_FALSE(m_Input->GetKeyDown(code));
        m_Input->SetKeyState(code, false);
        EXPECT_FALSE(m_Input->GetKeyUp(code));
    }
    // Space is still held from above, so GetAnyKey would be true here. Only the query for new
    // presses can show that a bad code left a mark.
    EXPECT_FALSE(m_Input->GetAnyKeyThisFrame());
}

TEST_F(InputManagerTest, ConfigureButtonReportsTheFirstPressSkippingAnyJoystickCodes)
{
    // A value no key has, which shows that a failed call leaves the output alone.
    int code = -7;
    EXPECT_FALSE(m_Input->ConfigureButton(&code));
    EXPECT_EQ(-7, code);
    // Only the any-joystick code of a button went down: nothing to bind.
    m_Input->SetKeyState(StringToKey("joystick button 2"), true);
    EXPECT_FALSE(m_Input->ConfigureButton(&code));
    // Joystick button 2 is still marked as pressed this frame; it is passed over and the code with
    // a joystick number, 569, is reported.
    m_Input->SetKeyState(StringToKey("joystick 11 button 19"), true);
    EXPECT_TRUE(m_Input->ConfigureButton(&code));
    EXPECT_EQ(569, code);
    // Pressed last but reported first: 329 is below 569, so the lowest code wins, not the earliest
    // press.
    m_Input->SetKeyState(StringToKey("mouse 6"), true);
    EXPECT_TRUE(m_Input->ConfigureButton(&code));
    EXPECT_EQ(329, code);
    // The buttons remain held after this, but their presses belong to the past frame, so there is
    // nothing left to report.
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->ConfigureButton(&code));
}

TEST_F(InputManagerTest, CompositionFollowsTheModeAndTheTextField)
{
    // Mode 0 follows the text field, 1 is on and 2 is off regardless of it. An unknown mode such
    // as -1 counts as off.
    const struct
    {
        int mode;
        bool textField, enabled;
    } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}, {-1, true, false}};
    for (const auto& c : cases)
    {
        m_Input->m_ImeCompositionMode = c.mode;
        m_Input->SetTextFieldInput(c.textField);
        EXPECT_EQ(c.enabled, m_Input->GetEnableIMEComposition()) << c.mode << " " << c.textField;
    }
}

TEST_F(InputManagerTest, JoysticksMergeByLargestMagnitude)
{
    // Joystick 0 holds the merged value, and the sign is kept: -0.8 beats 0.5. In the tie between
    // -0.5 and 0.5 the lower-numbered joystick wins, so a later one must be strictly larger to
    // replace it.
    const struct
    {
        float second, fifth, merged;
    } cases[] = {{-0.8f, 0.5f, -0.8f}, {-0.5f, 0.5f, -0.5f}, {0.0f, 0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        m_Input->SetJoystickPosition(2, 0, c.second);
        m_Input->SetJoystickPosition(5, 0, c.fifth);
        // The merge happens here and not in SetJoystickPosition, so it has to run before joystick
        // 0 is read.
        m_Input->ProcessInput();
        EXPECT_FLOAT_EQ(c.merged, m_Input->GetJoystickPosition(0, 0)) << c.second << " " << c.fifth;
    }
    // Joysticks and axes outside the table are ignored and read as 0.
    const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // 12 and 20 are one past the last joystick and axis. With the extreme values, computing a
    // table index before checking the range would overflow.
    const int outside[][2] = {{12, 0}, {-1, 0}, {1, 20}, {1, -1}, {kMax, 0}, {kMin, 0}, {0, kMax}, {0, kMin}};
    for (const auto& o : outside)
    {
        m_Input->SetJoystickPosition(o[0], o[1], 1.0f);
        EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(o[0], o[1])) << o[0] << " " << o[1];
    }
    // Nothing landed in the table either: only the axes set above are not 0.
    m_Input->ProcessInput();
    for (int j = 0; j < kJoystickCount; ++j)
    {
        for (int a = 0; a < kJoystickAxisCount; ++a)
        {
            // Skips axis 0 of joysticks 2 and 5, which hold the values of the last case, and of
            // joystick 0, which holds their merge.
            if (a != 0 || (j != 0 && j != 2 && j != 5))
            {
                EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(j, a)) << j << " " << a;
            }
        }
    }
}

TEST_F(InputManagerTest, ResetsForgetInputButKeepPositionAndQuitRequest)
{
    m_Input->SetKeyState(StringToKey("w"), true);
    m_Input->SetJoystickPosition(3, 4, 0.7f);
    m_Input->m_MouseDelta = Vector2f(3.0f, 4.0f);
    m_Input->SetMousePosition(Vector2f(10.0f, 20.0f));
    // A value other than 0, so that the reset of the axis can be seen.
    m_Input->GetAxesMutable()[0].SetValue(0.5f);
    m_Input->QuitApplication();

    // Without a manager in the context the resets do nothing.
    ResetInput();
    // The free functions find the manager through the context, and SetUp has not entered it there,
    // so the key is still held.
    EXPECT_TRUE(m_Input->GetKey(StringToKey("w")));

    SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    // Both resets must pass the same checks: keys, joysticks, mouse delta and axis values are
    // cleared, while the mouse position and the quit request stay.
    for (void (*reset)() : {ResetInput, ResetInputAfterPause})
    {
        reset();
        EXPECT_FALSE(m_Input->GetAnyKey());
        EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(3, 4));
        EXPECT_EQ(0.0f, m_Input->m_MouseDelta.x);
        EXPECT_EQ(0.0f, m_Input->GetAxes()[0].GetValue());
        EXPECT_EQ(10.0f, m_Input->GetMousePosition().x);
        EXPECT_TRUE(m_Input->ShouldQuit());
        // Presses the key again so that the second reset has something to clear.
        m_Input->SetKeyState(StringToKey("w"), true);
    }
    EXPECT_EQ(m_Input, GetInputManagerPtr());
    m_Input->CancelQuitApplication();
    EXPECT_FALSE(m_Input->ShouldQuit());
}

TEST_F(InputManagerTest, AxesRoundTripWithKeysStoredByName)
{
    InputManager::Axes& axes = m_Input->GetAxesMutable();
    axes.clear();
    axes.push_back(Axis("Throttle", "joystick 2 button 7", "left shift", "", InputAxis::kKeyOrButton));
    axes[0].descriptiveName = "More";
    axes[0].gravity = 4.5f;
    axes[0].invert = true;
    axes[0].joyNum = 2;
    axes.push_back(Axis("Unnamed key", "", "", "", InputAxis::kJoystickAxis));
    axes[1].positiveButton = 65; // a code without a name
    axes[1].axis = 7;

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*m_Input);
    // The same data with its byte order swapped, which has to be read back with the same template
    // flag.
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*m_Input);
    for (int pass = 0; pass < 2; ++pass)
    {
        // A new manager starts with the 18 default axes, so finding exactly two afterwards shows
        // that loading replaces the table and doesn't append to it.
        InputManager* read = ProduceObject<InputManager>();
        const size_t end = pass == 0 ? ReadObjectFromBytes(*read, bytes) : ReadObjectFromBytes<true>(*read, swapped);
        // The read must end exactly at the last byte. Swapping changes the order of bytes but not
        // their number, so one size serves both passes.
        EXPECT_EQ(bytes.size(), end);
        const InputManager::Axes& loaded = read->GetAxes();
        ASSERT_EQ(2u, loaded.size());
        EXPECT_EQ("Throttle", loaded[0].m_Name);
        EXPECT_EQ("More", loaded[0].descriptiveName);
        EXPECT_EQ(StringToKey("joystick 2 button 7"), loaded[0].positiveButton);
        EXPECT_EQ(StringToKey("left shift"), loaded[0].negativeButton);
        EXPECT_FLOAT_EQ(4.5f, loaded[0].gravity);
        EXPECT_TRUE(loaded[0].invert);
        EXPECT_EQ(2, loaded[0].joyNum);
        // Keys are stored by name. Code 65 has none, so it was written as an empty string, which
        // reads back as 0.
        EXPECT_EQ(0, loaded[1].positiveButton);
        EXPECT_EQ(InputAxis::kJoystickAxis, loaded[1].type);
        EXPECT_EQ(7, loaded[1].axis);
        DestroySingleObject(read);
    }
}

// The stored layout of version 1: axes with only a name and one key, and an
// unknown key name.
struct OldInputAxis
{
    std::string m_Name;
    std::string positiveButton;

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(positiveButton, "positiveButton");
    }
};

struct OldInputManager
{
    std::vector<OldInputAxis> m_Axes;
    // Can be changed before writing, so this one struct produces data of both version 1 and
    // version 2.
    int version = 1;

    static const char* GetTypeString() { return "InputManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Axes, "m_Axes");
    }
};

TEST_F(InputManagerTest, OlderLayoutsGainTheGUIAxesAndStartAxesFromANewEntry)
{
    for (int version : {1, 2})
    {
        OldInputManager old;
        old.version = version;
        old.m_Axes = {{"Fire", "mouse 1"}, {"Odd", "no such key"}};
        // The tree and the bytes must come from the same object, since the tree is what tells the
        // reader how the bytes are laid out.
        TypeTree tree;
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);

        InputManager* read = ProduceObject<InputManager>();
        SafeReadObjectFromBytes(*read, tree, bytes);
        const InputManager::Axes& axes = read->GetAxes();
        // Version 1 data gains three axes behind its own two, with "Submit" at index 2 and
        // "Cancel" at 4. Version 2 data is taken as it is.
        ASSERT_EQ(version == 1 ? 5u : 2u, axes.size()) << version;
        EXPECT_EQ(StringToKey("mouse 1"), axes[0].positiveButton);
        // "no such key" is not in the name table, so the axis is kept but has no key.
        EXPECT_EQ(0, axes[1].positiveButton);
        // Fields the data lacks take a new entry's values, not the defaults table's.
        EXPECT_FLOAT_EQ(0.1f, axes[0].sensitivity);
        // The first entry of the defaults table has gravity 3 and snap on, so these checks would
        // fail if missing fields were filled from there.
        EXPECT_FLOAT_EQ(0.0f, axes[0].gravity);
        EXPECT_FALSE(axes[0].snap);
        if (version == 1)
        {
            EXPECT_EQ("Submit", axes[2].m_Name);
            EXPECT_EQ("Cancel", axes[4].m_Name);
        }
        DestroySingleObject(read);
    }
}

// Stores a version but no axes field at all, which differs from storing an empty list. Version 2
// keeps the step that adds axes to version 1 data out of this test.
struct EmptyInputManager
{
    static const char* GetTypeString() { return "InputManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.SetVersion(2); }
};

TEST_F(InputManagerTest, DataWithoutAxesKeepsTheDefaults)
{
    EmptyInputManager empty;
    TypeTree tree;
    GenerateTree(empty, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(empty);
    SafeReadObjectFromBytes(*m_Input, tree, bytes);
    EXPECT_EQ(18u, m_Input->GetAxes().size());

    // Reset rebuilds the table and clears the composition string.
    m_Input->GetAxesMutable().resize(1);
    m_Input->m_CompositionString = "ka";
    m_Input->Reset();
    EXPECT_EQ(18u, m_Input->GetAxes().size());
    EXPECT_TRUE(m_Input->m_CompositionString.empty());
}
} // namespace
