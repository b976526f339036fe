// Processor feature flags read by the hardware report. The player never
// detects the processor's features, so they stay false.
#pragma once

class CPUInfo
{
public:
    CPUInfo();

    static bool m_Initialized;
    static bool m_IsSSESupported;
    static bool m_IsSSE2Supported;
    static bool m_IsSSE3Supported;
    static bool m_IsSupplementalSSE3Supported;
    static bool m_IsSSE41Supported;
    static bool m_IsSSE42Supported;
    static bool m_IsAVXSupported;
    static bool m_IsAVX2Supported;
    static bool m_IsAVX512Supported;
    static bool m_IsFP16CSupported;
    static bool m_IsFMASupported;
};
