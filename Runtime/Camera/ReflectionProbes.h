// The reflection-probe manager. Probes are not built yet: the per-frame
// update the render manager calls after the off-screen cameras does nothing,
// and the default reflection the render settings hand over is only kept
// (none means the built-in black cubemap).
#pragma once

class ReflectionProbes
{
public:
    void Update() {}

    // The default reflection: a cubemap's instance ID (0 for none) and its intensity.
    void SetDefaultTexture(int cubemapInstanceID, float intensity)
    {
        m_DefaultTextureInstanceID = cubemapInstanceID;
        m_DefaultIntensity = intensity;
    }
    int GetDefaultTextureInstanceID() const { return m_DefaultTextureInstanceID; }
    float GetDefaultIntensity() const { return m_DefaultIntensity; }

    // The render settings' class set-up and clean-up start and end the manager.
    void Initialize() { *this = ReflectionProbes(); }
    void Cleanup() { *this = ReflectionProbes(); }

private:
    int m_DefaultTextureInstanceID = 0;
    float m_DefaultIntensity = 1.0f;
};

inline ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes s_Probes;
    return s_Probes;
}
