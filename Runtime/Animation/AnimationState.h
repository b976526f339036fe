// The playback state of one clip inside a legacy animation component: here
// only what the animation manager and the network provider use of it (its
// enabled flag, weight and time).
#pragma once

class AnimationState
{
public:
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    float GetWeight() const { return m_Weight; }
    // Takes effect at once, without a fade.
    void SetWeight(float weight) { m_Weight = weight; }
    // Unwrapped time in seconds.
    double GetTime() const { return m_Time; }
    void SetTime(double time) { m_Time = time; }

private:
    bool m_Enabled = false;
    float m_Weight = 0.0f;
    double m_Time = 0.0;
};
