/*
 * Holds processor feature flags that start false; a file-local object's constructor sets only the
 * initialised flag, so static constructors in other files may run before it and still read false.
 */
#include "Runtime/Misc/CPUInfo.h"

bool CPUInfo::m_Initialized = false;
bool CPUInfo::m_IsSSESupported = false;
bool CPUInfo::m_IsSSE2Supported = false;
bool CPUInfo::m_IsSSE3Supported = false;
bool CPUInfo::m_IsSupplementalSSE3Supported = false;
bool CPUInfo::m_IsSSE41Supported = false;
bool CPUInfo::m_IsSSE42Supported = false;
bool CPUInfo::m_IsAVXSupported = false;
bool CPUInfo::m_IsAVX2Supported = false;
bool CPUInfo::m_IsAVX512Supported = false;
bool CPUInfo::m_IsFP16CSupported = false;
bool CPUInfo::m_IsFMASupported = false;

CPUInfo::CPUInfo()
{
    m_Initialized = true;
}

namespace
{
// Sets m_Initialized at program start.
CPUInfo s_CPUInfo;
} // namespace
