/*
 * Compares the names in the scripting registration list with the names a managed probe reports,
 * through gtest expectations, so a mismatch fails the calling test without stopping it. The
 * managed names are fetched once and kept, while the registration list is asked for again on each
 * call. ExpectRegisteredAsDeclared narrows both sides to a group of classes, compares them as
 * sets, then checks their order and returns positions in the same list that RegisteredAt and
 * RegisteredIndexOf use.
 */
#include "Runtime/Export/Tests/RegisteredCallChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

const std::set<std::string>& DeclaredInternalCalls()
{
    // The static makes the lambda run on the first call alone, so the managed runtime must be able
    // to run the probe by then. A null result gives an empty set, and that is kept as well.
    static const std::set<std::string> declared = []
    {
        std::set<std::string> names;
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "BindingProbes", "DeclaredInternalCalls");
        MonoArray* array = reinterpret_cast<MonoArray*>(invocation.InvokeChecked());
        for (int i = 0; array != nullptr && i < Scripting::GetArrayLength(array); ++i)
            names.insert(MonoStringToCpp(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i))));
        return names;
    }();
    return declared;
}

void ExpectSameCalls(const std::set<std::string>& registered, const std::set<std::string>& declared)
{
    std::vector<std::string> undeclared, unregistered;
    // set_difference needs sorted input, which std::set gives.
    std::set_difference(registered.begin(), registered.end(), declared.begin(), declared.end(), std::back_inserter(undeclared));
    std::set_difference(declared.begin(), declared.end(), registered.begin(), registered.end(), std::back_inserter(unregistered));
    EXPECT_TRUE(undeclared.empty()) << "registered with no managed declaration: " << ::testing::PrintToString(undeclared);
    EXPECT_TRUE(unregistered.empty()) << "declared as internal calls with no registered function: "
                                      << ::testing::PrintToString(unregistered);
}

std::string ClassOfCall(const std::string& name)
{
    // Without "::" find gives npos and substr returns the whole name; "A.B::C" gives "A.B".
    return name.substr(0, name.find("::"));
}

RegisteredRun ExpectRegisteredAsDeclared(const std::vector<std::string>& classes)
{
    const std::set<std::string> classSet(classes.begin(), classes.end());
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    std::set<std::string> registered;
    std::vector<std::ptrdiff_t> at;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (classSet.count(ClassOfCall(names[i])) == 0)
            continue;
        EXPECT_TRUE(registered.insert(names[i]).second) << names[i] << " is registered twice";
        at.push_back(static_cast<std::ptrdiff_t>(i));
    }
    std::set<std::string> declared;
    for (const std::string& name : DeclaredInternalCalls())
    {
        if (classSet.count(ClassOfCall(name)) != 0)
            declared.insert(name);
    }
    ExpectSameCalls(registered, declared);
    if (at.empty())
    {
        ADD_FAILURE() << "no call of " << ::testing::PrintToString(classes) << " is registered";
        // An empty run at the list's size, the position RegisteredIndexOf gives for a missing
        // name.
        return {static_cast<std::ptrdiff_t>(names.size()), static_cast<std::ptrdiff_t>(names.size())};
    }
    std::vector<std::string> order;
    // Walks the whole stretch, names of other classes included, so a stray call or a split class
    // shows up in `order`: for classes A and B, the list A::x, C::y, B::z gives A, C, B and fails.
    for (std::ptrdiff_t i = at.front(); i <= at.back(); ++i)
    {
        const std::string klass = ClassOfCall(names[static_cast<size_t>(i)]);
        if (order.empty() || order.back() != klass)
            order.push_back(klass);
    }
    EXPECT_EQ(classes, order) << "the classes' calls, one after the other, class by class";
    return {at.front(), at.back() + 1};
}

std::string RegisteredAt(std::ptrdiff_t index)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : std::string();
}

std::ptrdiff_t RegisteredIndexOf(const std::string& name)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    return std::find(names.begin(), names.end(), name) - names.begin();
}
