// An X server for tests that open windows: Xvfb on a display number it picks
// itself (-displayfd), 1280 x 1024 x 24; DISPLAY names it for the whole
// program and SDL is told to use it. Register it once per test program:
//   const ::testing::Environment* const s_Xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
#pragma once

#include <gtest/gtest.h>

#include <string>

// Starts the server and points DISPLAY at it; the server's pid, or -1 (the
// reason in failure) when it did not report its display within 20 seconds.
int StartXvfb(std::string& failure);
// Ends the server: SIGTERM, then waits for it.
void StopXvfb(int pid);

class XvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string failure;
        m_Pid = StartXvfb(failure);
        ASSERT_GT(m_Pid, 0) << failure;
    }
    void TearDown() override
    {
        StopXvfb(m_Pid);
        m_Pid = -1;
    }

private:
    int m_Pid = -1;
};
