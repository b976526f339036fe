// Rendering statistics the device keeps; so far only the screen's memory,
// reported whenever the screen mode changes.
#pragma once

class GfxDeviceStats
{
public:
    // Width and height in pixels, bytes per pixel of the colour, depth and
    // third (resolve/front) buffers, and the anti-aliasing sample count.
    void SetScreenParams(int width, int height, int colorBytes, int depthBytes, int thirdBytes, int samples)
    {
        m_ScreenWidth = width;
        m_ScreenHeight = height;
        m_ScreenColorBytes = colorBytes;
        m_ScreenDepthBytes = depthBytes;
        m_ScreenThirdBytes = thirdBytes;
        m_ScreenSamples = samples;
    }

    int GetScreenWidth() const { return m_ScreenWidth; }
    int GetScreenHeight() const { return m_ScreenHeight; }
    int GetScreenColorBytes() const { return m_ScreenColorBytes; }
    int GetScreenDepthBytes() const { return m_ScreenDepthBytes; }
    int GetScreenThirdBytes() const { return m_ScreenThirdBytes; }
    int GetScreenSamples() const { return m_ScreenSamples; }

private:
    int m_ScreenWidth = 0;
    int m_ScreenHeight = 0;
    int m_ScreenColorBytes = 0;
    int m_ScreenDepthBytes = 0;
    int m_ScreenThirdBytes = 0;
    int m_ScreenSamples = 0;
};
