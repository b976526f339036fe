// The hierarchy, placement and rectangle bindings as scripts see them, from
// C# probes in the runtime the bindings tests start.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
TEST(TransformScripting, HierarchyPlacementAndRectanglesBehaveAsScriptsAreTold)
{
    MonoClass* probes = GetMonoManagerPtr() != nullptr
                            ? GetMonoManager().GetMonoClassWithAssemblyName("TransformProbes", "", "Assembly-CSharp.dll")
                            : nullptr;
    if (probes == nullptr)
        GTEST_SKIP() << "the managed runtime or the probes did not load";

    struct Case
    {
        const char* probe;
        const char* seen;
    };
    const Case cases[] = {
        // Own position: unchanged; along the up vector: +z turned onto the
        // direction; otherwise a look rotation with that up.
        {"LookAt", "0,707,0,707 | -707,0,0,707 (0.0, 1.0, 0.0) | 0,707,0,707"},
        // Below max(0.00008, 0.000001 of the larger value) nothing is stored
        // and the rectangle is not recalculated; above it both components are
        // stored.
        {"RectTolerance", "True 0 | True 1 | True | True"},
        {"DetachChildren", "0 True True (12.0, 0.0, 0.0) (2.0, 2.0, 2.0)"},
        // First, last, an index, a negative index (the end), an index past
        // the end (clamped); the sibling index of a root is 0.
        {"SiblingOrder", "d,a,b,c | a,b,c,d | b,a,c,d | a,c,d,b | c,d,b,a | 0,3,0"},
        {"IsChildOf", "True True False False | System.NullReferenceException | System.NullReferenceException"},
        // Segments match whole names; ".." climbs; an empty path is the
        // transform itself.
        {"FindPath", "True True True True True True"},
        {"ChildBounds", "Transform child out of bounds | first | second | Transform child out of bounds"},
        {"ScaledParent", "(0.0, 0.0, -1.0) (0.0, 0.0, -2.0) (1.0, 8.0, -4.0) (1.0, 1.0, 0.0) (2.0, 2.0, 0.0)"},
        {"RotateAroundPoint", "(1.0, 0.0, -1.0) 0,707,0,707"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.seen, MonoStringToCppChecked(ScriptingInvocation(probes, c.probe).InvokeChecked())) << c.probe;
        EXPECT_TRUE(log.Errors().empty()) << c.probe << ": " << ::testing::PrintToString(log.Errors());
    }
}
} // namespace
