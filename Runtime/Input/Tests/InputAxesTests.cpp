// Input axes: frame-by-frame values of key, joystick and mouse axes (the
// expected values worked out here from the documented rules), queries by
// name, descriptive names and unusable stored settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Gives each test its own input manager with the default axes and its own time manager, both
// placed in the manager context because an axis update takes the device state and the delta time
// from there. Tests write device state, call ProcessInput, ask by name, then call InputEndFrame.
class InputAxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(
            []
            {
                RegisterObjectModelClasses();
                RegisterClass_TimeManager();
                RegisterClass_InputManager();
            });
        m_Input = ProduceObject<InputManager>();
        m_Time = ProduceObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        SetDeltaTime(1.0f / 60.0f);
    }
    void TearDown() override
    {
        // The context slots are emptied before the objects are destroyed, so the context does not
        // keep pointers to dead managers.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Input);
        DestroySingleObject(m_Time);
    }

    void SetDeltaTime(float dt) { m_Time->SetDeltaTimeHack(dt); }
    // One frame as the player loop runs it: the update, then the end of frame.
    void Frame()
    {
        // The update must come first: InputEndFrame forgets the presses, releases and mouse
        // movement of the frame, and in the other order the axes would not see them.
        m_Input->ProcessInput();
        m_Input->InputEndFrame();
    }
    // StringToKey gives 0 for an unknown name and 0 is a code in range, so a misspelt name here
    // changes key 0 without any error.
    void Key(const char* name, bool down) { m_Input->SetKeyState(StringToKey(name), down); }
    // The reference points into the table's vector and no bounds are checked; assigning or
    // resizing the table invalidates it.
    InputAxis& Axis(size_t index) { return m_Input->GetAxesMutable()[index]; }
    // A table of one keyboard axis on "right"/"left" with the given settings.
    InputAxis& OnlyKeyAxis(float sensitivity, float gravity, bool snap, bool invert)
    {
        InputAxis axis("Steer");
        axis.MakeAnalogKey(StringToKey("right"), StringToKey("left"), 0, 0);
        axis.sensitivity = sensitivity;
        axis.gravity = gravity;
        axis.snap = snap;
        axis.invert = invert;
        // The table holds a copy of the local axis, so the reference returned is to the table's
        // entry. The next call replaces the table and ends its use.
        m_Input->GetAxesMutable().assign(1, axis);
        return Axis(0);
    }

    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
};

TEST_F(InputAxesTest, KeyAxesFollowTheirRulesFrameByFrame)
{
    // A frame of 1/8 s keeps every step exact: sensitivity 2 moves 0.25 per
    // frame, gravity 4 another 0.5.
    struct Case
    {
        // The key states and the start value are set once per case. The raw value is expected in
        // each frame, and the length of the value list decides how many frames run.
        const char* what;
        bool snap;
        bool invert;
        float gravity;
        float start;
        bool right, left;
        float raw;
        std::vector<float> values;
    };
    // The steps add up within a frame. Without snap, 1 - 0.25 - 0.5 gives 0.25; the next frame's
    // 0.25 - 0.25 is exactly 0, so gravity adds nothing. From -0.5, adding 0.25 and 0.5 gives
    // 0.25: this pull may cross 0, while a released axis stops there. With snap the first frame
    // ends at 0, and movement to the other side starts one frame later.
    const Case cases[] = {
        {"from rest towards +1, limited to 1", true, false, 4.0f, 0.0f, true, false, 1.0f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
        {"released: gravity back to 0, not past it", true, false, 4.0f, 1.0f, false, false, 0.0f, {0.5f, 0.0f, 0.0f}},
        {"released below 0", true, false, 4.0f, -0.75f, false, false, 0.0f, {-0.25f, 0.0f, 0.0f}},
        {"released without gravity: the value stays", true, false, 0.0f, -1.0f, false, false, 0.0f, {-1.0f, -1.0f}},
        {"opposite key with snap: 0 first", true, false, 4.0f, 0.5f, false, true, -1.0f, {0.0f, -0.25f, -0.5f, -0.75f, -1.0f, -1.0f}},
        // Without snap gravity helps while the value is still on the other
        // side; exactly 0 is no longer above it.
        {"opposite key without snap", false, false, 4.0f, 1.0f, false, true, -1.0f, {0.25f, 0.0f, -0.25f, -0.5f, -0.75f, -1.0f, -1.0f}},
        {"mirror: positive key from below without snap", false, false, 4.0f, -0.5f, true, false, 1.0f, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"both keys: the value does not move", true, false, 4.0f, 0.5f, true, true, 0.0f, {0.5f, 0.5f}},
        {"inverted: reported negated", true, true, 4.0f, 0.0f, true, false, -1.0f, {-0.25f, -0.5f, -0.75f, -1.0f, -1.0f}},
        {"inverted and released", true, true, 4.0f, -1.0f, false, false, 0.0f, {-0.5f, 0.0f}},
    };
    SetDeltaTime(0.125f);
    for (const Case& c : cases)
    {
        InputAxis& axis = OnlyKeyAxis(2.0f, c.gravity, c.snap, c.invert);
        // The start value is written after the table is replaced, since the new entry begins at 0.
        axis.SetValue(c.start);
        // Pressed once, before the first frame: InputEndFrame drops the press itself, but the held
        // state carries the key through the later frames.
        Key("right", c.right);
        Key("left", c.left);
        for (size_t frame = 0; frame < c.values.size(); ++frame)
        {
            m_Input->ProcessInput();
            EXPECT_FLOAT_EQ(c.values[frame], m_Input->GetAxis("Steer")) << c.what << ", frame " << frame;
            EXPECT_FLOAT_EQ(c.raw, m_Input->GetAxisRaw("Steer")) << c.what << ", frame " << frame;
            m_Input->InputEndFrame();
        }
        // Forgets this case's held keys and transitions, so the next case starts without input.
        m_Input->ResetInputAxes();
    }
}

TEST_F(InputAxesTest, DefaultKeyAxesAtSixtyFramesPerSecond)
{
    // "Horizontal": sensitivity and gravity 3, so 3/60 per frame.
    Key("right", true);
    // The limit is reached at frame 20, since 20 * 3 / 60 = 1; the last five frames check that the
    // value stays there. The tolerance absorbs the rounding of adding 1/60 steps.
    for (int n = 1; n <= 25; ++n)
    {
        Frame();
        EXPECT_NEAR(std::min(1.0f, n * 3.0f / 60.0f), m_Input->GetAxis("Horizontal"), 1e-5f) << "held, frame " << n;
    }
    Key("right", false);
    for (int n = 1; n <= 25; ++n)
    {
        Frame();
        EXPECT_NEAR(std::max(0.0f, 1.0f - n * 3.0f / 60.0f), m_Input->GetAxis("Horizontal"), 1e-5f) << "released, frame " << n;
    }
    // Compared exactly: stopping at 0 must leave no rounding remainder from the 25 steps.
    EXPECT_EQ(0.0f, m_Input->GetAxis("Horizontal"));

    // "Fire1" (sensitivity and gravity 1000) is 1 in the frame of the press
    // and 0 in the frame after the release, at any frame time of 1 ms or more.
    for (float dt : {0.001f, 1.0f / 60.0f})
    {
        // One step is 1000 * 0.001 = 1 at the shorter frame time, just enough to cross the whole
        // range, and about 16.7 at 1/60 s, which is limited to 1.
        SetDeltaTime(dt);
        Key("mouse 0", true);
        m_Input->ProcessInput();
        EXPECT_EQ(1.0f, m_Input->GetAxis("Fire1")) << dt;
        EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
        m_Input->InputEndFrame();
        // The release follows InputEndFrame because GetKey also counts a key that went down this
        // frame. Released before that call, the button would still read as pressed.
        Key("mouse 0", false);
        m_Input->ProcessInput();
        EXPECT_EQ(0.0f, m_Input->GetAxis("Fire1")) << dt;
        EXPECT_TRUE(m_Input->GetButtonUp("Fire1"));
        m_Input->InputEndFrame();
    }
}

TEST_F(InputAxesTest, JoystickAndMouseAxes)
{
    // The dead zone maps linearly onto the whole range: (|v| - dead) / (1 - dead).
    const auto outsideDead = [](float v, float dead) { return std::copysign((std::fabs(v) - dead) / (1.0f - dead), v); };
    // The first three numbers are what the device reports and the setting that scales it; joyNum
    // and axis are what the entry listens to. A joyNum of 0 reads row 0, where all joysticks are
    // merged.
    struct Case
    {
        int joystick, stickAxis;
        float position, sensitivity;
        int joyNum, axis;
        float value;
    };
    // Scaling comes before the dead zone: 0.3 * 2 = 0.6 lies outside 0.19 and maps to 0.41 / 0.81,
    // about 0.506. Mapping first would give about 0.27. The 0.19 is the dead zone set by
    // MakeJoystick.
    const Case cases[] = {
        {1, 0, 0.1f, 1.0f, 0, 0, 0.0f},                       // inside the dead zone
        {1, 0, -0.1f, 1.0f, 0, 0, 0.0f},                      // inside, below 0
        {1, 0, 0.595f, 1.0f, 0, 0, 0.5f},                     // (0.595 - 0.19) / 0.81
        {1, 0, 0.19f, 1.0f, 0, 0, 0.0f},                      // on the edge: mapped to 0
        {1, 0, -0.6f, 1.0f, 0, 0, outsideDead(-0.6f, 0.19f)}, // below 0
        {1, 0, -1.2f, 1.0f, 0, 0, -1.0f},                     // clamped
        {1, 0, 0.6f, 2.0f, 0, 0, 1.0f},                       // scaled past 1: clamped, not mapped
        {1, 0, 0.3f, 2.0f, 0, 0, outsideDead(0.6f, 0.19f)},   // scaled, then mapped
        {3, 5, 0.9f, 1.0f, 3, 5, outsideDead(0.9f, 0.19f)},   // one joystick
        {3, 5, 0.9f, 1.0f, 4, 5, 0.0f},                       // another joystick
        {3, 5, 0.9f, 1.0f, 12, 5, 0.0f},                      // joystick beyond the table
        {3, 5, 0.9f, 1.0f, 3, 20, 0.0f},                      // axis beyond the table
    };
    for (const Case& c : cases)
    {
        InputAxis axis("Stick");
        axis.MakeJoystick(c.axis);
        // These overrides follow MakeJoystick, so the settings it fills in cannot replace them.
        axis.joyNum = c.joyNum;
        axis.sensitivity = c.sensitivity;
        m_Input->GetAxesMutable().assign(1, axis);
        // Row 0 merges the joysticks, so a position left by an earlier case could show through in
        // this one.
        m_Input->ResetInputAxes();
        m_Input->SetJoystickPosition(c.joystick, c.stickAxis, c.position);
        Frame();
        EXPECT_NEAR(c.value, m_Input->GetAxis("Stick"), 1e-6f) << c.position << " joystick " << c.joyNum << " axis " << c.axis;
    }

    // The default table: the joystick "Vertical" is inverted, the mouse
    // axes scale the frame's movement by 0.1 without a limit.
    m_Input->Reset();
    m_Input->SetJoystickPosition(2, 1, 0.6f);
    m_Input->m_MouseDelta = Vector2f(25.0f, -40.0f);
    m_Input->m_ScrollDelta = Vector2f(7.0f, -3.0f);
    m_Input->ProcessInput();
    // The processed value is inverted and mapped, -(0.41 / 0.81), about -0.506. The entry's own
    // rawValue is inverted too but keeps the plain stick position, -0.6.
    EXPECT_NEAR(-outsideDead(0.6f, 0.19f), m_Input->GetAxis("Vertical"), 1e-6f);
    EXPECT_NEAR(-0.6f, Axis(10).rawValue, 1e-6f);
    // The raw query gives the processed value of entries other than keys.
    EXPECT_NEAR(-outsideDead(0.6f, 0.19f), m_Input->GetAxisRaw("Vertical"), 1e-6f);
    // 25 * 0.1 = 2.5. The entry's rawValue holds the unscaled 25, but GetValueRaw hands that out
    // for key entries only, so the raw query also gives 2.5.
    EXPECT_FLOAT_EQ(2.5f, m_Input->GetAxis("Mouse X"));
    EXPECT_FLOAT_EQ(25.0f, Axis(6).rawValue);
    EXPECT_FLOAT_EQ(2.5f, m_Input->GetAxisRaw("Mouse X"));
    EXPECT_FLOAT_EQ(-4.0f, m_Input->GetAxis("Mouse Y"));
    EXPECT_FLOAT_EQ(-0.3f, m_Input->GetAxis("Mouse ScrollWheel"));
    Axis(8).axis = 3; // scroll x
    // A second update in the same frame reads the same movement again and replaces the value: 7 *
    // 0.1 = 0.7, with nothing added up.
    m_Input->ProcessInput();
    EXPECT_FLOAT_EQ(0.7f, m_Input->GetAxis("Mouse ScrollWheel"));
    m_Input->InputEndFrame();
    // InputEndFrame clears the movement, and this update then brings the axis to 0. Mouse axes
    // have no gravity or smoothing to run down.
    m_Input->ProcessInput();
    EXPECT_EQ(0.0f, m_Input->GetAxis("Mouse X"));
}

TEST_F(InputAxesTest, QueriesByNameCombineEveryEntryOfTheName)
{
    const struct
    {
        // The value farther from 0 wins, whatever its sign; the entries are not summed, or 0.3 and
        // -0.7 would give -0.4. Equal distances give the value of entry 0, the keyboard.
        float keyboard, joystick, expected;
    } cases[] = {{0.3f, -0.7f, -0.7f}, {0.5f, -0.5f, 0.5f}, {-0.2f, 0.0f, -0.2f}};
    for (const auto& c : cases)
    {
        // Entries 0 and 9 are both named "Horizontal". Their values are written directly and no
        // update follows, which would compute them anew from the keys and the stick.
        Axis(0).SetValue(c.keyboard);
        Axis(9).SetValue(c.joystick);
        EXPECT_EQ(c.expected, m_Input->GetAxis("Horizontal")) << c.keyboard << " " << c.joystick;
    }

    LogCapture log;
    EXPECT_EQ(0.0f, m_Input->GetAxis("horizontal"));
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw("horizontal"));
    EXPECT_FALSE(m_Input->GetButton("horizontal"));
    EXPECT_FALSE(m_Input->HasAxisOrButton("horizontal"));
    EXPECT_TRUE(m_Input->HasAxisOrButton("Mouse ScrollWheel"));
    EXPECT_TRUE(log.Lines().empty());

    // Key raw values are directions; the keyboard and joystick entries of
    // one name both answer.
    Key("left", true);
    Key("joystick button 3", true);
    m_Input->ProcessInput();
    // A held key gives its full direction at once in the raw query, while the smoothed value has
    // moved by only 3/60 in this frame.
    EXPECT_EQ(-1.0f, m_Input->GetAxisRaw("Horizontal"));
    EXPECT_TRUE(m_Input->GetButton("Horizontal"));
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));

    m_Input->InputEndFrame();
    Key("left", false);
    // No update has run since the release: button queries look at the key bits directly, not at
    // values computed by ProcessInput.
    EXPECT_TRUE(m_Input->GetButtonUp("Horizontal"));
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetButton("Horizontal"));

    // The button queries read the keys of joystick entries too, but only key
    // entries report presses and releases.
    Axis(9).positiveButton = StringToKey("x");
    Key("x", true);
    EXPECT_TRUE(m_Input->GetButton("Horizontal"));
    // Entry 9 is still a joystick axis, so its key answers GetButton but is passed over for
    // presses. The keyboard entry of the name has no key changing here.
    EXPECT_FALSE(m_Input->GetButtonDown("Horizontal"));
    m_Input->InputEndFrame();
    Key("x", false);
    EXPECT_FALSE(m_Input->GetButtonUp("Horizontal"));
}

TEST_F(InputAxesTest, DescriptiveNames)
{
    const InputManager::Axes& axes = m_Input->GetAxes();
    // The "(+)" appears only where a negative key exists. "Fire1" has none, so its positive label
    // is the bare name, yet asking for the negative one still adds "(-)".
    EXPECT_EQ("Horizontal (+)", axes[0].GetDescriptiveName(false));
    EXPECT_EQ("Horizontal (-)", axes[0].GetDescriptiveName(true));
    EXPECT_EQ("Fire1", axes[2].GetDescriptiveName(false));
    EXPECT_EQ("Fire1 (-)", axes[2].GetDescriptiveName(true));

    InputAxis named("Steer");
    named.negativeButton = StringToKey("left");
    named.descriptiveName = "Right";
    EXPECT_EQ("Right (+)", named.GetDescriptiveName(false));
    EXPECT_EQ("Right (-)", named.GetDescriptiveName(true));
    named.descriptiveNegativeName = "Left";
    // Once the negative direction has its own description, both labels drop their suffix, the
    // positive one included.
    EXPECT_EQ("Right", named.GetDescriptiveName(false));
    EXPECT_EQ("Left", named.GetDescriptiveName(true));
}

TEST_F(InputAxesTest, UnusableStoredSettingsTakeNewEntryValuesWithOneWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    InputManager::Axes& axes = m_Input->GetAxesMutable();
    // The first four default entries stay and are overwritten below, so settings not touched here
    // keep usable values.
    axes.resize(4);
    axes[0].m_Name = "Spoiled";
    axes[0].MakeJoystick(0);
    axes[0].dead = 1.0f; // (v - dead) / (1 - dead) would divide by zero
    axes[0].sensitivity = nan;
    axes[1].m_Name = "Endless";
    axes[1].MakeAnalogKey(StringToKey("right"), StringToKey("left"), 0, 0);
    // Both infinities are tried, and below a dead zone well past 1 and a gravity that is not a
    // number on a joystick entry. The last entry's 0.999 is just under the limit and must survive.
    axes[1].gravity = -inf;
    axes[1].sensitivity = inf;
    axes[2].m_Name = "Far";
    axes[2].MakeJoystick(1);
    axes[2].dead = 7.5f;
    axes[2].gravity = nan;
    axes[3].m_Name = "Fine";
    axes[3].MakeJoystick(0);
    axes[3].dead = 0.999f;

    InputManager* loaded = ProduceObject<InputManager>();
    // The faults travel through the stored form, as they would from project data, and reach a
    // second manager that has not checked them yet.
    ReadObjectFromBytes(*loaded, WriteObjectToBytes(*m_Input));
    {
        LogCapture log;
        loaded->CheckConsistency();
        const std::vector<std::string> warnings = log.Lines(LogType_Warning);
        // An assertion rather than an expectation, because the lines below index the first
        // warning. That single warning has to name the faulty axes together.
        ASSERT_EQ(1u, warnings.size());
        EXPECT_NE(std::string::npos, warnings[0].find("\"Spoiled\"")) << warnings[0];
        EXPECT_NE(std::string::npos, warnings[0].find("\"Far\"")) << warnings[0];
        EXPECT_EQ(std::string::npos, warnings[0].find("\"Fine\"")) << warnings[0];
        EXPECT_EQ(1u, log.Lines().size());
    }
    // Expected values come from a new entry instead of literals, so the test follows the defaults
    // declared in the class.
    const InputAxis fresh;
    const InputManager::Axes& repaired = loaded->GetAxes();
    EXPECT_EQ(fresh.dead, repaired[0].dead);
    EXPECT_EQ(fresh.sensitivity, repaired[0].sensitivity);
    EXPECT_EQ(fresh.gravity, repaired[1].gravity);
    EXPECT_EQ(fresh.sensitivity, repaired[1].sensitivity);
    EXPECT_EQ(fresh.dead, repaired[2].dead);
    EXPECT_EQ(fresh.gravity, repaired[2].gravity);
    EXPECT_EQ(0.999f, repaired[3].dead);

    // The repaired table gives finite values whatever the input.
    SetManagerPtrInContext(ManagerContext::kInputManager, loaded);
    // The loaded manager has to be in the context slot by now: axes read their device state
    // through the context, not from the manager that owns them.
    loaded->SetJoystickPosition(1, 0, 1.0f);
    loaded->SetJoystickPosition(1, 1, -0.5f);
    loaded->SetKeyState(StringToKey("left"), true);
    loaded->ProcessInput();
    for (const InputAxis& axis : repaired)
        EXPECT_TRUE(std::isfinite(axis.GetValue())) << axis.m_Name;

    // A table without faults is checked without a word.
    LogCapture log;
    loaded->CheckConsistency();
    EXPECT_TRUE(log.Lines().empty());
    // The slot goes back to the fixture's manager before the loaded one is destroyed. TearDown
    // does not know the loaded manager, so it is destroyed here.
    SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    DestroySingleObject(loaded);
}

TEST_F(InputAxesTest, KeyCodesOutsideTheTableAreNeverPressed)
{
    // At 1000 per second, one frame would carry the axis to its limit if a single direction
    // counted as pressed.
    InputAxis& axis = OnlyKeyAxis(1000.0f, 1000.0f, false, false);
    axis.positiveButton = std::numeric_limits<int>::max();
    axis.negativeButton = std::numeric_limits<int>::min();
    axis.altPositiveButton = kKeyAndJoyButtonCount;
    axis.altNegativeButton = -1;
    // IsKeyCodeInRange casts to unsigned, so -1 becomes a huge number and one comparison rejects
    // both ends; 570 is the first code past the table.
    for (int code : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), int(kKeyAndJoyButtonCount), -1})
        m_Input->SetKeyState(code, true);
    m_Input->ProcessInput();
    EXPECT_EQ(0.0f, m_Input->GetAxis("Steer"));
    // Positive and negative codes taken as pressed together would cancel to 0 in the axis value,
    // so the button queries and GetAnyKey check the keys separately.
    EXPECT_FALSE(m_Input->GetButton("Steer"));
    EXPECT_FALSE(m_Input->GetButtonDown("Steer"));
    EXPECT_FALSE(m_Input->GetAnyKey());
}
} // namespace
