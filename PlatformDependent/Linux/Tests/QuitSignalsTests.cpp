// SIGTERM and SIGINT sent to the test process become the input manager's quit
// request at the next per-frame transfer.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "PlatformDependent/Linux/Tests/PlatformTestClasses.h"
#include "PlatformDependent/Linux/QuitSignals.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Testing/EngineClasses.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// kill() to the own process may be delivered to another thread a little later.
bool WaitForPendingSignal()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!IsQuitSignalPending())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class QuitSignalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterPlatformTestClasses);
        m_Input = ProduceObject<InputManager>();
        // What the process had before: SIG_DFL, or SIG_IGN under a shell
        // that started it in the background or under nohup.
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(0, sigaction(kSignals[i], nullptr, &m_Before[i]));
        ASSERT_TRUE(InstallQuitSignalHandlers());
    }
    void TearDown() override
    {
        UninstallQuitSignalHandlers();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
    }

    static constexpr int kSignals[2] = {SIGTERM, SIGINT};
    InputManager* m_Input = nullptr;
    struct sigaction m_Before[2] = {};
};

TEST_F(QuitSignalsTest, ASignalRaisesTheQuitRequestAtTheNextTransfer)
{
    for (int signalNumber : {SIGTERM, SIGINT})
    {
        m_Input->CancelQuitApplication();
        EXPECT_FALSE(ProcessPendingQuitSignal());
        ASSERT_EQ(0, kill(getpid(), signalNumber));
        ASSERT_TRUE(WaitForPendingSignal()) << signalNumber;

        // Without an input manager the signal waits.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        EXPECT_FALSE(ProcessPendingQuitSignal());
        EXPECT_TRUE(IsQuitSignalPending());

        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        EXPECT_FALSE(m_Input->ShouldQuit());
        EXPECT_TRUE(ProcessPendingQuitSignal());
        EXPECT_TRUE(m_Input->ShouldQuit());
        EXPECT_FALSE(IsQuitSignalPending());

        // A script may cancel it; nothing raises it again without a new signal.
        m_Input->CancelQuitApplication();
        EXPECT_FALSE(ProcessPendingQuitSignal());
        EXPECT_FALSE(m_Input->ShouldQuit());
    }
}

TEST_F(QuitSignalsTest, UninstallingPutsBackThePreviousDisposition)
{
    // Installing twice keeps the disposition found first.
    EXPECT_TRUE(InstallQuitSignalHandlers());
    UninstallQuitSignalHandlers();
    for (int i = 0; i < 2; ++i)
    {
        struct sigaction current;
        ASSERT_EQ(0, sigaction(kSignals[i], nullptr, &current));
        EXPECT_EQ(m_Before[i].sa_handler, current.sa_handler) << kSignals[i];
    }
}
} // namespace
