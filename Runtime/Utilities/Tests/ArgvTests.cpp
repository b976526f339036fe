/*
 * Installs made-up command lines through SetupArgv and checks what the switch queries, mode flags,
 * printing and batch-mode error path make of them. The recorded arguments are shared by the whole
 * process, so most tests hold a CommandLine, which installs its list on construction and clears it
 * on destruction. Log output is read back through LogCapture. The case that ends the process runs
 * in a child, which is judged by its exit code, its report and its redirected stdout.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
typedef std::vector<std::string> Strings;

// Stores a command line for the duration of a test; the strings must outlive
// the stored pointers.
class CommandLine
{
public:
    explicit CommandLine(const Strings& args) : m_Args(args)
    {
        // m_Args must not change after this loop, because the pointers lead into its strings.
        for (const std::string& a : m_Args)
            m_Pointers.push_back(a.c_str());
        // Called after the last push_back, since a growing vector would move the pointer array.
        SetupArgv(static_cast<int>(m_Pointers.size()), m_Pointers.data());
    }
    // The destructor body runs before the members are destroyed, so the list is reset while the
    // strings still exist.
    ~CommandLine() { SetupArgv(0, nullptr); }

private:
    Strings m_Args;
    std::vector<const char*> m_Pointers;
};

// The values of a switch are the arguments after it up to the next one that starts with a dash, so
// "-logfile a.txt b.txt -batchmode" gives two values. Names are matched whole and without regard
// to case.
TEST(Argv, SwitchesAndValues)
{
    CommandLine line({"/Game/player", "-logfile", "a.txt", "b.txt", "-batchmode", "-x", "1", "-X", "2", "--automated", "-5", "-empty"});
    struct Case
    {
        const char* name;
        bool present;
        Strings values;
    };
    const Case cases[] = {
        {"logfile", true, {"a.txt", "b.txt"}},
        {"LOGFILE", true, {"a.txt", "b.txt"}},
        {"LogFile", true, {"a.txt", "b.txt"}},
        {"batchmode", true, {}},
        {"x", true, {"1"}},       // a later repetition is ignored
        {"automated", false, {}}, // "--automated" is not the switch
        {"5", true, {}},          // a negative number is a switch, never a value
        {"empty", true, {}},
        {"log", false, {}},
        {"logfilex", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.present, HasARGV(c.name)) << c.name;
        EXPECT_EQ(c.values, GetValuesForARGV(c.name)) << c.name;
        // An absent switch and one without values both give an empty string here; HasARGV tells
        // them apart.
        EXPECT_EQ(c.values.empty() ? std::string() : c.values[0], GetFirstValueForARGV(c.name)) << c.name;
    }
    EXPECT_FALSE(IsHumanControllingUs());
    EXPECT_TRUE(IsBatchmode());
}

TEST(Argv, EveryArgumentIsExaminedIncludingTheProgramPath)
{
    CommandLine line({"-odd", "value"});
    EXPECT_TRUE(HasARGV("odd"));
    EXPECT_EQ(Strings{"value"}, GetValuesForARGV("odd"));
    // GetAllArguments leaves "-odd" out, while GetArgc and GetArgv still report both entries.
    EXPECT_EQ(Strings{"value"}, GetAllArguments());
    EXPECT_EQ(2, GetArgc());
    EXPECT_STREQ("-odd", GetArgv()[0]);
}

TEST(Argv, ModeFlags)
{
    struct Case
    {
        Strings args;
        bool batch, human, unitTests;
    };
    // Either "-batchmode" or "-automated" is enough to rule out a human, but "-automated" does not
    // turn batch mode on. A doubled or missing dash has no effect, and "-runUnitTests" leaves the
    // human flag alone.
    const Case cases[] = {
        {{"p"}, false, true, false},
        {{"p", "-batchmode"}, true, false, false},
        {{"p", "-automated"}, false, false, false},
        {{"p", "-AUTOMATED"}, false, false, false},
        {{"p", "--automated", "batchmode"}, false, true, false},
        {{"p", "-runUnitTests"}, false, true, true},
        {{"p", "-rununittests", "-batchmode", "-automated"}, true, false, true},
    };
    for (const Case& c : cases)
    {
        // Built inside the loop, so one case's list is cleared before the next is installed.
        CommandLine line(c.args);
        EXPECT_EQ(c.batch, IsBatchmode()) << c.args.size();
        EXPECT_EQ(c.human, IsHumanControllingUs()) << c.args.size();
        EXPECT_EQ(c.unitTests, IsRunningUnitTests()) << c.args.size();
    }
}

TEST(Argv, BatchmodeOverrideLeavesTheRecordedSwitches)
{
    CommandLine line({"p"});
    SetIsBatchmode(true);
    EXPECT_TRUE(IsBatchmode());
    EXPECT_TRUE(IsHumanControllingUs()); // "batchmode" was not given
    // Also leaves batch mode off when the test ends.
    SetIsBatchmode(false);
    EXPECT_FALSE(IsBatchmode());
}

TEST(Argv, PrintArgvWritesOneLinePerArgument)
{
    // "%s" must come out as plain text; used as a format string it would ask for an argument that
    // does not exist.
    CommandLine line({"/Game/player", "-logfile", "%s"});
    LogCapture capture(LogCapture::kConsole);
    PrintARGV();
    std::vector<LogCapture::Line> lines = capture.Take();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("/Game/player\n", lines[0].text);
    EXPECT_EQ("-logfile\n", lines[1].text);
    EXPECT_EQ("%s\n", lines[2].text);
}

TEST(Argv, RelaunchArgumentsAreCopied)
{
    Strings args = {"-screen-width", "800"};
    SetRelaunchApplicationArguments(args);
    // Emptying the caller's list must not change what the getter returns.
    args.clear();
    EXPECT_EQ((Strings{"-screen-width", "800"}), GetRelaunchApplicationArguments());
    // Empties the stored list so that it does not carry over into other tests.
    SetRelaunchApplicationArguments({});
}

TEST(Argv, BatchModeErrorOutsideBatchModeOnlyLogs)
{
    CommandLine line({"p"});
    LogCapture capture(LogCapture::kConsole);
    // An empty message means no error and logs nothing.
    CheckBatchModeErrorString("");
    EXPECT_TRUE(capture.Take().empty());
    CheckBatchModeErrorString("no graphics device");
    std::vector<LogCapture::Line> lines = capture.Take();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(LogType_Error, lines[0].type);
    // Position 0 makes this a prefix check; what follows "(Filename: " is left open.
    EXPECT_EQ(0u, lines[0].text.find("no graphics device\n \n(Filename: "));
}

TEST(Argv, BatchModeErrorEndsTheProcess)
{
    std::string dir = MakeTempFolder(GetTestHome(), "batcherror");
    ChildResult child = RunInChild(
        [&dir]
        {
            // A failed redirect comes back as a report of its own, distinct from "still running".
            if (!RedirectStdoutTo(dir + "/stdout.txt"))
                return std::string("redirect");
            // Static, so the array stays valid for as long as the process may read the stored
            // pointers.
            static const char* args[] = {"p", "-batchmode"};
            SetupArgv(2, args);
            CheckBatchModeErrorString("Failed to load mainData");
            return std::string("still running");
        });
    EXPECT_EQ(1, child.exitCode);
    // An empty report shows that the function never returned to the lambda, which would have
    // reported "still running".
    EXPECT_EQ("", child.report);
    std::string out = ReadFileContent(dir + "/stdout.txt");
    EXPECT_EQ(0u, out.find("Failed to load mainData\n \n(Filename: ")) << out;
    EXPECT_NE(std::string::npos, out.find("\nAborting batchmode due to failure:\nFailed to load mainData\n\n")) << out;
}
} // namespace
