#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingLiveness.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
struct LivenessReport
{
    int idOffset = 0;
    std::vector<int> ids;
};

// Reads the ids at once: objects may move after the walk.
void CollectIds(MonoObject** objects, int count, void* userData)
{
    LivenessReport& report = *static_cast<LivenessReport*>(userData);
    for (int i = 0; i < count; ++i)
    {
        int id = 0;
        std::memcpy(&id, reinterpret_cast<const char*>(objects[i]) + report.idOffset, sizeof(id));
        report.ids.push_back(id);
    }
}

std::vector<int> Walk(bool fromRoot, bool fromStatics)
{
    MonoClass* target = TestScriptClass("LiveTarget");
    LivenessReport report;
    report.idOffset = scripting_field_get_offset(scripting_class_get_field_from_name(target, "id"));
    ScriptingInvocation build(TestScriptClass("LiveHolder"), "Build");
    const uint32_t holder = scripting_gchandle_new(build.InvokeChecked());
    ScriptingLivenessState* state = scripting_liveness_calculation_begin(target, 100, CollectIds, &report);
    EXPECT_NE(nullptr, state);
    if (fromRoot)
        scripting_liveness_calculation_from_root(scripting_gchandle_get_target(holder), state);
    if (fromStatics)
        scripting_liveness_calculation_from_statics(state);
    scripting_liveness_calculation_end(state);
    scripting_gchandle_free(holder);
    std::sort(report.ids.begin(), report.ids.end());
    return report.ids;
}
} // namespace

// Fields, array elements, value types inline and in arrays, a generic list and
// a cycle lead to every target once; the static field is found from the
// statics only; an unreferenced target never.
TEST(ScriptingLiveness, ReportsEveryTargetReachableFromTheRootsOnce)
{
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), Walk(true, false));
    EXPECT_EQ((std::vector<int>{6}), Walk(false, true));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), Walk(true, true));
}

TEST(ScriptingLiveness, NothingIsBegunWithoutACallback)
{
    EXPECT_EQ(nullptr, scripting_liveness_calculation_begin(TestScriptClass("LiveTarget"), 1, nullptr, nullptr));
    scripting_liveness_calculation_from_statics(nullptr);
    scripting_liveness_calculation_end(nullptr);
}
