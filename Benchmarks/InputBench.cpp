// One frame of the input manager's update: the joystick merge and 30 axes
// (the 18 default ones and 12 more key, joystick and mouse axes) with 20 keys
// and buttons held, against the same rules in a plain loop over plain
// structs and a bool per key.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Two benchmarks time one input frame over the same axes, held keys and stick positions, one
// through the engine's input manager and one over plain structs. The shared helpers fill both
// sides, which keeps their settings equal. Each runs 60 untimed frames first and checks the axis
// count and one axis value afterwards, so a wrong setup shows up as an error rather than as a
// time. Classes have to be registered before the engine's objects are produced, and the engine
// benchmark lends its own time manager to the global context while it runs.
const float kFrameTime = 1.0f / 60.0f;
// Some of these oppose each other on purpose of coverage: "i" and "k" are both on the Look axis
// and "u" and "o" both on Turn, so the case of two sides held at once is timed too.
const char* const kHeldKeys[] = {"right",
                                 "d",
                                 "up",
                                 "w",
                                 "q",
                                 "left ctrl",
                                 "mouse 0",
                                 "mouse 1",
                                 "space",
                                 "return",
                                 "i",
                                 "k",
                                 "u",
                                 "o",
                                 "z",
                                 "joystick button 0",
                                 "joystick 2 button 1",
                                 "joystick 3 button 3",
                                 "f1",
                                 "[5]"};

void RegisterClassesOnce()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // Both benchmarks call this, and the lookup keeps the classes from being registered a second
    // time.
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
}

// The 18 defaults and 12 more: 6 key axes, 4 joystick axes, 2 mouse axes.
void AddBenchAxes(InputManager::Axes& axes)
{
    static const char* const kKeyAxes[][5] = {{"Look", "i", "k", "", ""},  {"Turn", "j", "l", "u", "o"},
                                              {"Lean", "q", "e", "", ""},  {"Zoom", "z", "x", "[+]", "[-]"},
                                              {"Crouch", "c", "", "", ""}, {"Menu", "f1", "escape", "", ""}};
    for (const auto& keys : kKeyAxes)
    {
        InputAxis axis(keys[0]);
        axis.MakeAnalogKey(StringToKey(keys[1]), StringToKey(keys[2]), StringToKey(keys[3]), StringToKey(keys[4]));
        // True for Look and Lean, false for the other four, so both settings of snap are
        // exercised.
        axis.snap = keys[0][0] == 'L';
        axes.push_back(axis);
    }
    for (int i = 0; i < 4; ++i)
    {
        InputAxis axis("Stick");
        axis.MakeJoystick(2 + i);
        // Number 0 reads the merged sticks, 1 to 3 read the single ones that SetJoysticks fills.
        // The second axis is inverted to cover that path.
        axis.joyNum = i;
        axis.invert = i == 1;
        axes.push_back(axis);
    }
    for (int i = 0; i < 2; ++i)
    {
        InputAxis axis("Pointer");
        axis.MakeMouse(i == 0 ? 1 : 3);
        axes.push_back(axis);
    }
}

// A plain function pointer with a void target lets captureless lambdas write the same values into
// either the input manager or the plain struct.
void SetJoysticks(float (*set)(int, int, float, void*), void* target)
{
    // Starts at 1, because row 0 is the merge of the others and is computed each frame. The values
    // run from -0.75 (stick 3, axis 0) to 0.25 (stick 1, axis 5), so both signs occur.
    for (int joystick = 1; joystick < 4; ++joystick)
    {
        for (int axis = 0; axis < 6; ++axis)
            set(joystick, axis, 0.1f * axis - 0.25f * joystick, target);
    }
}

void InputAxesFrameEngine(benchmark::State& state)
{
    RegisterClassesOnce();
    InputManager* input = static_cast<InputManager*>(Object::Produce(CLASS_InputManager, 0, kMemBaseObject, kCreateRegistered));
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    time->SetDeltaTimeHack(kFrameTime);
    // The former time manager is remembered so that it can be put back at the end; the fixed frame
    // time then affects this benchmark only.
    Object* previousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);

    // Appends to the axes the new manager already has. The check for 30 at the end holds only if
    // those are the 18 defaults.
    AddBenchAxes(input->GetAxesMutable());
    for (const char* key : kHeldKeys)
        input->SetKeyState(StringToKey(key), true);
    SetJoysticks(
        [](int joystick, int axis, float value, void* target)
        {
            static_cast<InputManager*>(target)->SetJoystickPosition(joystick, axis, value);
            return value;
        },
        input);
    // The same mouse and scroll movement that PlainInput has as its initial values.
    input->m_MouseDelta = Vector2f(3.0f, -2.0f);
    input->m_ScrollDelta = Vector2f(0.0f, 1.0f);

    // Timed in the steady state: the key axes have reached their limits.
    for (int frame = 0; frame < 60; ++frame)
        input->ProcessInput();
    for (auto _ : state)
    {
        input->ProcessInput();
        benchmark::ClobberMemory();
    }
    if (input->GetAxes().size() != 30 || input->GetAxis("Horizontal") != 1.0f)
        state.SkipWithError("unexpected axes");
    state.SetItemsProcessed(state.iterations() * 30);

    // Put back before the local time manager is destroyed, or the context would be left pointing
    // at a dead object.
    SetManagerPtrInContext(ManagerContext::kTimeManager, previousTime);
    DestroySingleObject(input);
    DestroySingleObject(time);
}
BENCHMARK(InputAxesFrameEngine)->Name("input/axes_frame/engine");

// The same settings, state and rules without the engine's types.
struct PlainAxis
{
    // The plain benchmark fills this struct by position, so the order of the fields has to match
    // that initializer. In type, 0 is keys, 1 is mouse and 2 is joystick.
    int pos, neg, altPos, altNeg, joyNum, type, axis;
    float value, raw, gravity, dead, sensitivity;
    bool snap, invert;
};

struct PlainInput
{
    bool keys[kKeyAndJoyButtonCount] = {};
    // Row 0 holds the merge of the other rows, rebuilt at the start of each timed frame.
    float joysticks[kJoystickCount][kJoystickAxisCount] = {};
    float mouse[2] = {3.0f, -2.0f};
    float scroll[2] = {0.0f, 1.0f};
};

void UpdatePlain(PlainAxis& a, const PlainInput& in, float dt)
{
    // The value is kept inverted between frames. It is turned back here and inverted again at the
    // end, so that the snap, gravity and limit rules in between work on the uninverted sign.
    if (a.invert)
        a.value = -a.value;
    if (a.type == 2)
    {
        // A stick or axis number outside the table reads as 0 rather than indexing past the array.
        const bool inTable = a.joyNum >= 0 && a.joyNum < kJoystickCount && a.axis >= 0 && a.axis < kJoystickAxisCount;
        a.raw = inTable ? in.joysticks[a.joyNum][a.axis] : 0.0f;
        const float v = a.raw * a.sensitivity;
        // Outside the dead zone the rest is stretched to the full range, so the value starts from
        // 0 at its edge without a jump: 0.6 with a dead zone of 0.2 gives 0.4 / 0.8 = 0.5. The
        // dead zone has to be below 1, or the divisor would reach zero.
        if (v > 1.0f)
            a.value = 1.0f;
        else if (v < -1.0f)
            a.value = -1.0f;
        else if (-a.dead < v && v < a.dead)
            a.value = 0.0f;
        else if (v > 0.0f)
            a.value = (v - a.dead) / (1.0f - a.dead);
        else
            a.value = -((-v - a.dead) / (1.0f - a.dead));
    }
    else if (a.type == 1)
    {
        // Only codes 0, 1 and 3 are tested; whatever else arrives reads the second scroll
        // component. Mouse values are scaled but not limited to -1 to 1.
        a.raw = a.axis == 0 ? in.mouse[0] : a.axis == 1 ? in.mouse[1] : a.axis == 3 ? in.scroll[0] : in.scroll[1];
        a.value = a.raw * a.sensitivity;
    }
    else if (a.type == 0)
    {
        // Codes outside the table count as not held.
        const auto held = [&in](int code) { return code >= 0 && code < kKeyAndJoyButtonCount && in.keys[code]; };
        const bool pos = held(a.pos) || held(a.altPos);
        const bool neg = held(a.neg) || held(a.altNeg);
        a.raw = 0.0f;
        if (pos && !neg)
        {
            // Snapping spends the whole frame on the return to 0; the climb starts with the next
            // one.
            if (a.snap && a.value < 0.0f)
                a.value = 0.0f;
            else
            {
                // A value still on the wrong side after the sensitivity step gets the gravity step
                // too, so reversing is faster. With both at 3 and 1/60 s, -0.5 goes to -0.45 and
                // then to -0.4 in one frame.
                a.value += a.sensitivity * dt;
                if (a.value < 0.0f)
                    a.value += a.gravity * dt;
            }
            a.value = std::min(a.value, 1.0f);
            a.raw = 1.0f;
        }
        else if (neg && !pos)
        {
            if (a.snap && a.value > 0.0f)
                a.value = 0.0f;
            else
            {
                a.value -= a.sensitivity * dt;
                if (a.value > 0.0f)
                    a.value -= a.gravity * dt;
            }
            a.value = std::max(a.value, -1.0f);
            a.raw = -1.0f;
        }
        else if (!pos && a.gravity != 0.0f)
        {
            // With no key held the value falls back towards 0 and stops there: 0.02 with a step of
            // 0.05 ends at 0, not at -0.03. With both sides held, no branch is taken and the value
            // stays as it is.
            if (a.value > 0.0f)
                a.value = std::max(a.value - a.gravity * dt, 0.0f);
            else if (a.value < 0.0f)
                a.value = std::min(a.value + a.gravity * dt, 0.0f);
        }
    }
    if (a.invert)
    {
        a.value = -a.value;
        a.raw = -a.raw;
    }
}

void InputAxesFrameNaive(benchmark::State& state)
{
    RegisterClassesOnce();
    InputManager::Axes source;
    InputManager::MakeDefault(source);
    // The defaults come first and the extra axes after them, so index 0 in the final check is the
    // first default axis.
    AddBenchAxes(source);
    std::vector<PlainAxis> axes;
    for (const InputAxis& a : source)
        axes.push_back({a.positiveButton, a.negativeButton, a.altPositiveButton, a.altNegativeButton, a.joyNum, a.type, a.axis, 0.0f, 0.0f,
                        a.gravity, a.dead, a.sensitivity, a.snap, a.invert});
    PlainInput input;
    for (const char* key : kHeldKeys)
        input.keys[StringToKey(key)] = true;
    SetJoysticks(
        [](int joystick, int axis, float value, void* target)
        {
            static_cast<PlainInput*>(target)->joysticks[joystick][axis] = value;
            return value;
        },
        &input);

    // The merge is left out of these frames, as only the key axes carry a value over from frame to
    // frame; joystick axes are recomputed from the table each time.
    for (int frame = 0; frame < 60; ++frame)
    {
        for (PlainAxis& axis : axes)
            UpdatePlain(axis, input, kFrameTime);
    }
    for (auto _ : state)
    {
        for (int a = 0; a < kJoystickAxisCount; ++a)
        {
            // The stick with the largest deflection wins and keeps its sign; on a tie the lower
            // number stays. Axis 0 has -0.25, -0.5 and -0.75, so -0.75 is stored. This has to come
            // before the axis loop, which reads row 0.
            float merged = 0.0f;
            for (int j = 1; j < kJoystickCount; ++j)
                merged = std::fabs(input.joysticks[j][a]) > std::fabs(merged) ? input.joysticks[j][a] : merged;
            input.joysticks[0][a] = merged;
        }
        for (PlainAxis& axis : axes)
            UpdatePlain(axis, input, kFrameTime);
        benchmark::ClobberMemory();
    }
    // The first axis must have climbed to its limit of 1, which shows that the held keys reached
    // it.
    if (axes.size() != 30 || axes[0].value != 1.0f)
        state.SkipWithError("unexpected axes");
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(InputAxesFrameNaive)->Name("input/axes_frame/naive");
} // namespace
