// The registry is one table per process that the program's own entries share,
// so each test registers and runs its entries in a child process.
#include <gtest/gtest.h>

#include <utility>

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/ChildProcess.h"

namespace
{
// Call log that the callbacks below append their names to; its text shows both which callbacks ran
// and in what order.
std::string s_Calls;

void InitA()
{
    s_Calls += "initA ";
}
void CleanA()
{
    s_Calls += "cleanA ";
}
void InitB()
{
    s_Calls += "initB ";
}
void CleanB()
{
    s_Calls += "cleanB ";
}
void InitC()
{
    s_Calls += "initC ";
}
void CleanC()
{
    s_Calls += "cleanC ";
}
void InitD()
{
    s_Calls += "initD ";
}
void CleanD()
{
    s_Calls += "cleanD ";
}
void CleanOnly()
{
    s_Calls += "cleanOnly ";
}
void InitLate()
{
    s_Calls += "initLate ";
}
// The new entry has a lower order than the running one (-100 against 5), yet can only run after
// it. The local object is gone by then, so the registration must outlive it.
void InitRegistering()
{
    s_Calls += "initRegistering ";
    RegisterRuntimeInitializeAndCleanup late(InitLate, nullptr, -100);
}

TEST(RuntimeInitialize, OrderRerunsAndReverseCleanup)
{
    ChildResult child = RunInChild(
        []
        {
            ChildReport r;
            s_Calls.clear();
            RegisterRuntimeInitializeAndCleanup a(InitA, CleanA, 1);
            RegisterRuntimeInitializeAndCleanup b(InitB, CleanB, 0);
            RegisterRuntimeInitializeAndCleanup c(InitC, CleanC, 1);
            // A null initialiser is passed over in the initialisation walk, but the entry still
            // takes its place in the cleanup.
            RegisterRuntimeInitializeAndCleanup none(nullptr, CleanOnly, 1);
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            // Equal orders keep their registration order.
            r.Equal(s_Calls, std::string("initB initA initC "), "first run");

            s_Calls.clear();
            RegisterRuntimeInitializeAndCleanup d(InitD, CleanD, -1);
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            r.Equal(s_Calls, std::string("initD "), "second run runs only the new entry");

            s_Calls.clear();
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            r.Equal(s_Calls, std::string(""), "third run has nothing to do");

            s_Calls.clear();
            RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
            // Cleanup reverses the sorted order, not the order in which the initialisers ran.
            // Sorted, the entries are D (-1), B (0), then A, C and the cleanup-only one (1); D was
            // initialised last and is still cleaned up last.
            r.Equal(s_Calls, std::string("cleanOnly cleanC cleanA cleanB cleanD "), "cleanup");
            return r.Text();
        });
    // A child that dies early may hand back no failed checks, so an empty report proves nothing
    // without the exit code.
    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("", child.report);
}

TEST(RuntimeInitialize, EntriesRegisteredWhileInitialisingRunInTheSameWalk)
{
    ChildResult child = RunInChild(
        []
        {
            ChildReport r;
            s_Calls.clear();
            RegisterRuntimeInitializeAndCleanup registering(InitRegistering, nullptr, 5);
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            r.Equal(s_Calls, std::string("initRegistering initLate "), "walk");
            s_Calls.clear();
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            r.Equal(s_Calls, std::string(""), "nothing runs twice");
            return r.Text();
        });
    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("", child.report);
}

// Enough entries that an unstable sort would reorder equal keys.
template <int N> void RecordIndex()
{
    s_Calls += std::to_string(N) + " ";
}
template <int... N> std::string RegisterMany(std::integer_sequence<int, N...>)
{
    // Elements of a braced list are evaluated left to right, so the entries register as 0, 1, 2
    // and so on. The order is 2 minus the remainder by 3: entry 2 gets 0, entry 1 gets 1 and entry
    // 0 gets 2.
    RegisterRuntimeInitializeAndCleanup entries[] = {RegisterRuntimeInitializeAndCleanup(RecordIndex<N>, nullptr, 2 - N % 3)...};
    (void)entries;
    // Builds the expected log without sorting: one pass per order value, each taking its indices
    // in registration order, which gives 2 5 8 ..., then 1 4 7 ..., then 0 3 6 ....
    std::string expected;
    for (int order = 0; order < 3; ++order)
        for (int n : {N...})
            if (2 - n % 3 == order)
                expected += std::to_string(n) + " ";
    return expected;
}

TEST(RuntimeInitialize, EqualOrdersKeepRegistrationOrder)
{
    ChildResult child = RunInChild(
        []
        {
            ChildReport r;
            s_Calls.clear();
            // With 60 entries over three order values, 20 share each value.
            std::string expected = RegisterMany(std::make_integer_sequence<int, 60>());
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            r.Equal(s_Calls, expected, "initialisation order");
            return r.Text();
        });
    EXPECT_EQ(0, child.exitCode);
    EXPECT_EQ("", child.report);
}

TEST(RuntimeInitializeDeathTest, FullTableEndsTheProcessWithAReason)
{
    // The loop registers one entry more than kMaxCallbacks, so the table overflows however many
    // entries it already holds. Destroying the local object does not free its slot. The statement
    // runs in the death test's own process, so this one's table stays unfilled.
    EXPECT_EXIT(
        {
            for (int i = 0; i <= RegisterRuntimeInitializeAndCleanup::kMaxCallbacks; ++i)
                RegisterRuntimeInitializeAndCleanup entry(InitA, nullptr, 0);
        },
        ::testing::ExitedWithCode(255), "Too many runtime initialize and cleanup callbacks");
}
} // namespace
