// The reflection-probe manager. Probes are not built yet: the per-frame
// update the render manager calls after the off-screen cameras does nothing.
#pragma once

class ReflectionProbes
{
public:
    void Update() {}
};

inline ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes s_Probes;
    return s_Probes;
}
