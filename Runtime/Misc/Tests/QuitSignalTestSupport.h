// A quit request as the player receives one: SIGTERM through the player's
// quit-signal handler, sent from another thread while the test's thread
// waits, then taken as the frame loop takes it and withdrawn again.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

#include "PlatformDependent/Linux/QuitSignals.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"

class QuitSignalFromAnotherThread
{
public:
    // Sends SIGTERM once ready() holds (at most 20 seconds of asking) and the
    // waiting thread has had a moment to begin its wait.
    explicit QuitSignalFromAnotherThread(std::function<bool()> ready = [] { return true; })
    {
        InstallQuitSignalHandlers();
        m_Thread = std::thread(
            [ready]
            {
                for (int i = 0; i < 2000 && !ready(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                kill(getpid(), SIGTERM);
            });
    }
    ~QuitSignalFromAnotherThread()
    {
        m_Thread.join();
        TakeQuitSignal();
        UninstallQuitSignalHandlers();
    }
    QuitSignalFromAnotherThread(const QuitSignalFromAnotherThread&) = delete;
    QuitSignalFromAnotherThread& operator=(const QuitSignalFromAnotherThread&) = delete;

    // The frame loop's part: the signal becomes the input manager's quit
    // request, which is then cancelled.
    static void TakeQuitSignal()
    {
        InputManager* input = GetInputManagerPtr();
        Object* made = nullptr;
        if (input == nullptr)
        {
            made = Object::Produce(CLASS_InputManager, 0, kMemBaseObject, kCreateRegistered);
            made->Reset();
            made->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(ManagerContext::kInputManager, made);
            input = GetInputManagerPtr();
        }
        ProcessPendingQuitSignal();
        input->CancelQuitApplication();
        TimeManager::TakeFrameWaitWakeUp();
        if (made != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
            DestroySingleObject(made);
        }
    }

private:
    std::thread m_Thread;
};
