// Small player services: the log opener, the debugger alert, shader
// property names from script strings, the colour space, processor flags,
// and the batch-mode screen set-up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/CPUInfo.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
// A file that cannot be opened gives an empty string, so a missing record fails the comparison
// instead of stopping the test.
std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// PATH pointed at a folder whose "xdg-open" records its arguments, one per
// line after their count.
class FakeOpener
{
public:
    FakeOpener()
    {
        m_Folder = GetTestHome() + "/fake-opener";
        std::filesystem::create_directories(m_Folder);
        m_Record = m_Folder + "/record";
        // A record left by an earlier run would end WaitForRecord before the new script has
        // written anything.
        std::filesystem::remove(m_Record);
        const std::string script = m_Folder + "/xdg-open";
        // The script writes to a temporary name and then renames it, so the polling side never
        // sees half a record. The stream is a temporary too: it closes at the end of this
        // statement, before the script is run.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
                                 "mv \"$0.tmp\" \""
                              << m_Record << "\"\n";
        chmod(script.c_str(), 0755);
        m_SavedPath = std::getenv("PATH");
        // The fake folder comes first so that its xdg-open is the one found; the system folders
        // stay because the script needs mv.
        setenv("PATH", (m_Folder + ":/usr/bin:/bin").c_str(), 1);
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~FakeOpener() { setenv("PATH", m_SavedPath.c_str(), 1); }

    // The record, once the script has written it.
    std::string WaitForRecord() const
    {
        // Waits at most 500 times 10 ms, about five seconds, since the opener may return before
        // the script has finished.
        for (int i = 0; i < 500 && !std::filesystem::exists(m_Record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadWhole(m_Record);
    }
    const std::string& Folder() const { return m_Folder; }

private:
    std::string m_Folder, m_Record, m_SavedPath;
};

TEST(PlayerServices, OpenerGetsThePathAsOneArgument)
{
    FakeOpener opener;
    // Quotes, substitutions, a separator and a redirection: if a shell were to interpret this
    // path, it would be split or partly executed.
    const std::string path = opener.Folder() + "/it's a \"log\" $(touch pwned); `touch pwned2` * & | > x.log";
    ASSERT_TRUE(OpenFileWithDefaultApplication(path));
    // The leading 1 is the argument count, which shows that the spaces did not split the path.
    EXPECT_EQ("1\n" + path + "\n", opener.WaitForRecord());
    EXPECT_FALSE(std::filesystem::exists(opener.Folder() + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(opener.Folder() + "/pwned2"));
    EXPECT_FALSE(std::filesystem::exists(opener.Folder() + "/x.log"));
}

TEST(PlayerServices, OpenerMissingReportsFailure)
{
    const std::string saved = std::getenv("PATH");
    const std::string empty = GetTestHome() + "/empty-path";
    std::filesystem::create_directories(empty);
    // The search path holds nothing but an empty folder, so no opener can be found.
    setenv("PATH", empty.c_str(), 1);
    EXPECT_FALSE(OpenFileWithDefaultApplication("/tmp/whatever.log"));
    setenv("PATH", saved.c_str(), 1);
}

TEST(PlayerServices, DebuggerAlertOnlyWhenAskedAndOnce)
{
    // No person at a terminal: the alert does not wait.
    ASSERT_NE(nullptr, std::freopen("/dev/null", "r", stdin));
    LogCapture log;
    const char* const kAlert = "You can attach a debugger now if you want";
    unsetenv("ORVIK_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    GiveDebuggerChanceToAttachIfRequired();
    // A call without the variable must not use up the single alert that the calls below expect.
    EXPECT_EQ(0, log.Count(kAlert));

    setenv("ORVIK_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "", 1);
    GiveDebuggerChanceToAttachIfRequired(); // player start-up
    GiveDebuggerChanceToAttachIfRequired(); // scripting host start-up
    // The function remembers across calls that it has alerted, so later tests in the same process
    // cannot expect a second alert.
    EXPECT_EQ(1, log.Count(kAlert));
    unsetenv("ORVIK_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
}

TEST(PlayerServices, ScriptStringsBecomePropertyIdentifiers)
{
    ICallString null(nullptr);
    EXPECT_EQ(-1, ScriptingStringToProperty(null));

    // The two long names differ only in length. Cutting the longer one to 255 characters would
    // give both the same identifier, which the pairwise check at the end of the loop catches.
    const std::string names[] = {std::string(255, 'a'), std::string(256, 'a'), "_MainTex", "_Colör", "_Color"};
    int ids[5];
    for (int i = 0; i < 5; ++i)
    {
        ICallString name(names[i].c_str());
        ids[i] = ScriptingStringToProperty(name);
        EXPECT_GE(ids[i], 0) << i;
        // Either path gives the same identifier for the same text.
        const std::string copy = names[i];
        // The copy lies at another address, so equal identifiers show that the text is compared
        // and not the pointer.
        ICallString again(copy.c_str());
        EXPECT_EQ(ids[i], ScriptingStringToProperty(again)) << i;
        for (int k = 0; k < i; ++k)
            EXPECT_NE(ids[k], ids[i]) << k << " " << i;
    }
}

TEST(PlayerServices, ProcessorFlagsStayFalse)
{
    // Checked first, because false flags would prove nothing if detection had never run.
    EXPECT_TRUE(CPUInfo::m_Initialized);
    for (bool flag : {CPUInfo::m_IsSSESupported, CPUInfo::m_IsSSE2Supported, CPUInfo::m_IsSSE42Supported, CPUInfo::m_IsAVX2Supported,
                      CPUInfo::m_IsAVX512Supported, CPUInfo::m_IsFMASupported})
        EXPECT_FALSE(flag);
}

TEST(PlayerServices, BatchModeReappliesTheStoredQualityLevel)
{
    Object* saved = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    QualitySettings quality(kMemBaseObject, kCreateRegistered);
    quality.Reset();
    // Differs from the stored level 1, so the final index can only be right if the preference was
    // applied.
    quality.SetCurrentIndex(5, false);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, &quality);
    PlayerPrefs::SetInt("OrvikGraphicsQuality", 1);
    InitScreenManager();

    SwitchToBatchmode();
    EXPECT_EQ(1, quality.GetCurrentIndex());
    EXPECT_EQ(640, GetScreenManager().GetWidth());
    EXPECT_EQ(480, GetScreenManager().GetHeight());

    // Undoes InitScreenManager, and the slot is restored while the local quality object is still
    // alive.
    ReleaseScreenManager();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, saved);
}
} // namespace
