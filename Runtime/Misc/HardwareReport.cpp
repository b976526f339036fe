#include "Runtime/Misc/HardwareReport.h"

void HardwareInfoReporter::ReportHardwareInfo()
{
    // Nothing is sent yet.
    m_Reported = false;
}

void HardwareInfoReporter::Shutdown() {}
