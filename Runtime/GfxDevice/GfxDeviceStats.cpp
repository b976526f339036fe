/*
 * Gathers one frame's counters and times and copies them between stats objects. BeginFrameStats
 * must come first: it enables counting and stores the start time from which either End call
 * computes the elapsed time it adds to its own total.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>

#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"

GfxDeviceStats::GfxDeviceStats()
{
    m_State.Reset();
    m_Draw.Reset();
    m_Client.Reset();
    std::memset(m_UsedTextures, 0, sizeof(m_UsedTextures));
}

void GfxDeviceStats::SetScreenParams(int width, int height, int b, int c, int d, int samples)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (b >= 0)
        m_ScreenB = b;
    if (c >= 0)
        m_ScreenC = c;
    if (d >= 0)
        m_ScreenD = d;
    if (samples >= 0)
        m_ScreenSamples = samples;
    // With the default 4, 4 and 4 bytes and 0 samples, taken as 1, a pixel needs 1 * (4 + 4) + 4 =
    // 12 bytes; 64 x 64 pixels make 49152. The casts keep large screens from overflowing int.
    const int64_t perPixel = static_cast<int64_t>(std::max(m_ScreenSamples, 1)) * (m_ScreenB + m_ScreenD) + m_ScreenC;
    m_ScreenBytes = static_cast<int64_t>(width) * height * perPixel;
}

void GfxDeviceStats::ResetFrame()
{
    m_State.Reset();
    m_Draw.Reset();
    m_Client.Reset();
    std::memset(m_UsedTextures, 0, sizeof(m_UsedTextures));
}

void GfxDeviceStats::ResetClientStats()
{
    m_Client.Reset();
    m_ClientFrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_StatsEnabled = true;
    m_FrameStart = GetTimeSinceStartup();
}

void GfxDeviceStats::EndClientFrameStats()
{
    m_StatsEnabled = false;
    m_ClientFrameTime += static_cast<float>(GetTimeSinceStartup() - m_FrameStart);
}

void GfxDeviceStats::EndRenderFrameStats()
{
    m_StatsEnabled = false;
    m_RenderFrameTime += static_cast<float>(GetTimeSinceStartup() - m_FrameStart);
}

void GfxDeviceStats::CopyAllDrawStats(const GfxDeviceStats& other)
{
    // Whether the other object is still gathering isn't copied, nor are its times.
    m_Draw = other.m_Draw;
    m_State = other.m_State;
    m_ScreenBytes = other.m_ScreenBytes;
    std::memcpy(m_UsedTextures, other.m_UsedTextures, sizeof(m_UsedTextures));
}

void GfxDeviceStats::CopyClientStats(const GfxDeviceStats& other)
{
    m_Client = other.m_Client;
    m_ClientFrameTime = other.m_ClientFrameTime;
}
