// What the device did during one frame: draws and batches, batching, set-pass
// calls, render-target changes, the main thread's own counts, the screen's
// memory and the frame's times. Counting happens only while statistics are
// gathered (from BeginFrameStats to the end of the frame); set-pass calls
// are counted always.
#pragma once

#include <cstdint>
#include <cstring>

class GfxDeviceStats
{
public:
    struct StateStats
    {
        // Render-target switches (and screen grabs).
        int renderTexture;
        int vboUploads;
        int vboUploadBytes;
        int ibUploads;
        int ibUploadBytes;
        void Reset() { std::memset(this, 0, sizeof(*this)); }
    };

    struct DrawStats
    {
        int batches;
        int calls;
        int tris;
        int trisSent;
        int verts;
        int dynamicBatches;
        int dynamicBatchedCalls;
        int dynamicBatchedTris;
        int dynamicBatchedVerts;
        int staticBatches;
        int staticBatchedCalls;
        int staticBatchedTris;
        int staticBatchedVerts;
        int setPassCalls;
        int usedTextureCount;
        int usedTextureBytes;
        int renderTextureCount;
        int renderTextureBytes;
        int64_t dynamicBatchingTime;
        void Reset() { std::memset(this, 0, sizeof(*this)); }
    };

    struct ClientStats
    {
        int shadowCasters;
        int64_t clearBytes;
        void Reset() { std::memset(this, 0, sizeof(*this)); }
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Width and height in pixels; b and d are bytes per sample (colour and
    // depth), c bytes per pixel (the resolved front buffer). Negative byte
    // sizes or sample counts keep the stored ones.
    virtual void SetScreenParams(int width, int height, int b, int c, int d, int samples);
    virtual void AccumulateUsedTextureUsage() {}

    void ResetFrame();
    void ResetClientStats();
    void BeginFrameStats();
    void EndClientFrameStats();
    void EndRenderFrameStats();
    // Takes time spent waiting out of the frame times (never below 0).
    void SubtractClientFrameTime(float seconds) { m_ClientFrameTime = m_ClientFrameTime > seconds ? m_ClientFrameTime - seconds : 0.0f; }
    void SubtractRenderFrameTime(float seconds) { m_RenderFrameTime = m_RenderFrameTime > seconds ? m_RenderFrameTime - seconds : 0.0f; }
    void CopyAllDrawStats(const GfxDeviceStats& other);
    void CopyClientStats(const GfxDeviceStats& other);

    // One draw call of a DrawBuffers call; the first range adds a batch.
    void AddDrawCall(int primitives, int vertices, bool firstRange)
    {
        if (!m_StatsEnabled)
            return;
        if (firstRange)
            ++m_Draw.batches;
        ++m_Draw.calls;
        m_Draw.tris += primitives;
        m_Draw.trisSent += primitives;
        m_Draw.verts += vertices;
    }
    void AddSetPassCall() { ++m_Draw.setPassCalls; }
    void AddRenderTargetChange()
    {
        if (m_StatsEnabled)
            ++m_State.renderTexture;
    }
    void AddShadowCaster()
    {
        if (m_StatsEnabled)
            ++m_Client.shadowCasters;
    }
    void AddClearBytes(int64_t bytes)
    {
        if (m_StatsEnabled)
            m_Client.clearBytes += bytes;
    }

    bool IsGathering() const { return m_StatsEnabled; }
    const StateStats& GetStateStats() const { return m_State; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    DrawStats& GetDrawStats() { return m_Draw; }
    const ClientStats& GetClientStats() const { return m_Client; }

    int GetScreenWidth() const { return m_ScreenWidth; }
    int GetScreenHeight() const { return m_ScreenHeight; }
    int GetScreenColorBytes() const { return m_ScreenB; }
    int GetScreenThirdBytes() const { return m_ScreenC; }
    int GetScreenDepthBytes() const { return m_ScreenD; }
    int GetScreenSamples() const { return m_ScreenSamples; }
    int64_t GetScreenBytes() const { return m_ScreenBytes; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    float GetRenderFrameTime() const { return m_RenderFrameTime; }

private:
    StateStats m_State;
    DrawStats m_Draw;
    ClientStats m_Client;
    int m_ScreenWidth = 64;
    int m_ScreenHeight = 64;
    int m_ScreenB = 4;
    int m_ScreenC = 4;
    int m_ScreenD = 4;
    int m_ScreenSamples = 0;
    int64_t m_ScreenBytes = 49152;
    uint8_t m_UsedTextures[64];
    double m_FrameStart = 0.0;
    float m_ClientFrameTime = 0.0f;
    float m_RenderFrameTime = 0.0f;
    bool m_StatsEnabled = false;
};
